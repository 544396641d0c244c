#pragma once

#include "app/core/api/ai_stream_error.h"
#include "app/core/api/api_exception.h"
#include "app/core/api/v2_ai_assistant_service.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

class HttpException;

// One recommended title of an answer, as the message bubble shows and opens
// it. Its keys, in order: "tag", "type", "title", "thumbnail_1x", "hero",
// "commonTag", "slug", "desc", "imdb".
struct AiTitleCard
{
    QString tag;
    // "session" for a series, else "video".
    QString type;
    QString title;
    QString thumbnail_1x;
    QString hero;
    QString commonTag;
    QString slug;
    std::optional<QString> desc;
    // The server's "rating" as it came; invalid when none.
    QVariant imdb;

    static const QStringList &keys();
    // Every key; "desc" and "imdb" are null when none.
    QVariantMap toMap() const;
};

// A finished answer. Its keys, in order: "message", "data",
// "recommendations" (the same cards), "next_answer", "tokens_consumed",
// "quota", "from_cache".
struct AiChatResult
{
    QString message;
    QList<AiTitleCard> data;
    // The server's value; an empty list when it sent none.
    QVariant nextAnswer = QVariantList();
    // Invalid when the done event had none.
    QVariant tokensConsumed;
    QVariant quota;
    QVariant fromCache;
    // The server's id of the answer ("message_id", else "id"), which
    // feedback on it must name. Not one of the result's keys.
    std::optional<QString> messageId;

    static const QStringList &keys();
    QVariantMap toMap() const;
    // The cards as maps.
    QVariantList cardMaps() const;
};

// The assistant's request path: one user message sent to the streaming
// endpoint, its tokens passed on as they come, and either the finished
// answer or an ApiException whose status tells the caller what to show (402
// missing AI credit, 403 missing subscription, anything else its message).
class AiReplyRequest
{
public:
    static inline const QString profileRequiredText = QStringLiteral("لطفاً ابتدا یک پروفایل انتخاب کنید.");
    static inline const QString sessionExpiredText =
        QStringLiteral("نشست ورود شما منقضی شده. لطفاً یک‌بار خارج شوید و دوباره وارد شوید.");
    static inline const QString creditFinished = QStringLiteral("credit_finished");
    static inline const QString subscriptionRequiredText =
        QStringLiteral("برای استفاده از دستیار هوشمند باید اشتراک فعال داشته باشید.");
    static inline const QString incompleteAnswerText = QStringLiteral("پاسخ ناقص از سرور دریافت شد");
    static inline const QString serverErrorText = QStringLiteral("خطای سرور");

    using TokenCallback = V2AiAssistantService::TokenCallback;

    // Sends the message with the ids of the selected titles. Throws
    // ApiException for what the server or the network refused; other
    // failures (a malformed answer, a client not set up) pass unchanged.
    static QCoro::Task<AiChatResult> _requestReply(V2AiAssistantService service, QString message,
                                                   std::optional<QString> featureType, QVariantList history,
                                                   QList<QVariantMap> selectedMovies, TokenCallback onToken);
    // The stream itself: the last done event, once the stream has ended.
    // An error event wins over a done event; neither is a 500.
    static QCoro::Task<QVariantMap> _streamReply(V2AiAssistantService service, QString message,
                                                 std::optional<QString> featureType, QVariantList history,
                                                 QVariantList movieIds, TokenCallback onToken);

    // Throws JsonTypeError when "recommendations" is neither a list nor
    // absent, or holds anything but objects.
    static AiChatResult _normaliseResult(const QVariantMap &done);
    static AiTitleCard _mapRecommendation(const QVariantMap &element);
    static ApiException _mapRequestError(const HttpException &error);
    static ApiException _mapStreamError(const AiStreamError &error);
    static bool _isTokenExhaustionText(const QString &message);

    // The "id" of each selected title as text, empty ones left out.
    static QVariantList movieIdsOf(const QList<QVariantMap> &selectedMovies);
};
