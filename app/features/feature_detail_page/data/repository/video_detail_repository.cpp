/*
 * Answers the title page's operations with a DataState, choosing on each call between the v2
 * services in the registry and the legacy scripts behind the data getter. On both paths most
 * operations pair a request with a reader function: v2Call or legacyCall awaits the request, hands
 * the answer to the reader and turns an exception into DataFailed. Saving to a list tries v2 first
 * and can fall back to the script, while suggestions and the gallery use the scripts whatever the
 * mode. Comment results keep one shape on both paths, so the caller need not know which one
 * answered.
 */
#include "app/features/feature_detail_page/data/repository/video_detail_repository.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_catalog_service.h"
#include "app/core/api/v2_lists_service.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/utils/record_json.h"
#include "app/features/feature_detail_page/data/data_source/video_detail_data_getter.h"
#include "platform/http_exception.h"
#include "platform/json_value.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QRegularExpression>

namespace {
const QString kAdd = QStringLiteral("add");
const QString kRemoved = QStringLiteral("removed");
const QString kAdded = QStringLiteral("added");
// A v2 add reports this longer text where a legacy add reports kAdded, while a removal gives
// kRemoved on both paths; code that compares results must accept both forms of an add.
const QString kAddedV2 = QStringLiteral("added successfully");
const QString kCommentAdded = QStringLiteral("Comment Added Successfully");
// Ends with a space because the error's text is appended directly.
const QString kGuardedPrefix = QStringLiteral("error on internet connection ");

// The body as JSON, or absent when it is not JSON.
std::optional<QVariant> jsonOf(const HttpResponse &response) { return JsonValue::decode(response.body); }

// Throws when the answer is anything but an object, so that legacyCall can turn the mismatch into
// DataFailed. The text "(answer)" takes the place of a key, since the value is the whole body.
QVariantMap requireMap(const QVariant &value, const QString &record)
{
    if (JsonValue::kindOf(value) != JsonValue::Kind::Map)
        throw RecordJson::typeError(record, QStringLiteral("(answer)"), QStringLiteral("object"), value);
    return value.toMap();
}

// The list counterpart of requireMap. An empty list passes, and the readers then report success
// with no elements.
QVariantList requireList(const QVariant &value, const QString &record)
{
    if (JsonValue::kindOf(value) != JsonValue::Kind::List)
        throw RecordJson::typeError(record, QStringLiteral("(answer)"), QStringLiteral("list"), value);
    return value.toList();
}

// Reading is all or nothing: a throw on one element discards those already read, and the operation
// fails as a whole instead of returning a shorter list.
QList<SearchVideo> suggestionsOf(const QVariant &value)
{
    QList<SearchVideo> out;
    const QVariantList list = requireList(value, QStringLiteral("SearchVideo"));
    for (const QVariant &element : list)
        out.append(SearchVideo::fromJson(RecordJson::requireMapElement(element, QStringLiteral("(answer)"),
                                                                       QStringLiteral("SearchVideo"))));
    return out;
}

// Follows the same all-or-nothing rule as suggestionsOf, and keeps the comments in the order of
// the answer.
QList<CommentDataModel> commentsOf(const QVariant &value)
{
    QList<CommentDataModel> out;
    const QVariantList list = requireList(value, QStringLiteral("CommentDataModel"));
    for (const QVariant &element : list)
        out.append(CommentDataModel::fromJson(RecordJson::requireMapElement(element, QStringLiteral("(answer)"),
                                                                            QStringLiteral("CommentDataModel"))));
    return out;
}

// A comment id as the legacy scripts take it: a decimal integer.
std::optional<qint64> legacyCommentId(const QString &commentId)
{
    // The limit of 18 digits keeps the number inside a qint64, whose largest value has 19, so the
    // conversion below cannot overflow. "42" and "-7" pass and "007" becomes 7, while "12a", "+5"
    // and an empty id are refused.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,18}$"));
    if (!decimal.match(commentId).hasMatch())
        return std::nullopt;
    return commentId.toLongLong();
}

// Returns a bare DataFailed, which converts to the DataState of whichever operation refuses the
// id. For "abc" the message is "invalid comment id: abc".
DataFailed invalidCommentId(const QString &commentId)
{
    return DataFailed(QStringLiteral("invalid comment id: ") + commentId);
}

// How a legacy operation tells a failure of its request, or of reading the
// answer.
enum class LegacyFailureText {
    // A failed request: the connection message; an unreadable answer: the
    // error's text.
    plain,
    // "error on internet connection " and the error's text, whatever failed.
    guarded,
};

QString failureText(std::exception_ptr error, LegacyFailureText text)
{
    // The guarded form does not look at the error's type, so even a malformed answer is reported
    // with the connection prefix.
    if (text == LegacyFailureText::guarded)
        return kGuardedPrefix + describeException(error);
    try {
        // An exception_ptr does not show its type, so the error is thrown again to tell a failed
        // request from an unreadable answer.
        std::rethrow_exception(error);
    } catch (const HttpException &) {
        return VideoDetailRepositoryImpl::connectionFailedMessage();
    } catch (...) {
        return describeException(std::current_exception());
    }
}

// Reads a legacy answer into the operation's result; throws on an
// unreadable answer.
template<typename T>
using LegacyRead = DataState<T> (*)(const HttpResponse &);

// One legacy operation: awaits the request, reads its answer, and turns
// whatever is thrown on the way into DataFailed.
template<typename T>
QCoro::Task<DataState<T>> legacyCall(QCoro::Task<HttpResponse> request, LegacyRead<T> read, LegacyFailureText text)
{
    std::exception_ptr failure;
    try {
        // QCoro tasks start when they are called, so the request is already under way here; a
        // failure inside it is stored in the task and comes out at this await, within the try
        // block.
        const HttpResponse response = co_await std::move(request);
        const DataState<T> answer = read(response);
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return DataFailed(failureText(failure, text));
}

// One v2 operation: asks for the answer, reads it into the operation's
// result, and turns whatever is thrown on the way (the service missing from
// the registry included) into DataFailed with its text. `request` makes the
// call when invoked.
template<typename T, typename Answer, typename Request>
QCoro::Task<DataState<T>> v2Call(Request request, DataState<T> (*read)(const Answer &))
{
    std::exception_ptr failure;
    try {
        // The request is made inside the try block, so a throw from the registry lookup is caught
        // too. Since `request` is held by value, its captures live in this frame until the answer
        // arrives.
        const Answer answer = co_await request();
        const DataState<T> state = read(answer);
        co_return state;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return DataFailed(describeException(failure));
}

// A v2 answer that is the result as it stands.
template<typename T>
DataState<T> asIs(const T &answer)
{
    return DataSuccess<T>{answer};
}

// The answer body read as one object of `Record`.
template<typename Record>
Record recordOf(const HttpResponse &response, const char *name)
{
    // A body that is not JSON becomes a null value, which requireMap refuses. The readers built on
    // this therefore fail with a type error, where readTitle would return the body's text.
    const QVariant decoded = JsonValue::decode(response.body).value_or(QVariant());
    return Record::fromJson(requireMap(decoded, QString::fromLatin1(name)));
}

// The readers of the legacy answers, one per kind of answer.
DataState<Video> readTitle(const HttpResponse &response)
{
    // The client already throws for a status outside 200 to 299, so this test catches the other
    // success codes, such as 204.
    if (response.statusCode != 200)
        return DataFailed(response.statusMessage);
    const std::optional<QVariant> json = jsonOf(response);
    // A body that is not JSON becomes the failure message as it came. JSON of the wrong kind takes
    // another way: requireMap throws and legacyCall words the failure.
    if (!json)
        return DataFailed(response.text());
    return DataSuccess<Video>{Video::fromJson(requireMap(*json, QStringLiteral("Video")))};
}

DataState<QString> readSaved(const HttpResponse &response)
{
    // The script's answer is searched as text, not parsed. "Video added successfully" with status
    // 200 gives "added"; the match is case-sensitive, and a text holding both phrases would count
    // as added because that test comes first.
    const QString text = response.text();
    if (response.statusCode == 200 && text.contains(QLatin1String("added successfully")))
        return DataSuccess<QString>{kAdded};
    if (response.statusCode == 200 && text.contains(QLatin1String("removed successfully")))
        return DataSuccess<QString>{kRemoved};
    return DataFailed(QStringLiteral("error"));
}

DataState<QList<SearchVideo>> readSuggestions(const HttpResponse &response)
{
    // Here an unexpected status gives the fixed connection message, not the server's status text
    // that readTitle and readGallery use.
    if (response.statusCode != 200)
        return DataFailed(VideoDetailRepositoryImpl::connectionFailedMessage());
    const std::optional<QVariant> json = jsonOf(response);
    if (!json)
        return DataFailed(response.text());
    return DataSuccess<QList<SearchVideo>>{suggestionsOf(*json)};
}

DataState<QVariantList> readGallery(const HttpResponse &response)
{
    if (response.statusCode != 200)
        return DataFailed(response.statusMessage);
    const std::optional<QVariant> json = jsonOf(response);
    if (!json)
        return DataFailed(response.text());
    // Only the outer list is checked; its elements go to the caller as they were decoded, whatever
    // their kind.
    return DataSuccess<QVariantList>{requireList(*json, QStringLiteral("gallery"))};
}

DataState<QList<CommentDataModel>> readComments(const HttpResponse &response)
{
    if (response.statusCode != 200)
        return DataFailed(VideoDetailRepositoryImpl::connectionFailedMessage());
    const std::optional<QVariant> json = jsonOf(response);
    if (!json)
        return DataFailed(response.text());
    return DataSuccess<QList<CommentDataModel>>{commentsOf(*json)};
}

DataState<CommentReplies> readReplies(const HttpResponse &response)
{
    // An unexpected status is reported with the body's text, unlike the fixed wording in readLikes
    // and readSpoilerReport.
    if (response.statusCode != 200)
        return DataFailed(response.text());
    return DataSuccess<CommentReplies>{recordOf<CommentReplies>(response, "CommentReplies")};
}

DataState<CommentLikesData> readLikes(const HttpResponse &response)
{
    // Serves both likes and dislikes, whose answers are read as the same record.
    if (response.statusCode != 200)
        return DataFailed(QStringLiteral("unknown error"));
    return DataSuccess<CommentLikesData>{recordOf<CommentLikesData>(response, "CommentLikesData")};
}

DataState<CommentSpoilReport> readSpoilerReport(const HttpResponse &response)
{
    if (response.statusCode != 200)
        return DataFailed(QStringLiteral("unknown error"));
    return DataSuccess<CommentSpoilReport>{recordOf<CommentSpoilReport>(response, "CommentSpoilReport")};
}

DataState<QString> readAddedComment(const HttpResponse &response)
{
    if (response.statusCode != 200)
        return DataFailed(VideoDetailRepositoryImpl::connectionFailedMessage());
    // Looks for the single word "successfully", a looser test than in readSaved, and returns the
    // fixed text kCommentAdded instead of the script's own wording.
    if (response.text().contains(QLatin1String("successfully")))
        return DataSuccess<QString>{kCommentAdded};
    return DataFailed(QStringLiteral("Error on adding comment"));
}

DataState<LocationModel> readLocation(const HttpResponse &response)
{
    // A response may come without a status message, so "error" stands in to keep the failure from
    // being blank.
    if (response.statusCode != 200)
        return DataFailed(response.statusMessage.isEmpty() ? QStringLiteral("error") : response.statusMessage);
    return DataSuccess<LocationModel>{recordOf<LocationModel>(response, "LocationModel")};
}

// The v2 service gives a bare list of replies, while the legacy script answers with an envelope.
// Fixed status and message texts are put round the list so that both paths return the same type.
CommentReplies repliesEnvelope(const QList<CommentRepliesDataModel> &replies)
{
    CommentReplies out;
    out.status = QStringLiteral("success");
    out.message = QStringLiteral("replies");
    out.data = replies;
    return out;
}

DataState<CommentReplies> repliesOf(const QList<CommentRepliesDataModel> &replies)
{
    return DataSuccess<CommentReplies>{repliesEnvelope(replies)};
}

DataState<Video> foundTitle(const std::optional<Video> &title)
{
    // An absent title means the request worked but found nothing; without this test the
    // dereference below would be undefined behaviour. Failed requests do not get here, as v2Call
    // catches them.
    if (!title)
        return DataFailed(VideoDetailRepositoryImpl::notFoundMessage());
    return DataSuccess<Video>{*title};
}

QString contentTypeOf(const Video &title)
{
    // Only the type "session" maps to "series"; another type, or none at all, gives "movie".
    return title.type == std::optional<QString>(QStringLiteral("session")) ? QStringLiteral("series")
                                                                           : QStringLiteral("movie");
}
} // namespace

VideoDetailRepositoryImpl::VideoDetailRepositoryImpl(std::shared_ptr<VideoDetailDataGetter> dataGetter)
    : _dataGetter(std::move(dataGetter))
{
}

// Each branch below builds its v2Call or legacyCall in a statement of its own
// and awaits that named task: g++ 12 mishandles temporaries that live across a
// co_await.

QCoro::Task<DataState<Video>> VideoDetailRepositoryImpl::getVideoDetail(QString tag, QString userTag)
{
    if (useV2Api()) {
        // The user tag plays no part on this path. The lambda copies `tag` and looks the service
        // up only when v2Call invokes it, which keeps a failed lookup inside v2Call's handler.
        QCoro::Task<DataState<Video>> v2 =
            v2Call([tag] { return locator().get<V2CatalogService>().fetchTitle(tag); }, &foundTitle);
        const DataState<Video> answer = co_await std::move(v2);
        co_return answer;
    }
    QCoro::Task<DataState<Video>> legacy =
        legacyCall<Video>(_dataGetter->getVideoDetail(tag, userTag), &readTitle, LegacyFailureText::plain);
    const DataState<Video> answer = co_await std::move(legacy);
    co_return answer;
}

QCoro::Task<DataState<QString>> VideoDetailRepositoryImpl::bookmarkVideo(QString tag, QString userTag, QString type)
{
    // Both kinds of save share saveTitle and differ only in the list they name, so a change to the
    // profile check or the fallback applies to both.
    return saveTitle(SavedList::watchlist, std::move(tag), std::move(userTag), std::move(type));
}

QCoro::Task<DataState<QString>> VideoDetailRepositoryImpl::favoriteVideo(QString tag, QString userTag, QString type)
{
    return saveTitle(SavedList::favorites, std::move(tag), std::move(userTag), std::move(type));
}

// Returns the result text of a finished v2 write, or nothing when saveTitle should turn to the
// legacy script: the title is not found, it has no id, or something on the way threw.
QCoro::Task<std::optional<QString>> VideoDetailRepositoryImpl::saveTitleV2(SavedList list, QString tag, QString type)
{
    try {
        // The v2 lists are written by title id and content type, but the page supplies only a tag,
        // so the title is fetched first to learn both.
        const std::optional<Video> title = co_await locator().get<V2CatalogService>().fetchTitle(tag);
        if (!title || !title->id || title->id->isEmpty())
            co_return std::nullopt;
        const QString id = *title->id;
        const QString contentType = contentTypeOf(*title);
        // Only the exact text "add" adds; another value, an empty one included, removes the title.
        const bool add = type == kAdd;
        if (list == SavedList::watchlist) {
            V2WatchlistService &service = locator().get<V2WatchlistService>();
            if (add)
                co_await service.add(id, contentType);
            else
                co_await service.remove(id, contentType);
        } else {
            V2FavoritesService &service = locator().get<V2FavoritesService>();
            // Adding a favorite also passes the tag, which the watchlist does not take; removal
            // has the same form in both services.
            if (add)
                co_await service.add(id, contentType, tag);
            else
                co_await service.remove(id, contentType);
        }
        co_return add ? kAddedV2 : kRemoved;
    } catch (...) {
        // A failed v2 write goes to the legacy script instead.
        debugLog(QStringLiteral("[VideoDetail] v2 list write failed, legacy script used: ")
                 + describeException(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<DataState<QString>> VideoDetailRepositoryImpl::saveTitle(SavedList list, QString tag, QString userTag,
                                                                   QString type)
{
    if (useV2Api()) {
        // Without a chosen profile the v2 lists cannot be written; saying
        // otherwise would flip the page's flag for a change the server never
        // saw.
        if (V2Services::storedProfileId().isEmpty())
            co_return DataFailed(profileRequiredMessage());
        // A written result ends the call here. An absent one falls through to the script below, so
        // one save can reach both interfaces in turn.
        const std::optional<QString> written = co_await saveTitleV2(list, tag, type);
        if (written)
            co_return DataSuccess<QString>{*written};
    }
    // The conditional evaluates only the chosen side, so a single script request is started. This
    // path needs the user tag, which the v2 write does without.
    QCoro::Task<HttpResponse> request = list == SavedList::watchlist ? _dataGetter->bookmarkVideo(tag, userTag, type)
                                                                      : _dataGetter->favoriteVideo(tag, userTag, type);
    QCoro::Task<DataState<QString>> legacy =
        legacyCall<QString>(std::move(request), &readSaved, LegacyFailureText::plain);
    const DataState<QString> answer = co_await std::move(legacy);
    co_return answer;
}

QCoro::Task<DataState<QList<SearchVideo>>> VideoDetailRepositoryImpl::getSuggestions(QString tagData, QString tag)
{
    // No v2 branch exists here, so the script is asked in either mode. The task is returned
    // without being awaited, which works because the getter and legacyCall take their arguments by
    // value and keep nothing of this function's frame.
    return legacyCall<QList<SearchVideo>>(_dataGetter->getSuggestions(tagData, tag), &readSuggestions,
                                          LegacyFailureText::plain);
}

QCoro::Task<DataState<QVariantList>> VideoDetailRepositoryImpl::getGallery(QString galleryId)
{
    // Also legacy in both modes, with the task handed straight to the caller.
    return legacyCall<QVariantList>(_dataGetter->getGallery(galleryId), &readGallery, LegacyFailureText::plain);
}

QCoro::Task<DataState<CommentReplies>> VideoDetailRepositoryImpl::getCommentReplies(QString commentId)
{
    if (useV2Api()) {
        // On this path the id is passed on as text, without the numeric test that the script
        // needs, and repliesOf wraps the list in the legacy envelope.
        QCoro::Task<DataState<CommentReplies>> v2 =
            v2Call([commentId] { return locator().get<V2CommentsService>().fetchReplies(commentId); }, &repliesOf);
        const DataState<CommentReplies> answer = co_await std::move(v2);
        co_return answer;
    }
    // The getter takes a number here, so the text is converted before a request is built; a
    // refused id costs no network call.
    const std::optional<qint64> id = legacyCommentId(commentId);
    if (!id)
        co_return invalidCommentId(commentId);
    // The guarded wording means that a failure reads "error on internet connection " followed by
    // the error's text, also when the answer arrived but could not be read.
    QCoro::Task<DataState<CommentReplies>> legacy =
        legacyCall<CommentReplies>(_dataGetter->getCommentReplies(*id), &readReplies, LegacyFailureText::guarded);
    const DataState<CommentReplies> answer = co_await std::move(legacy);
    co_return answer;
}

// Fetches the whole title just to learn its kind, because the comment service must be told whether
// the tag belongs to a series. A title that is not found counts as not a series; a failed fetch
// throws to the caller.
QCoro::Task<bool> VideoDetailRepositoryImpl::_isSeries(QString tag)
{
    const std::optional<Video> title = co_await locator().get<V2CatalogService>().fetchTitle(tag);
    co_return title && title->type == std::optional<QString>(QStringLiteral("session"));
}

QCoro::Task<QList<CommentDataModel>> VideoDetailRepositoryImpl::commentsV2(QString tag)
{
    // The kind must be known before the comments can be asked for, so the two calls run one after
    // the other and a failed lookup means no comment request.
    const bool series = co_await _isSeries(tag);
    const QList<CommentDataModel> comments = co_await locator().get<V2CommentsService>().fetchComments(series, tag);
    co_return comments;
}

QCoro::Task<QString> VideoDetailRepositoryImpl::addCommentV2(QString tag, QString message)
{
    const bool series = co_await _isSeries(tag);
    // Whatever the service returns is not used: reaching the next line without a throw counts as
    // success, and the caller gets the same text as on the legacy path.
    co_await locator().get<V2CommentsService>().postComment(message, series, tag);
    co_return kCommentAdded;
}

// The unnamed number has no effect: the v2 call takes no page, and the getter asks for page 1.
QCoro::Task<DataState<QList<CommentDataModel>>> VideoDetailRepositoryImpl::getComments(QString tag, int)
{
    if (useV2Api()) {
        // One request here stands for two service calls, as commentsV2 looks the title up first; a
        // throw from either ends as the same kind of DataFailed. The answer already has the
        // result's type, so asIs only wraps it.
        QCoro::Task<DataState<QList<CommentDataModel>>> v2 =
            v2Call([this, tag] { return commentsV2(tag); }, &asIs<QList<CommentDataModel>>);
        const DataState<QList<CommentDataModel>> answer = co_await std::move(v2);
        co_return answer;
    }
    QCoro::Task<DataState<QList<CommentDataModel>>> legacy =
        legacyCall<QList<CommentDataModel>>(_dataGetter->getComments(tag), &readComments, LegacyFailureText::plain);
    const DataState<QList<CommentDataModel>> answer = co_await std::move(legacy);
    co_return answer;
}

QCoro::Task<DataState<CommentLikesData>> VideoDetailRepositoryImpl::likeComment(QString commentId)
{
    if (useV2Api()) {
        // The service already returns the like record, so no conversion is needed; on the legacy
        // path readLikes builds the same type from the body.
        QCoro::Task<DataState<CommentLikesData>> v2 = v2Call(
            [commentId] { return locator().get<V2CommentsService>().likeComment(commentId); }, &asIs<CommentLikesData>);
        const DataState<CommentLikesData> answer = co_await std::move(v2);
        co_return answer;
    }
    const std::optional<qint64> id = legacyCommentId(commentId);
    if (!id)
        co_return invalidCommentId(commentId);
    QCoro::Task<DataState<CommentLikesData>> legacy =
        legacyCall<CommentLikesData>(_dataGetter->likeComment(*id), &readLikes, LegacyFailureText::guarded);
    const DataState<CommentLikesData> answer = co_await std::move(legacy);
    co_return answer;
}

QCoro::Task<DataState<CommentLikesData>> VideoDetailRepositoryImpl::dislikeComment(QString commentId)
{
    // In v2 mode this fails at once, before the id is looked at and without sending a request.
    if (useV2Api())
        co_return DataFailed(QStringLiteral("dislike not supported"));
    const std::optional<qint64> id = legacyCommentId(commentId);
    if (!id)
        co_return invalidCommentId(commentId);
    QCoro::Task<DataState<CommentLikesData>> legacy =
        legacyCall<CommentLikesData>(_dataGetter->dislikeComment(*id), &readLikes, LegacyFailureText::guarded);
    const DataState<CommentLikesData> answer = co_await std::move(legacy);
    co_return answer;
}

QCoro::Task<DataState<CommentReplies>> VideoDetailRepositoryImpl::replyToComment(QString commentId, QString text)
{
    if (useV2Api()) {
        // A posted reply is answered with a list of replies, so repliesOf wraps it just as it does
        // for getCommentReplies, and the caller can treat both results alike.
        QCoro::Task<DataState<CommentReplies>> v2 = v2Call(
            [text, commentId] { return locator().get<V2CommentsService>().postReply(text, commentId); }, &repliesOf);
        const DataState<CommentReplies> answer = co_await std::move(v2);
        co_return answer;
    }
    const std::optional<qint64> id = legacyCommentId(commentId);
    if (!id)
        co_return invalidCommentId(commentId);
    QCoro::Task<DataState<CommentReplies>> legacy =
        legacyCall<CommentReplies>(_dataGetter->replyToComment(*id, text), &readReplies, LegacyFailureText::guarded);
    const DataState<CommentReplies> answer = co_await std::move(legacy);
    co_return answer;
}

QCoro::Task<DataState<CommentSpoilReport>> VideoDetailRepositoryImpl::reportSpoiler(QString commentId, QString reason)
{
    if (useV2Api()) {
        QCoro::Task<DataState<CommentSpoilReport>> v2 =
            v2Call([commentId, reason] { return locator().get<V2CommentsService>().reportSpoiler(commentId, reason); },
                   &asIs<CommentSpoilReport>);
        const DataState<CommentSpoilReport> answer = co_await std::move(v2);
        co_return answer;
    }
    // The reason is dropped on this path, since the script request has no parameter for it. The id
    // is not tested as a number either, because the getter takes it as text here.
    QCoro::Task<DataState<CommentSpoilReport>> legacy = legacyCall<CommentSpoilReport>(
        _dataGetter->reportSpoiler(commentId), &readSpoilerReport, LegacyFailureText::guarded);
    const DataState<CommentSpoilReport> answer = co_await std::move(legacy);
    co_return answer;
}

QCoro::Task<DataState<QString>> VideoDetailRepositoryImpl::addComment(QString tag, QString userTag, QString message)
{
    if (useV2Api()) {
        // The user tag is left out, as the v2 call takes only the message, the kind of title and
        // the tag. A failed title lookup means that no comment is posted.
        QCoro::Task<DataState<QString>> v2 =
            v2Call([this, tag, message] { return addCommentV2(tag, message); }, &asIs<QString>);
        const DataState<QString> answer = co_await std::move(v2);
        co_return answer;
    }
    // With the plain wording, a failed request gives the connection message, while a 200 answer
    // that lacks the success word gives the text chosen in readAddedComment.
    QCoro::Task<DataState<QString>> legacy =
        legacyCall<QString>(_dataGetter->addComment(tag, userTag, message), &readAddedComment, LegacyFailureText::plain);
    const DataState<QString> answer = co_await std::move(legacy);
    co_return answer;
}

QCoro::Task<DataState<LocationModel>> VideoDetailRepositoryImpl::getIpLocation()
{
    if (useV2Api()) {
        // No lookup is made in v2 mode: the country is always "ir" and the other fields stay
        // absent, so a caller must not expect an address or a city from this result.
        LocationModel inside;
        inside.country = QStringLiteral("ir");
        co_return DataSuccess<LocationModel>{inside};
    }
    // Only this path asks the server where the user is; an answer that is not a JSON object fails
    // with the error's text through recordOf.
    QCoro::Task<DataState<LocationModel>> legacy =
        legacyCall<LocationModel>(_dataGetter->getIpLocation(), &readLocation, LegacyFailureText::plain);
    const DataState<LocationModel> answer = co_await std::move(legacy);
    co_return answer;
}
