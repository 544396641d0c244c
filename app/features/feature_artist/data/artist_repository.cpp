/*
 * Turns the getter's raw responses into data states, so that callers get a success or a failure
 * and no exception from the request or the decoding. Both calls take the same path: await the
 * response, treat a status other than 200 as a failure carrying the body's text, and otherwise
 * decode the body into a list. The helpers throw on a body of the wrong kind; the call's own catch
 * turns that, like a failed request, into text through failureText().
 */
#include "app/features/feature_artist/data/artist_repository.h"

#include "app/core/utils/record_json.h"
#include "app/features/feature_artist/data/artist_getter.h"
#include "app/features/feature_artist/data/models/artist_video_data.h"
#include "platform/http_exception.h"
#include "platform/json_value.h"
#include "toolkit/async.h"

namespace {
// The body of a 200 answer as an object.
QVariantMap artistAnswerObject(const HttpResponse &response)
{
    const std::optional<QVariantMap> body = JsonValue::objectIn(response.data);
    if (!body)
        throw JsonTypeError(QStringLiteral("the answer is not an object"));
    return *body;
}

// The body of another answer as the failure's text.
QString artistFailureBody(const HttpResponse &response)
{
    // A failure body that was decoded into a map or list is not shown as text. The throw lands in
    // the caller's catch, so the user text then comes from failureText() and not from the body.
    if (response.data.metaType().id() != QMetaType::QString)
        throw JsonTypeError(QStringLiteral("the answer is not a text"));
    return response.data.toString();
}
} // namespace

ArtistReositoryImpl::ArtistReositoryImpl(std::shared_ptr<ArtistGetter> getter) : m_getter(std::move(getter)) {}

// Rethrows the stored exception to find its type, so the pointer must not be null; both callers
// pass std::current_exception() from inside a catch. The two known types give their own message,
// and the last branch describes whatever else was thrown.
QString ArtistReositoryImpl::failureText(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const JsonTypeError &type) {
        text = type.message();
    } catch (const HttpException &http) {
        text = http.message();
    } catch (...) {
        text = describeException(std::current_exception());
    }
    return QStringLiteral("error in ineternt ") + text;
}

QCoro::Task<DataState<QList<ArtistItemData>>> ArtistReositoryImpl::getArtists(int limit, int page,
                                                                              std::optional<QString> name)
{
    // The await and the decoding share one try, so a lost connection and a malformed answer end in
    // the same kind of failure.
    try {
        const HttpResponse response = co_await m_getter->getArtists(limit, page, name);
        // Only exactly 200 is decoded: a 204, for example, goes to the failure branch although it
        // is in the success range.
        if (response.statusCode != 200)
            co_return DataFailed(artistFailureBody(response));
        const ArtistModels models = ArtistModels::fromJson(artistAnswerObject(response));
        co_return DataSuccess<QList<ArtistItemData>>{models.result.value_or(QList<ArtistItemData>())};
    } catch (...) {
        co_return DataFailed(failureText(std::current_exception()));
    }
}

QCoro::Task<DataState<QList<SearchVideo>>> ArtistReositoryImpl::getArtistVideos(int limit, int page, QString artistName,
                                                                               QString artistTag)
{
    try {
        const HttpResponse response = co_await m_getter->getArtistVideos(limit, page, artistName, artistTag);
        if (response.statusCode != 200)
            co_return DataFailed(artistFailureBody(response));
        const ArtistVideoData data = ArtistVideoData::fromJson(artistAnswerObject(response));
        // An absent list becomes an empty one, which the controller reports as an empty page and
        // not as an error.
        co_return DataSuccess<QList<SearchVideo>>{data.result.value_or(QList<SearchVideo>())};
    } catch (...) {
        co_return DataFailed(failureText(std::current_exception()));
    }
}
