/*
 * Turns the support interface's JSON into messages and answers, and writes them back as JSON.
 * Reading is lenient for a single message, where alternative keys are tried and values are taken
 * as text, but strict for the answer around it, whose wrong types throw. The small predicates on a
 * message work from its id prefix, sender and metadata, and the list model and the repository
 * build on these types.
 */
#include "app/features/feature_support/data/models/support_message.h"

#include "app/core/utils/record_json.h"

#include <QJsonArray>

namespace {
const QString kClassRecord = QStringLiteral("MessageClassModel");

QString senderOfType(const QString &type)
{
    if (type == QLatin1String("user"))
        return MessageItem::fromUser;
    if (type == QLatin1String("agent"))
        return MessageItem::fromAdmin;
    if (type == QLatin1String("ai"))
        return MessageItem::fromAi;
    if (type == QLatin1String("system"))
        return MessageItem::fromSystem;
    // An unknown type passes through unchanged, so "bot" stays "bot" and matches none of the from_
    // constants.
    return type;
}

// The text form of the first of two keys whose value is present.
std::optional<QString> firstPresentText(const QVariantMap &json, const QString &key, const QString &otherKey)
{
    // Presence decides, not content: a present first key wins even if its text is empty, and the
    // second key is then not looked at.
    if (RecordJson::isPresent(json, key))
        return RecordJson::textFormAt(json, key);
    return RecordJson::textFormAt(json, otherKey);
}
} // namespace

MessageItem MessageItem::fromJson(const QVariantMap &json)
{
    MessageItem item;
    item.id = RecordJson::textFormAt(json, QStringLiteral("id"));
    item.user_token = RecordJson::textFormAt(json, QStringLiteral("user_token"));
    item.msg = firstPresentText(json, QStringLiteral("msg"), QStringLiteral("body"));
    item.from = RecordJson::textFormAt(json, QStringLiteral("from"));
    // "sender_type" counts only when "from" gave nothing. For example {"sender_type": "agent",
    // "body": "Hi"} yields from "from_admin" and msg "Hi".
    if (!item.from) {
        if (const std::optional<QString> type = RecordJson::textFormAt(json, QStringLiteral("sender_type")))
            item.from = senderOfType(*type);
    }
    item.time = firstPresentText(json, QStringLiteral("time"), QStringLiteral("created_at"));
    const QVariant metadata = json.value(QStringLiteral("metadata"));
    // Metadata of another kind than an object is dropped without an error, which leaves the field
    // unset.
    if (RecordJson::kindOf(metadata) == RecordJson::Kind::Map)
        item.metadata = metadata.toMap();
    return item;
}

QJsonObject MessageItem::toJson() const
{
    QJsonObject json{
        {QStringLiteral("id"), RecordJson::jsonText(id)},
        {QStringLiteral("user_token"), RecordJson::jsonText(user_token)},
        {QStringLiteral("msg"), RecordJson::jsonText(msg)},
        {QStringLiteral("from"), RecordJson::jsonText(from)},
        {QStringLiteral("time"), RecordJson::jsonText(time)},
    };
    // The key is written only when there is metadata, so a message without it has no "metadata"
    // entry at all.
    if (metadata)
        json.insert(QStringLiteral("metadata"), QJsonObject::fromVariantMap(*metadata));
    return json;
}

MessageItem MessageItem::withLocalStatus(SupportLocalSendStatus status) const
{
    // Works on a copy; the message it is called on keeps its status, so the result has to be
    // stored by the caller.
    MessageItem copy = *this;
    copy.localStatus = status;
    return copy;
}

bool MessageItem::isLocal() const { return id && id->startsWith(localIdPrefix); }

// Holds for a failed message as well as for one still being sent, because any local status is
// enough.
bool MessageItem::isPendingLocal() const { return isLocal() && localStatus.has_value(); }

bool MessageItem::isAnimatable() const
{
    // An unset sender differs from both constants, so a message without "from" can be animated if
    // it has text and no local id.
    return from != fromUser && from != fromSystem && !isLocal() && !trimmedText().isEmpty();
}

QString MessageItem::imageAttachmentId() const
{
    // The kind must be exactly "image"; attachments of other kinds give an empty id even when they
    // carry one.
    if (!metadata || metadata->value(QStringLiteral("kind")).toString() != QLatin1String("image"))
        return QString();
    return RecordJson::textFormAt(*metadata, QStringLiteral("attachment_id")).value_or(QString());
}

bool MessageClassModel::ticketEscalated(const QVariant &ticket)
{
    // A missing or null ticket ends here as not escalated. Past this point either the flag or the
    // status is enough: {"status": "open"} counts without any flag.
    if (RecordJson::kindOf(ticket) != RecordJson::Kind::Map)
        return false;
    const QVariantMap map = ticket.toMap();
    const QString status = map.value(QStringLiteral("status")).toString();
    return RecordJson::flag(map, QStringLiteral("escalated")) || status == QLatin1String("escalated")
           || status == QLatin1String("open");
}

MessageClassModel MessageClassModel::fromJson(const QVariantMap &json)
{
    MessageClassModel model;
    model.status = RecordJson::optText(json, QStringLiteral("status"), kClassRecord);
    model.message = RecordJson::optText(json, QStringLiteral("message"), kClassRecord);
    // An absent list leaves data unset, while an empty list gives an empty one, so callers can
    // tell the two apart.
    if (const std::optional<QVariantList> list = RecordJson::optList(json, QStringLiteral("data"), kClassRecord)) {
        QList<MessageItem> items;
        items.reserve(list->size());
        // One element that is not an object throws and fails the whole answer; no partial list is
        // returned.
        for (const QVariant &element : *list)
            items.append(MessageItem::fromJson(RecordJson::requireMapElement(element, QStringLiteral("data"), kClassRecord)));
        model.data = items;
    }
    model.escalate_suggested = RecordJson::flag(json, QStringLiteral("escalate_suggested"));
    model.escalated = ticketEscalated(json.value(QStringLiteral("ticket")));
    model.awaiting_ai_reply = RecordJson::flag(json, QStringLiteral("awaiting_ai_reply"));
    model.human_agent_suggestion_en =
        RecordJson::textFormAt(json, QStringLiteral("human_agent_suggestion_en"), defaultSuggestion());
    return model;
}

QJsonObject MessageClassModel::toJson() const
{
    QJsonObject json{
        {QStringLiteral("status"), RecordJson::jsonText(status)},
        {QStringLiteral("message"), RecordJson::jsonText(message)},
        {QStringLiteral("escalate_suggested"), escalate_suggested},
        {QStringLiteral("escalated"), escalated},
        {QStringLiteral("human_agent_suggestion_en"), human_agent_suggestion_en},
    };
    // Mirrors the reading side: no list writes no "data" key, an empty list writes an empty array.
    if (data) {
        QJsonArray list;
        for (const MessageItem &item : *data)
            list.append(item.toJson());
        json.insert(QStringLiteral("data"), list);
    }
    return json;
}
