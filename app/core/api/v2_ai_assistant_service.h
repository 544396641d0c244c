#pragma once

#include "app/core/api/ai_stream_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class LunaveoApiClient;

// The AI assistant's requests: the streamed chat answer, the token quota,
// feedback on an answer, suggested prompts, and the credit packages with the
// start of a credit purchase. Every failure of the client reaches the caller;
// errors the server reports inside the chat stream arrive as error events.
class V2AiAssistantService
{
public:
    using TokenCallback = std::function<void(const QString &content)>;
    using DoneCallback = std::function<void(const QVariantMap &event)>;
    using ErrorCallback = std::function<void(const AiStreamError &error)>;


    // POST "/ai/chat/stream" on the client's HTTP client, read as server-sent
    // events while they arrive (receive time-out 120 s). "token" events give
    // their "content", "done" events their whole object, "error" events an
    // AiStreamError; other events, broken payloads and an unfinished last
    // event are dropped. A failure while reading stops the stream and is
    // rethrown. Throws LunaveoApiClientNotInitialized before the client
    // exists.
    QCoro::Task<> streamChat(QString message, std::optional<QString> featureType, QVariantList movieIds,
                             QVariantList history, TokenCallback onToken, DoneCallback onDone, ErrorCallback onError);
    // The "quota" object of GET "/ai/usage"; nothing when it is not an object.
    QCoro::Task<std::optional<QVariantMap>> fetchUsage();
    QCoro::Task<> sendFeedback(QString messageId, bool isPositive, std::optional<QString> featureType);
    // The "prompts" of GET "/ai/suggestions" as texts; empty when not a list.
    QCoro::Task<QStringList> fetchSuggestions();
    // The package objects of GET "/ai/credit-packages": a bare list, else
    // the first present of "data", "packages" and "items" when it is a list.
    // Elements that are not objects are dropped.
    QCoro::Task<QList<QVariantMap>> fetchCreditPackages();
    // POST "/ai/credit/purchase"; the answer carries "payment_url" and
    // "payment_id".
    QCoro::Task<QVariantMap> purchaseCredit(QString creditPackageId);

    static constexpr int streamReceiveTimeoutMs = 120000;
    static QString noStreamMessage() { return QStringLiteral("پاسخ استریم دریافت نشد"); }
};

// The server-sent event reader of the chat stream: text is added as it is
// decoded, complete events (ended by a blank line) are handed out as their
// "data:" payloads. A "\r" before a line end is dropped.
class ServerSentEventBuffer
{
public:
    // Adds decoded text; answers the payloads of the events it completed,
    // in order (empty payloads left out).
    QStringList append(const QString &text);

private:
    QString m_buffer;
};

// The support chat on the user's one active ticket. Before each request the
// client is made sure to exist and to point at the current API base. Every
// answer must be a JSON object (else JsonTypeError).
class V2SupportService
{
public:

    // GET "/support/tickets/active/messages" with "limit" 50, and "before_id"
    // for an older page when given and not empty.
    QCoro::Task<QVariantMap> fetchMessages(std::optional<QString> beforeId = std::nullopt);
    QCoro::Task<QVariantMap> sendMessage(QString body);
    // A multipart form: "body" (trimmed, only when not blank) and "image" as
    // "support-image.jpg".
    QCoro::Task<QVariantMap> sendImageMessage(QString body, QByteArray image);
    QCoro::Task<QVariantMap> generateReply();
    QCoro::Task<QVariantMap> escalate();

    static constexpr int pageSize = 50;

private:
    QCoro::Task<> ready();
};
