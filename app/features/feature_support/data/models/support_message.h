#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// Where the user's own copy of a message stands; messages read from the
// server carry none.
enum class SupportLocalSendStatus { sending, failed };

// One message of the support conversation.
struct MessageItem
{
    std::optional<QString> id;
    std::optional<QString> user_token;
    std::optional<QString> msg;
    // "from_user", "from_admin", "from_ai", "from_system", or what the server
    // named when it is none of these.
    std::optional<QString> from;
    // ISO-8601 date-time text.
    std::optional<QString> time;
    std::optional<QVariantMap> metadata;
    std::optional<SupportLocalSendStatus> localStatus;
    std::optional<QString> localImagePath;

    // "msg" else "body", "from" else the mapped "sender_type", "time" else
    // "created_at"; every present value taken as its text form. Never throws.
    static MessageItem fromJson(const QVariantMap &json);
    // The server fields; the local ones are not written.
    QJsonObject toJson() const;

    MessageItem withLocalStatus(SupportLocalSendStatus status) const;

    bool isLocal() const;
    bool isPendingLocal() const;
    // Not the user's, not local, not a system message, and with text.
    bool isAnimatable() const;
    // The attachment id of an image attachment; empty when the message has
    // none.
    QString imageAttachmentId() const;
    QString trimmedText() const { return msg.value_or(QString()).trimmed(); }

    static inline const QString localIdPrefix = QStringLiteral("local-");
    static inline const QString fromUser = QStringLiteral("from_user");
    static inline const QString fromAdmin = QStringLiteral("from_admin");
    static inline const QString fromAi = QStringLiteral("from_ai");
    static inline const QString fromSystem = QStringLiteral("from_system");
};

// One answer of the support interface: the ticket's flags and its messages.
struct MessageClassModel
{
    std::optional<QString> status;
    std::optional<QString> message;
    // In the server's order; none when the answer had no "data".
    std::optional<QList<MessageItem>> data;
    bool escalate_suggested = false;
    bool escalated = false;
    bool awaiting_ai_reply = false;
    QString human_agent_suggestion_en = defaultSuggestion();

    // Throws JsonTypeError for a "status" or "message" that is not text, and
    // for a "data" that is not a list of objects.
    static MessageClassModel fromJson(const QVariantMap &json);
    QJsonObject toJson() const;

    // Whether a ticket object counts as handed to a person.
    static bool ticketEscalated(const QVariant &ticket);
    static QString defaultSuggestion() { return QStringLiteral("می‌خواهید با پشتیبان واقعی صحبت کنید؟"); }
};
