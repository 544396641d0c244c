/*
 * Keeps the conversation in a list and tells attached views about each change as it is made.
 * Writers usually find a row with indexOf() and pass it to the changing methods, which ignore a
 * row out of range, so the -1 of a vanished message does no harm. data() serves both whole fields
 * and single metadata blocks.
 */
#include "app/features/feature_ai_assistant/presentation/ai_message_list_model.h"

namespace {
QVariant metadataEntry(const AiMessage &message, const char *key)
{
    // Missing metadata and a missing key both give an invalid QVariant.
    return message.metadata ? message.metadata->value(QLatin1String(key)) : QVariant();
}
} // namespace

int AiMessageListModel::indexOf(const QString &id) const
{
    for (int row = 0; row < m_messages.size(); ++row) {
        if (m_messages.at(row).id == id)
            return row;
    }
    return -1;
}

void AiMessageListModel::append(AiMessage message)
{
    const int row = count();
    // Qt needs the range announced before the list changes, and closed after it.
    beginInsertRows(QModelIndex(), row, row);
    m_messages.append(std::move(message));
    endInsertRows();
    // Sent after the insert is closed, so listeners read the new count().
    Q_EMIT countChanged();
}

void AiMessageListModel::replace(int row, AiMessage message)
{
    if (row < 0 || row >= count())
        return;
    m_messages[row] = std::move(message);
    // Without a role list every role counts as changed, as the new message may differ in all of
    // them.
    Q_EMIT dataChanged(index(row), index(row));
}

void AiMessageListModel::appendContent(int row, const QString &text)
{
    if (row < 0 || row >= count())
        return;
    // "Hel" with "lo" added becomes "Hello". Naming ContentRole alone spares bindings on the other
    // roles a fresh read.
    m_messages[row] = m_messages.at(row).withContent(m_messages.at(row).content + text);
    Q_EMIT dataChanged(index(row), index(row), {ContentRole});
}

void AiMessageListModel::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_messages.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

void AiMessageListModel::setMessages(QList<AiMessage> messages) { resetRows(m_messages, std::move(messages)); }

QVariant AiMessageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const AiMessage &message = m_messages.at(index.row());
    switch (role) {
    case IdRole:
        return message.id;
    case ContentRole:
        return message.content;
    case IsUserRole:
        return message.isUser;
    case TimestampRole:
        return message.timestamp;
    case TypeRole:
        return aiMessageTypeName(message.type);
    case MetadataRole:
        return message.metadata.value_or(QVariantMap());
    case ImagesRole:
        return metadataEntry(message, "images");
    case MoviesRole:
        return metadataEntry(message, "movies");
    case DataRole:
        return metadataEntry(message, "data");
    case NextAnswerRole:
        return metadataEntry(message, "next_answer");
    case ActionRole:
        return metadataEntry(message, "action");
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> AiMessageListModel::roleNames() const
{
    return {
        {IdRole, "messageId"},
        {ContentRole, "content"},
        {IsUserRole, "isUser"},
        {TimestampRole, "timestamp"},
        {TypeRole, "type"},
        {MetadataRole, "metadata"},
        {ImagesRole, "images"},
        {MoviesRole, "movies"},
        {DataRole, "recommendations"},
        {NextAnswerRole, "nextAnswer"},
        {ActionRole, "action"},
    };
}
