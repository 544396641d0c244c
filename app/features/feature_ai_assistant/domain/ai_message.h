#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// The kinds of message in the assistant's conversation: the streamed answer
// and the final answer are `movieRecommendation`, notices and failures
// `error`.
enum class AiMessageType { text, movieRecommendation, loading, error };

// "text", "movieRecommendation", "loading" or "error".
QString aiMessageTypeName(AiMessageType type);

// One message of the conversation. A message is never changed in place: a
// changed message is a new one put at the same index.
struct AiMessage
{
    // A UUID v4, without braces: how the controller finds the message again.
    QString id;
    QString content;
    bool isUser = false;
    QDateTime timestamp;
    AiMessageType type = AiMessageType::text;
    std::optional<QVariantMap> metadata;

    // A message with a new id, made now on the platform clock.
    static AiMessage create(QString content, bool isUser, AiMessageType type,
                            std::optional<QVariantMap> metadata = std::nullopt);
    // The same message with other content.
    AiMessage withContent(QString text) const;

    // {"id", "content", "isUser", "timestamp" (ISO 8601, local time), "type"
    // (the kind's name), "metadata"}.
    QVariantMap toJson() const;

    // The "action" of a notice; empty for other messages.
    QString action() const;

    bool operator==(const AiMessage &other) const = default;
};

// A new id for a message.
QString newAiMessageId();
