/*
 * Presents watch-party events or rooms as a flat list for QML, one model instance per kind, chosen
 * by the constructor flag. Labels and actions are worked out on each read from the stored item, so
 * nothing derived is cached. setItems replaces the rows; the other two updates leave them in place
 * and announce a single changed role.
 */
#include "app/features/feature_watch_party/presentation/watch_party_event_list_model.h"

#include "app/core/media/poster_image_tier.h"
#include "app/features/feature_watch_party/presentation/watch_party_event_rules.h"

WatchPartyEventListModel::WatchPartyEventListModel(bool rooms, QObject *parent)
    : QAbstractListModel(parent), m_rooms(rooms)
{
}

int WatchPartyEventListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant WatchPartyEventListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const WatchPartyEventModel &item = m_items.at(index.row());
    switch (role) {
    case EventIdRole:
        return item.id;
    case TitleRole:
        return item.displayTitle();
    case DescriptionRole:
        return item.description.value_or(QString());
    case CoverUrlRole:
        // Relative paths go under the file host.
        return imageUrlOf(item.coverUrl());
    case IsRoomRole:
        return m_rooms;
    case ActivityRole:
        return item.activity;
    case ShowBadgeRole:
        // This role decides whether the badge is seen: the label below returns the live text even
        // for an event that is not live.
        return m_rooms || item.isLive;
    case BadgeLabelRole:
        return m_rooms ? roomStatusLabel(item.activity) : QStringLiteral("زنده");
    case CountdownRole:
        return eventStartsInLabel(item.timeUntilStart());
    case MemberLineRole:
        return eventMemberLine(item, m_rooms);
    case ActionRole:
        return int(eventCardAction(item, m_rooms));
    case ActionLabelRole:
        return eventCardActionLabel(item, m_rooms);
    case ReminderPendingRole:
        return m_pending.contains(item.id);
    case SectionRole:
        return item.isLive ? QStringLiteral("در حال پخش") : QStringLiteral("به‌زودی");
    default:
        return {};
    }
}

QHash<int, QByteArray> WatchPartyEventListModel::roleNames() const
{
    return {{EventIdRole, "eventId"},
            {TitleRole, "title"},
            {DescriptionRole, "description"},
            {CoverUrlRole, "coverUrl"},
            {IsRoomRole, "isRoom"},
            {ActivityRole, "activity"},
            {ShowBadgeRole, "showBadge"},
            {BadgeLabelRole, "badgeLabel"},
            {CountdownRole, "countdown"},
            {MemberLineRole, "memberLine"},
            {ActionRole, "action"},
            {ActionLabelRole, "actionLabel"},
            {ReminderPendingRole, "reminderPending"},
            {SectionRole, "section"}};
}

// Events are put live first, keeping their order within both groups: soon A, live B, soon C, live
// D becomes B, D, A, C. That keeps the rows of one section together, so its heading is not
// repeated. Rooms keep the order given.
void WatchPartyEventListModel::setItems(const QList<WatchPartyEventModel> &items)
{
    beginResetModel();
    m_items = items;
    if (!m_rooms)
        std::stable_partition(m_items.begin(), m_items.end(), [](const WatchPartyEventModel &e) { return e.isLive; });
    endResetModel();
}

// The set is held apart from the items, so it survives setItems, and ids without a row have no
// effect. An empty list is skipped because it has no first or last index to report.
void WatchPartyEventListModel::setPending(const QSet<QString> &pending)
{
    m_pending = pending;
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {ReminderPendingRole});
}

// Time passing changes no stored data, so views must be told to read the countdown again.
void WatchPartyEventListModel::refreshCountdowns()
{
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {CountdownRole});
}
