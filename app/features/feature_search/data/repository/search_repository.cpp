/*
 * Runs a text search against the v2 service or the legacy script and turns each outcome into a
 * DataState. A pass of the loop either returns an answer or leaves a failure text, which leads to
 * another pass or, once the retries are spent, to DataFailed. The retry counter belongs to the
 * object, so all its searches share it.
 */
#include "app/features/feature_search/data/repository/search_repository.h"

#include "app/core/api/v2_search_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/utils/record_json.h"
#include "app/features/feature_search/data/data_source/search_data_getter.h"
#include "platform/debug_log.h"
#include "platform/http_response.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

namespace {
// Gives an empty page one fixed shape: a missing list becomes an empty one, and the server's count
// is kept, or 0 if absent. A page past the end with count 40 still reports 40.
SearchModel emptyPage(const SearchModel &answer)
{
    SearchModel empty;
    empty.data = QList<SearchVideo>();
    empty.status = QStringLiteral("success");
    empty.message = QString();
    empty.count = answer.count.value_or(0);
    return empty;
}
} // namespace

SearchReposityImpl::SearchReposityImpl(std::shared_ptr<SearchDataGetter> dataGetter, int retryCount)
    : _dataGetter(std::move(dataGetter)), _retryCount(retryCount)
{
}

DataState<SearchModel> SearchReposityImpl::readLegacyAnswer(const HttpResponse &response)
{
    // Only the script's plain text says "0 results"; a title or a
    // description in a JSON answer may hold the same words.
    if (const std::optional<QVariantMap> body = JsonValue::decodeObject(response.body))
        return DataSuccess<SearchModel>{SearchModel::fromJson(*body)};
    if (response.text().contains(QLatin1String("0 results")))
        return DataFailed(notFoundMessage());
    // search() catches this, as it does a failure of fromJson, so an unreadable body uses up a
    // retry like a failed request.
    throw JsonTypeError(QStringLiteral("SearchModel: the answer is not an object"));
}

QCoro::Task<DataState<SearchModel>> SearchReposityImpl::search(SearchParamsQuery params)
{
    for (;;) {
        QString failure;
        // The mode is read on every pass, so a retry follows a switch made in the meantime.
        if (useV2Api()) {
            try {
                const std::optional<QString> year = params.year;
                const SearchModel answer = co_await locator().get<V2SearchService>().search(
                    params.query, params.zhanner.value_or(QString()), params.imdb.value_or(QString()), params.page,
                    params.type.value_or(QString()), year);
                if (answer.data && !answer.data->isEmpty())
                    co_return DataSuccess<SearchModel>{answer};
                co_return DataSuccess<SearchModel>{emptyPage(answer)};
            } catch (...) {
                failure = describeException(std::current_exception());
            }
        } else {
            // Stays empty when the request threw, which keeps "no answer" apart from an answer
            // with a bad status; the failure text is then already set.
            std::optional<HttpResponse> response;
            try {
                response = co_await _dataGetter->search(params);
            } catch (...) {
                failure = describeException(std::current_exception());
            }
            if (response && response->statusCode == 200) {
                try {
                    co_return readLegacyAnswer(*response);
                } catch (...) {
                    failure = describeException(std::current_exception());
                }
            } else if (response && response->statusCode == 503) {
                // Returns at once, without a log line or a retry.
                co_return DataFailed(response->statusMessage.isEmpty() ? networkUnavailableMessage()
                                                                       : response->statusMessage);
            } else if (response) {
                failure = response->statusMessage;
            }
        }
        logWarning(QStringLiteral("🔍 [Search] search failed: ") + failure);
        // With a counter of 0, three failing passes raise it to 1, then 2, then give DataFailed. A
        // later failing search on the same object gets no retry.
        if (_retryCount < maxRetries) {
            ++_retryCount;
            continue;
        }
        co_return DataFailed(failure);
    }
}
