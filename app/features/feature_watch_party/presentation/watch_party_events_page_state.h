/*
 * Gives QML one object for the whole events page: state and texts as properties, a list model per
 * tab, and calls that name a card by tab and row. Properties share a change signal by group, and
 * texts such as summaryLine are worked out on reading. Code that changes the rooms or their filter
 * must therefore end in roomsChanged, which showRooms emits. The invokable calls mostly start the
 * underscore methods, which do the work.
 */
#pragma once

#include "toolkit/page_controller.h"
#include "app/core/models/watch_party_event_model.h"
#include "app/core/models/watch_party_model.h"
#include "app/features/feature_watch_party/presentation/watch_party_event_list_model.h"
#include "app/features/feature_watch_party/presentation/watch_party_event_rules.h"

#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

// The events page: the service's scheduled events and the public rooms, in
// two tabs. Joins, continues and creates go through the session controller
// and the entry sheet; the lists and reminders through the party service.
class WatchPartyEventsPageState : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(bool eventsLoading READ eventsLoading NOTIFY eventsChanged)
    Q_PROPERTY(QString eventsError READ eventsError NOTIFY eventsChanged)
    Q_PROPERTY(bool roomsLoading READ roomsLoading NOTIFY roomsChanged)
    Q_PROPERTY(int roomCount READ roomCount NOTIFY roomsChanged)
    Q_PROPERTY(QString activeInviteCode READ activeInviteCode NOTIFY activePartyChanged)
    Q_PROPERTY(bool hasActiveParty READ hasActiveParty NOTIFY activePartyChanged)
    Q_PROPERTY(int roomFilter READ roomFilterIndex NOTIFY roomsChanged)
    Q_PROPERTY(QStringList filterLabels READ filterLabels NOTIFY roomsChanged)
    Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY roomsChanged)
    Q_PROPERTY(QString endedLinkLabel READ endedLinkLabel NOTIFY roomsChanged)
    Q_PROPERTY(QStringList emptyFilterLines READ emptyFilterLines NOTIFY roomsChanged)
    Q_PROPERTY(WatchPartyEventListModel *events READ eventsModel CONSTANT)
    Q_PROPERTY(WatchPartyEventListModel *rooms READ roomsModel CONSTANT)

public:
    // Half a minute, in milliseconds. Countdown labels change by the minute at most, so a label
    // lags by about half a minute.
    static constexpr qint64 clockTickMs = 30000;
    // The wait before each silent reload of the rooms, and also the longest time a stale loop
    // sleeps before it notices and ends.
    static constexpr qint64 autoRefreshMs = 30000;

    explicit WatchPartyEventsPageState(QObject *parent = nullptr);
    ~WatchPartyEventsPageState() override;

    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);
    bool eventsLoading() const { return m_eventsLoading; }
    // Empty means that the last load did not fail or that a new one has begun.
    QString eventsError() const { return m_eventsError.value_or(QString()); }
    bool roomsLoading() const { return m_roomsLoading; }
    // Counts every room received, so it can be above zero while the chosen filter lists none.
    int roomCount() const { return int(m_rooms.size()); }
    bool hasActiveParty() const { return m_activeParty.has_value(); }
    QString activeInviteCode() const { return m_activeParty ? m_activeParty->inviteCode : QString(); }
    RoomFilter roomFilter() const { return m_roomFilter; }
    // The enumerator's number doubles as the chip's index, so RoomFilter, filterLabels and
    // selectFilter must keep the same order.
    int roomFilterIndex() const { return int(m_roomFilter); }
    QStringList filterLabels() const;
    QString summaryLine() const;
    QString endedLinkLabel() const;
    QStringList emptyFilterLines() const;
    // Points at a member of the page: valid only as long as the page lives, and not to be deleted
    // by the receiver.
    WatchPartyEventListModel *eventsModel() { return &m_eventsModel; }
    WatchPartyEventListModel *roomsModel() { return &m_roomsModel; }
    const QList<WatchPartyEventModel> &events() const { return m_events; }
    const QList<WatchPartyEventModel> &rooms() const { return m_rooms; }

    QCoro::Task<> _loadEvents();
    QCoro::Task<> _loadRooms(bool silent = false);
    QCoro::Task<> _loadActive();
    QCoro::Task<> _refreshCurrentTab();
    // Pull-to-refresh of a tab: its list, then the active party.
    QCoro::Task<> _pullToRefresh(int tab);
    void _onTabChanged();
    // Taken by value because the coroutine goes on after its caller has returned; a reference to
    // the caller's local item would dangle.
    QCoro::Task<> _joinRoom(WatchPartyEventModel item);
    QCoro::Task<> _toggleReminder(WatchPartyEventModel event);
    QCoro::Task<> _continueActive();
    void _openContentPage(const WatchPartyEventModel &item);
    void _createRoomFor(const WatchPartyEventModel &room);
    void _shareEvent(const WatchPartyEventModel &item);

    // The view's calls, by tab (0 events, 1 rooms) and row of that tab's list.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void pullToRefresh(int tab);
    Q_INVOKABLE void retryEvents();
    Q_INVOKABLE void selectFilter(int filter);
    Q_INVOKABLE void runMainAction(int tab, int row);
    Q_INVOKABLE void openContentPage(int tab, int row);
    Q_INVOKABLE void share(int tab, int row);
    Q_INVOKABLE void continueActive();
    Q_INVOKABLE void openJoinPage();
    Q_INVOKABLE void chooseTitle();

Q_SIGNALS:
    void currentTabChanged();
    void eventsChanged();
    void roomsChanged();
    void activePartyChanged();

private:
    // Gives a copy, or nothing when the row is outside the list now shown.
    std::optional<WatchPartyEventModel> itemAt(int tab, int row) const;
    // Must follow each change of m_rooms or m_roomFilter, or the model keeps showing the old
    // selection.
    void showRooms();
    QCoro::Task<> runClockTimer();
    // Ends once `generation` no longer equals m_autoRefreshGeneration.
    QCoro::Task<> runAutoRefresh(int generation);

    int m_currentTab = 0;
    QList<WatchPartyEventModel> m_events;
    // All rooms as received; m_roomsModel holds the filtered part.
    QList<WatchPartyEventModel> m_rooms;
    // Both flags start as true, so the page opens as loading and not as an empty list.
    bool m_eventsLoading = true;
    bool m_roomsLoading = true;
    std::optional<QString> m_eventsError;
    std::optional<WatchPartyModel> m_activeParty;
    // Stands only until the first rooms answer, when pickRoomFilter replaces it.
    RoomFilter m_roomFilter = RoomFilter::live;
    bool m_filterChosen = false;
    // Ids of events whose reminder request is running; the events model gets a copy after each
    // change.
    QSet<QString> m_remindersPending;
    // Bumped to stop the running rooms auto-refresh.
    int m_autoRefreshGeneration = 0;
    WatchPartyEventListModel m_eventsModel{false};
    WatchPartyEventListModel m_roomsModel{true};
};
