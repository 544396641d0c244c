#pragma once

#include "app/core/models/watch_party_event_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

// The cards of the events page: scheduled events (live first, each section
// in the order received) or public rooms.
class WatchPartyEventListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        EventIdRole = Qt::UserRole + 1,
        TitleRole,
        DescriptionRole,
        CoverUrlRole,
        IsRoomRole,
        ActivityRole,
        // The badge ("زنده", or the room's status) shows; else the countdown.
        ShowBadgeRole,
        BadgeLabelRole,
        CountdownRole,
        MemberLineRole,
        // EventCardAction as a number; ActionLabelRole its label.
        ActionRole,
        ActionLabelRole,
        ReminderPendingRole,
        SectionRole,
    };
    Q_ENUM(Role)

    explicit WatchPartyEventListModel(bool rooms, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setItems(const QList<WatchPartyEventModel> &items);
    const QList<WatchPartyEventModel> &items() const { return m_items; }
    void setPending(const QSet<QString> &pending);
    // The countdowns move with the clock.
    void refreshCountdowns();

private:
    bool m_rooms;
    QList<WatchPartyEventModel> m_items;
    QSet<QString> m_pending;
};
