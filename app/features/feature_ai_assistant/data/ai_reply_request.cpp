/*
 * Sends one chat message over the streaming service and turns what comes back into a single
 * AiChatResult or an ApiException. _requestReply() reduces the selected titles to ids, awaits
 * _streamReply() and normalises the done event it returns. The stream's callbacks write to a
 * shared outcome that is judged only after the stream has ended: a thrown HTTP error first, then
 * an error event, then a missing done event. The two mapping functions bring both kinds of failure
 * to the same statuses and texts, so the caller can tell missing credit from a missing
 * subscription by status alone.
 */
#include "app/features/feature_ai_assistant/data/ai_reply_request.h"

#include "app/core/media/poster_image_tier.h"
#include "app/core/models/search_video.h"
#include "app/core/utils/record_json.h"
#include "platform/http_exception.h"

#include <memory>

using namespace RecordJson;

namespace {
// What the stream left behind when it ended.
struct Outcome
{
    // A later event overwrites an earlier one of the same kind.
    std::optional<QVariantMap> done;
    std::optional<AiStreamError> error;
};

// An invalid value becomes an explicit null, so its key stays in the map with a defined value.
QVariant orNull(const QVariant &value) { return value.isValid() ? value : QVariant::fromValue(nullptr); }

// A value of the done event, or none when absent or null.
QVariant presentValue(const QVariantMap &map, const QString &key)
{
    return isPresent(map, key) ? map.value(key) : QVariant();
}

// The error answer's "message": a list joined with ", ", anything else as
// its text form.
std::optional<QString> errorMessageOf(const QVariantMap &body)
{
    const QVariant message = body.value(QStringLiteral("message"));
    if (kindOf(message) != Kind::List)
        return textForm(message);
    // An element without a text form is written as "null". The list ["a", "b"] gives "a, b"; an
    // empty list gives an empty message, not none, so the fallback text is not used for it.
    QStringList parts;
    for (const QVariant &part : message.toList())
        parts << textForm(part).value_or(QStringLiteral("null"));
    return parts.join(QStringLiteral(", "));
}
} // namespace

const QStringList &AiTitleCard::keys()
{
    // The order lives only here, because a QVariantMap sorts its keys. A new field has to be added
    // both here and in toMap().
    static const QStringList names = {"tag", "type", "title", "thumbnail_1x", "hero", "commonTag", "slug", "desc", "imdb"};
    return names;
}

QVariantMap AiTitleCard::toMap() const
{
    return QVariantMap{
        {QStringLiteral("tag"), tag},
        {QStringLiteral("type"), type},
        {QStringLiteral("title"), title},
        {QStringLiteral("thumbnail_1x"), thumbnail_1x},
        {QStringLiteral("hero"), hero},
        {QStringLiteral("commonTag"), commonTag},
        {QStringLiteral("slug"), slug},
        {QStringLiteral("desc"), desc ? QVariant(*desc) : QVariant::fromValue(nullptr)},
        {QStringLiteral("imdb"), orNull(imdb)},
    };
}

const QStringList &AiChatResult::keys()
{
    static const QStringList names = {"message", "data", "recommendations", "next_answer",
                                      "tokens_consumed", "quota", "from_cache"};
    return names;
}

QVariantList AiChatResult::cardMaps() const
{
    QVariantList cards;
    for (const AiTitleCard &card : data)
        cards << card.toMap();
    return cards;
}

QVariantMap AiChatResult::toMap() const
{
    // Built once for both keys; the list is implicitly shared, so the second entry makes no deep
    // copy.
    const QVariantList cards = cardMaps();
    return QVariantMap{
        {QStringLiteral("message"), message},
        {QStringLiteral("data"), cards},
        {QStringLiteral("recommendations"), cards},
        {QStringLiteral("next_answer"), nextAnswer},
        {QStringLiteral("tokens_consumed"), orNull(tokensConsumed)},
        {QStringLiteral("quota"), orNull(quota)},
        {QStringLiteral("from_cache"), orNull(fromCache)},
    };
}

QVariantList AiReplyRequest::movieIdsOf(const QList<QVariantMap> &selectedMovies)
{
    QVariantList ids;
    for (const QVariantMap &movie : selectedMovies) {
        // A title without an id is skipped instead of failing the request; order and duplicates
        // are kept.
        const QString id = textFormAt(movie, QStringLiteral("id")).value_or(QString());
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

// The parameters are taken by value because a coroutine keeps them in its frame: references to a
// caller's temporaries could dangle after the first suspension.
QCoro::Task<AiChatResult> AiReplyRequest::_requestReply(V2AiAssistantService service, QString message,
                                                       std::optional<QString> featureType, QVariantList history,
                                                       QList<QVariantMap> selectedMovies, TokenCallback onToken)
{
    const QVariantList movieIds = movieIdsOf(selectedMovies);
    const QVariantMap done = co_await _streamReply(service, message, featureType, history, movieIds, onToken);
    co_return _normaliseResult(done);
}

QCoro::Task<QVariantMap> AiReplyRequest::_streamReply(V2AiAssistantService service, QString message,
                                                      std::optional<QString> featureType, QVariantList history,
                                                      QVariantList movieIds, TokenCallback onToken)
{
    // Owned jointly by this coroutine and the callbacks, so a callback that outlives the coroutine
    // still writes to live memory.
    auto outcome = std::make_shared<Outcome>();
    // Named: g++ 12 destroys closures made inside a co_await expression
    // twice.
    const V2AiAssistantService::DoneCallback onDone = [outcome](const QVariantMap &event) { outcome->done = event; };
    const V2AiAssistantService::ErrorCallback onError = [outcome](const AiStreamError &error) {
        outcome->error = error;
    };
    std::optional<ApiException> refused;
    try {
        co_await service.streamChat(message, featureType, movieIds, history, onToken, onDone, onError);
    } catch (const HttpException &error) {
        refused = _mapRequestError(error);
    }
    if (refused)
        throw *refused;
    if (outcome->error)
        throw _mapStreamError(*outcome->error);
    if (!outcome->done)
        throw ApiException(500, incompleteAnswerText);
    const QVariantMap done = *outcome->done;
    co_return done;
}

AiChatResult AiReplyRequest::_normaliseResult(const QVariantMap &done)
{
    static const QString record = QStringLiteral("AI answer");
    const QString key = QStringLiteral("recommendations");
    AiChatResult result;
    result.message = textFormAt(done, QStringLiteral("message")).value_or(QString());
    if (isPresent(done, key)) {
        const QVariant list = done.value(key);
        if (kindOf(list) != Kind::List)
            throw typeError(record, key, QStringLiteral("a list"), list);
        // One element of the wrong kind fails the whole answer; nothing is skipped. An absent or
        // null list never gets here and leaves the cards empty.
        for (const QVariant &element : list.toList()) {
            if (kindOf(element) != Kind::Map)
                throw typeError(record, key + QStringLiteral("[]"), QStringLiteral("an object"), element);
            result.data << _mapRecommendation(element.toMap());
        }
    }
    const QVariant nextAnswer = presentValue(done, QStringLiteral("next_answer"));
    result.nextAnswer = nextAnswer.isValid() ? nextAnswer : QVariant(QVariantList());
    result.tokensConsumed = presentValue(done, QStringLiteral("tokens_consumed"));
    result.quota = presentValue(done, QStringLiteral("quota"));
    result.fromCache = presentValue(done, QStringLiteral("from_cache"));
    // A blank "message_id" counts as missing: " " with an "id" of " 42 " gives "42". When both are
    // blank or absent, the result has no id.
    std::optional<QString> messageId = textFormAt(done, QStringLiteral("message_id"));
    if (!messageId || messageId->trimmed().isEmpty())
        messageId = textFormAt(done, QStringLiteral("id"));
    if (messageId && !messageId->trimmed().isEmpty())
        result.messageId = messageId->trimmed();
    return result;
}

AiTitleCard AiReplyRequest::_mapRecommendation(const QVariantMap &element)
{
    AiTitleCard card;
    card.slug = textFormAt(element, QStringLiteral("slug")).value_or(QString()).trimmed();
    const QString id = textFormAt(element, QStringLiteral("id")).value_or(QString());
    // With slug "dune" and id "7" the tag is "dune" and commonTag stays "7"; without a slug both
    // are "7".
    card.tag = card.slug.isEmpty() ? id : card.slug;
    const QString contentType = textFormAt(element, QStringLiteral("content_type")).value_or(QStringLiteral("movie"));
    // Only the exact text "series" gives "session". A missing content type counts as "movie" and
    // so gives "video".
    card.type = contentType == QLatin1String("series") ? QStringLiteral("session") : QStringLiteral("video");
    card.title = textFormAt(element, QStringLiteral("title")).value_or(QString());
    // An empty slug is handed on as no title id, not as an empty one.
    const std::optional<QString> titleId = card.slug.isEmpty() ? std::nullopt : std::optional<QString>(card.slug);
    card.thumbnail_1x = resolvePosterUrl(pickPosterUrl(element), titleId, PosterImageTier::card);
    card.hero = card.title;
    card.commonTag = id;
    card.desc = textFormAt(element, QStringLiteral("reason"));
    card.imdb = presentValue(element, QStringLiteral("rating"));
    return card;
}

ApiException AiReplyRequest::_mapRequestError(const HttpException &error)
{
    // A failure without a response, such as a lost connection, counts as 500.
    const int status = error.hasResponse() ? error.statusCode().value_or(500) : 500;
    // A body that holds no JSON object is treated as an empty one, so no error code is found in
    // it.
    const QVariantMap body = JsonValue::objectIn(error.responseData()).value_or(QVariantMap());
    const std::optional<QString> message = errorMessageOf(body);
    std::optional<QString> code = textFormAt(body, QStringLiteral("error_code"));
    if (!code)
        code = textFormAt(body, QStringLiteral("errorCode"));

    // A 400 means a missing profile only if its message names one, in either spelling. Any other
    // 400 falls through to the last return and keeps the server's message.
    if (status == 400 && message
        && (message->contains(QLatin1String("Profile")) || message->contains(QLatin1String("profile"))))
        return ApiException(400, profileRequiredText);
    if (status == 401)
        return ApiException(401, sessionExpiredText);
    if (status == 402)
        return ApiException(402, creditFinished);
    // A 403 stays one only when its code speaks of a subscription; otherwise it becomes 402, which
    // leads the caller to offer credit. The code "SUBSCRIPTION_REQUIRED" gives 403, while
    // "FORBIDDEN" or no code gives 402.
    if (status == 403) {
        if (code && code->contains(QLatin1String("SUBSCRIPTION")))
            return ApiException(403, subscriptionRequiredText);
        return ApiException(402, creditFinished);
    }
    return ApiException(status, message.value_or(serverErrorText));
}

ApiException AiReplyRequest::_mapStreamError(const AiStreamError &error)
{
    const QString code = error.errorCode.value_or(QString());
    // Tested before the token checks, so a subscription refusal whose text also mentions AI tokens
    // stays a 403.
    if (error.status == 403 && code.contains(QLatin1String("SUBSCRIPTION")))
        return ApiException(403, subscriptionRequiredText);
    // Status, code or text is enough by itself: an event with status 500 and the message "Not
    // enough AI tokens" becomes 402.
    if (error.status == 402 || code == QLatin1String("AI_TOKENS_EXHAUSTED") || _isTokenExhaustionText(error.message))
        return ApiException(402, creditFinished);
    // An event without a status counts as 500.
    return ApiException(error.status.value_or(500), error.message);
}

bool AiReplyRequest::_isTokenExhaustionText(const QString &message)
{
    // The phrases below must be in lower case, since they are compared with the lower-cased
    // message. They match anywhere in it, so any message that mentions "ai token" counts as
    // exhaustion.
    const QString lower = message.toLower();
    for (const char *words : {"ai token", "quota exhausted", "not enough ai tokens", "does not include ai tokens"}) {
        if (lower.contains(QLatin1String(words)))
            return true;
    }
    return false;
}
