#pragma once

#include "app/features/feature_support/data/models/support_message.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

#include <functional>

// The conversation as the list view reads it: row 0 the newest. While the
// typing indicator shows it is row 0 and the messages follow it.
class SupportMessageListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "typing" or "message"
        KeyRole,
        IdRole,
        TextRole,
        FromRole,
        TimeRole,
        LocalStatusRole, // "sending", "failed" or ""
        LocalImagePathRole,
        AttachmentIdRole,
        AnimateRole,
        IndexRole, // the message's index in the conversation
    };
    Q_ENUM(Role)

    using AnimatePredicate = std::function<bool(const MessageItem &)>;

    explicit SupportMessageListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<MessageItem> &items() const { return m_items; }
    void setAnimatePredicate(AnimatePredicate predicate) { m_animate = std::move(predicate); }

    // Every change below keeps the rows of the messages that stay.
    void insertNewest(const MessageItem &item) { insertAt(0, item); }
    void insertAt(int index, const MessageItem &item);
    void replaceAll(const QList<MessageItem> &items);
    void appendOlder(const QList<MessageItem> &items);
    void replaceAt(int index, const MessageItem &item);
    void removeAt(int index);
    void setTypingRow(bool shown);
    bool hasTypingRow() const { return m_typing; }
    // The animate flags were recomputed.
    void refreshAnimateFlags();

    int indexOfId(const QString &id) const;

private:
    int rowOf(int index) const { return index + (m_typing ? 1 : 0); }

    QList<MessageItem> m_items;
    bool m_typing = false;
    AnimatePredicate m_animate;
};
