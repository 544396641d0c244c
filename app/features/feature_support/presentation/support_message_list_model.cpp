/*
 * Presents the conversation as rows, with an optional typing row in front. Callers speak in
 * message indexes, and rowOf() shifts them by one while the typing row shows; data() shifts back.
 * Each change is announced to the view with the matching begin and end calls around it, and
 * messages whose index moved are then reported as changed.
 */
#include "app/features/feature_support/presentation/support_message_list_model.h"

SupportMessageListModel::SupportMessageListModel(QObject *parent) : QAbstractListModel(parent) {}

int SupportMessageListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: messages have no child rows.
    if (parent.isValid())
        return 0;
    return int(m_items.size()) + (m_typing ? 1 : 0);
}

QVariant SupportMessageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    // The typing row has only a kind and a key; the other roles are empty, so delegates must cope
    // with missing values.
    if (m_typing && index.row() == 0) {
        if (role == KindRole)
            return QStringLiteral("typing");
        if (role == KeyRole)
            return QStringLiteral("typing");
        return QVariant();
    }
    // With the typing row shown, row 3 is message 2.
    const int at = index.row() - (m_typing ? 1 : 0);
    const MessageItem &item = m_items.at(at);
    switch (role) {
    case KindRole:
        return QStringLiteral("message");
    case KeyRole:
        // A message without an id gets a key from its index, such as "local-2", so its key changes
        // when the index does.
        return item.id && !item.id->isEmpty() ? *item.id : MessageItem::localIdPrefix + QString::number(at);
    case IdRole:
        return item.id.value_or(QString());
    case TextRole:
        return item.trimmedText();
    case FromRole:
        return item.from.value_or(QString());
    case TimeRole:
        return item.time.value_or(QString());
    case LocalStatusRole:
        if (!item.localStatus)
            return QString();
        return *item.localStatus == SupportLocalSendStatus::sending ? QStringLiteral("sending") : QStringLiteral("failed");
    case LocalImagePathRole:
        return item.localImagePath.value_or(QString());
    case AttachmentIdRole:
        return item.imageAttachmentId();
    case AnimateRole:
        // Without a predicate nothing is animated.
        return m_animate ? m_animate(item) : false;
    case IndexRole:
        return at;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> SupportMessageListModel::roleNames() const
{
    return {
        {KindRole, "kind"},
        {KeyRole, "key"},
        {IdRole, "messageId"},
        {TextRole, "text"},
        {FromRole, "from"},
        {TimeRole, "time"},
        {LocalStatusRole, "localStatus"},
        {LocalImagePathRole, "localImagePath"},
        {AttachmentIdRole, "attachmentId"},
        {AnimateRole, "animate"},
        {IndexRole, "messageIndex"},
    };
}

void SupportMessageListModel::insertAt(int at, const MessageItem &item)
{
    // An index out of range is moved to the nearest end. The row is computed after this, so with
    // the typing row shown, inserting at 0 announces row 1.
    at = qBound(0, at, int(m_items.size()));
    beginInsertRows(QModelIndex(), rowOf(at), rowOf(at));
    m_items.insert(at, item);
    endInsertRows();
    // Keys of messages without an id follow their index.
    if (at + 1 < m_items.size())
        Q_EMIT dataChanged(index(rowOf(at + 1)), index(rowOf(int(m_items.size()) - 1)), {KeyRole, IndexRole});
}

void SupportMessageListModel::replaceAll(const QList<MessageItem> &items)
{
    beginResetModel();
    m_items = items;
    endResetModel();
}

void SupportMessageListModel::appendOlder(const QList<MessageItem> &items)
{
    if (items.isEmpty())
        return;
    // Older messages go after the last row, so no existing index or key moves. With 20 messages,
    // the typing row and 10 new ones, rows 21 to 30 are announced.
    const int first = rowOf(int(m_items.size()));
    beginInsertRows(QModelIndex(), first, first + int(items.size()) - 1);
    m_items.append(items);
    endInsertRows();
}

void SupportMessageListModel::replaceAt(int at, const MessageItem &item)
{
    if (at < 0 || at >= m_items.size())
        return;
    m_items[at] = item;
    Q_EMIT dataChanged(index(rowOf(at)), index(rowOf(at)));
}

void SupportMessageListModel::removeAt(int at)
{
    if (at < 0 || at >= m_items.size())
        return;
    beginRemoveRows(QModelIndex(), rowOf(at), rowOf(at));
    m_items.removeAt(at);
    endRemoveRows();
    // The messages behind the gap moved up by one, so their index, and the keys built from it, are
    // refreshed.
    if (at < m_items.size())
        Q_EMIT dataChanged(index(rowOf(at)), index(rowOf(int(m_items.size()) - 1)), {KeyRole, IndexRole});
}

void SupportMessageListModel::setTypingRow(bool shown)
{
    if (shown == m_typing)
        return;
    if (shown) {
        beginInsertRows(QModelIndex(), 0, 0);
        // The flag changes between the begin and end calls because rowCount() depends on it.
        // Message indexes and keys do not count the typing row, so no further update is needed.
        m_typing = true;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), 0, 0);
        m_typing = false;
        endRemoveRows();
    }
}

void SupportMessageListModel::refreshAnimateFlags()
{
    // Skipped for an empty list, which has no first or last message row to name.
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(rowOf(0)), index(rowOf(int(m_items.size()) - 1)), {AnimateRole});
}

int SupportMessageListModel::indexOfId(const QString &id) const
{
    // An empty id finds nothing, even if a message carries an empty one. A message with no id does
    // not match either.
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return i;
    }
    return -1;
}
