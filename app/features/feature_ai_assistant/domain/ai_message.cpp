/*
 * Builds the messages of the conversation and turns them into maps. create() gives a new message
 * its own id and time, whereas withContent() keeps both, so the changed copy can take the
 * original's place and is still found by the same id.
 */
#include "app/features/feature_ai_assistant/domain/ai_message.h"

#include "platform/clock.h"

#include <QUuid>

QString aiMessageTypeName(AiMessageType type)
{
    switch (type) {
    case AiMessageType::text:
        return QStringLiteral("text");
    case AiMessageType::movieRecommendation:
        return QStringLiteral("movieRecommendation");
    case AiMessageType::loading:
        return QStringLiteral("loading");
    case AiMessageType::error:
        return QStringLiteral("error");
    }
    // Reached only by a value outside the enumerators, which then counts as text.
    return QStringLiteral("text");
}

QString newAiMessageId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

AiMessage AiMessage::create(QString content, bool isUser, AiMessageType type, std::optional<QVariantMap> metadata)
{
    AiMessage message;
    message.id = newAiMessageId();
    message.content = std::move(content);
    message.isUser = isUser;
    message.timestamp = Clock::instance().now().toLocalTime();
    message.type = type;
    message.metadata = std::move(metadata);
    return message;
}

AiMessage AiMessage::withContent(QString text) const
{
    AiMessage copy = *this;
    copy.content = std::move(text);
    return copy;
}

QVariantMap AiMessage::toJson() const
{
    // The "metadata" key is present even when the message has none; its value is then null.
    return QVariantMap{
        {QStringLiteral("id"), id},
        {QStringLiteral("content"), content},
        {QStringLiteral("isUser"), isUser},
        {QStringLiteral("timestamp"), timestamp.toLocalTime().toString(Qt::ISODateWithMs)},
        {QStringLiteral("type"), aiMessageTypeName(type)},
        {QStringLiteral("metadata"), metadata ? QVariant(*metadata) : QVariant::fromValue(nullptr)},
    };
}

QString AiMessage::action() const
{
    if (!metadata)
        return QString();
    const QVariant value = metadata->value(QStringLiteral("action"));
    // An action that is not a string counts as none and is not converted: the number 5 gives an
    // empty string, not "5".
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
