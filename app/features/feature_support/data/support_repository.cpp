/*
 * Runs each provider request and turns its outcome into a result value. The public methods only
 * start the request and hand its task to one shared wrapper, which awaits it, reads the response
 * and catches whatever was thrown on the way. Failure texts are cleaned of URL queries before they
 * are passed on.
 */
#include "app/features/feature_support/data/support_repository.h"

#include "toolkit/async.h"
#include "app/core/utils/record_json.h"
#include "app/features/feature_support/data/support_api_provider.h"

#include <QRegularExpression>

namespace {
// The legacy script's URL carries the user's credential in its query: a
// failure's text never keeps it.
QString withoutQueries(QString text)
{
    // Keeps the address up to the question mark and drops the query up to the next space or "#".
    // The text "support.php?type=get&page=2 timed out", with its full web address in front, thus
    // ends as "support.php timed out".
    static const QRegularExpression query(QStringLiteral("(\\bhttps?://[^\\s?#]+)\\?[^\\s#]*"));
    return text.replace(query, QStringLiteral("\\1"));
}

DataState<MessageClassModel> readAnswer(const HttpResponse &response)
{
    if (response.statusCode != 200) {
        const QVariant data = response.data;
        // Null becomes an empty failure text. An object or a list under an error status throws
        // instead, and the wrapper reports it like a failed request.
        if (RecordJson::kindOf(data) == RecordJson::Kind::Text || RecordJson::isNull(data))
            return DataFailed(data.toString());
        throw RecordJson::typeError(QStringLiteral("MessageClassModel"), QStringLiteral("(answer)"),
                                    QStringLiteral("text or null"), data);
    }
    if (RecordJson::kindOf(response.data) != RecordJson::Kind::Map)
        throw RecordJson::typeError(QStringLiteral("MessageClassModel"), QStringLiteral("(answer)"),
                                    QStringLiteral("an object"), response.data);
    return DataSuccess<MessageClassModel>{MessageClassModel::fromJson(response.data.toMap())};
}

QCoro::Task<DataState<MessageClassModel>> guarded(QCoro::Task<HttpResponse> request, bool bareFailure)
{
    try {
        // Awaiting inside the try matters: an exception thrown in the request's coroutine is kept
        // in its task and comes out here. Reading the answer is covered too, so malformed JSON
        // types also end as a failed result.
        const HttpResponse response = co_await std::move(request);
        co_return readAnswer(response);
    } catch (...) {
        // Drops the cause entirely, so the caller gets a fixed text it can compare with
        // internetFailure.
        if (bareFailure)
            co_return DataFailed(SupportRepositoryImpl::internetFailure);
        co_return DataFailed(SupportRepositoryImpl::internetFailure + QLatin1Char(' ')
                             + withoutQueries(describeException(std::current_exception())));
    }
}
} // namespace

SupportRepositoryImpl::SupportRepositoryImpl(std::shared_ptr<SupportApiProvider> provider)
    : m_provider(std::move(provider))
{
}

QCoro::Task<DataState<MessageClassModel>> SupportRepositoryImpl::getMessages(int page, std::optional<QString> beforeId)
{
    return guarded(m_provider->getMessages(page, std::move(beforeId)), false);
}

QCoro::Task<DataState<MessageClassModel>> SupportRepositoryImpl::sendMessage(QString text)
{
    return guarded(m_provider->sendMessage(std::move(text)), true);
}

QCoro::Task<DataState<MessageClassModel>> SupportRepositoryImpl::sendImageMessage(std::optional<QString> text,
                                                                                  QString imagePath)
{
    return guarded(m_provider->sendImageMessage(std::move(text), std::move(imagePath)), false);
}

QCoro::Task<DataState<MessageClassModel>> SupportRepositoryImpl::generateReply()
{
    return guarded(m_provider->generateReply(), false);
}

QCoro::Task<DataState<MessageClassModel>> SupportRepositoryImpl::escalate()
{
    return guarded(m_provider->escalate(), false);
}
