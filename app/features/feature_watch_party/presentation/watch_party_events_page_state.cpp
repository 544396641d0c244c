/*
 * Runs the two tabs of the events page. Coroutines fetch the events, the rooms and the active
 * party, store them in members, fill the two list models and then signal the view. They run
 * detached and can outlast the page, so those that use the page after a wait hold a QPointer and
 * check it first. The view names a card by tab and row; itemAt turns that into a copy of the item,
 * and eventCardAction picks what its button does. Two timer loops move the countdowns and reload
 * the rooms.
 */
#include "app/features/feature_watch_party/presentation/watch_party_events_page_state.h"

#include "platform/clock.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"
#include "app/core/api/v2_watch_party_service.h"
#include "app/core/utils/constants.h"
#include "app/core/services/seams_messages.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/presentation/watch_party_entry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {
const QString kEventsPageTitle = QStringLiteral("تماشای گروهی");
const QString kEventsFailedText = QStringLiteral("دریافت رویدادها ناموفق بود. دوباره تلاش کنید.");

void showPageMessage(const QString &title, const QString &text)
{
    // When no UserMessages is found the message is dropped and the caller goes on.
    if (UserMessages *messages = findSeam<UserMessages>())
        messages->showMessage(title, text);
}

V2WatchPartyService &eventsService() { return locator().get<V2WatchPartyService>(); }

// Every filter, in the order of the chips.
const QList<RoomFilter> kFilters{RoomFilter::live, RoomFilter::inactive, RoomFilter::all, RoomFilter::ended};
} // namespace

WatchPartyEventsPageState::WatchPartyEventsPageState(QObject *parent) : PageController(parent)
{
    // A QCoro task starts running when it is called, so these loads do not wait for one another.
    // The rooms auto-refresh is not started here; it begins when tab 1 is chosen.
    startDetached(_loadEvents(), QStringLiteral("[WatchParty] events"));
    startDetached(_loadRooms(false), QStringLiteral("[WatchParty] rooms"));
    startDetached(_loadActive(), QStringLiteral("[WatchParty] active party"));
    startDetached(runClockTimer(), QStringLiteral("[WatchParty] events clock"));
}

WatchPartyEventsPageState::~WatchPartyEventsPageState() = default;

void WatchPartyEventsPageState::setCurrentTab(int tab)
{
    // Choosing the tab already shown must do nothing, since _onTabChanged would restart the
    // auto-refresh and its wait.
    if (tab == m_currentTab || tab < 0 || tab > 1)
        return;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
    _onTabChanged();
}

QStringList WatchPartyEventsPageState::filterLabels() const
{
    // Counted over all rooms received, not over the listed ones, so the chips keep their numbers
    // whichever filter is on.
    const RoomCounts counts = countRooms(m_rooms);
    QStringList labels;
    for (RoomFilter filter : kFilters)
        labels << roomFilterChipLabel(filter, counts);
    return labels;
}

QString WatchPartyEventsPageState::summaryLine() const { return roomsSummaryLine(countRooms(m_rooms)); }

QString WatchPartyEventsPageState::endedLinkLabel() const
{
    const int ended = countRooms(m_rooms).ended;
    // An empty text means no link: it is offered only under the live filter and only when there
    // are ended rooms.
    return m_roomFilter == RoomFilter::live && ended > 0 ? endedRoomsLinkLabel(ended) : QString();
}

QStringList WatchPartyEventsPageState::emptyFilterLines() const { return emptyRoomFilterLines(m_roomFilter); }

void WatchPartyEventsPageState::showRooms()
{
    // The model gets only the rooms the filter lists, so its rows are not indexes into m_rooms.
    QList<WatchPartyEventModel> listed;
    for (const WatchPartyEventModel &room : std::as_const(m_rooms)) {
        if (roomFilterLists(m_roomFilter, room.activity))
            listed << room;
    }
    m_roomsModel.setItems(listed);
    // Emitted after the model is filled, so a view that reacts to it finds the new rows.
    Q_EMIT roomsChanged();
}

// --- Loading ------------------------------------------------------------------

QCoro::Task<> WatchPartyEventsPageState::_loadEvents()
{
    m_eventsLoading = true;
    // A retry clears the old error at once, before its own outcome is known.
    m_eventsError.reset();
    Q_EMIT eventsChanged();
    // The page may be destroyed while the request runs. The pointer is then null, and the
    // coroutine must end without touching a member.
    QPointer<WatchPartyEventsPageState> shown(this);
    try {
        QList<WatchPartyEventModel> answer = co_await eventsService().fetchEvents();
        if (!shown)
            co_return;
        m_events = std::move(answer);
        m_eventsModel.setItems(m_events);
    } catch (...) {
        // A failure can also arrive after the page is gone, so this path needs the same check. If
        // the page lives, the earlier events stay in place beside the error.
        if (!shown)
            co_return;
        m_eventsError = kEventsFailedText;
    }
    m_eventsLoading = false;
    Q_EMIT eventsChanged();
}

QCoro::Task<> WatchPartyEventsPageState::_loadRooms(bool silent)
{
    // A silent reload leaves the loading flag alone, so the timed refresh does not put the page
    // back into its loading state.
    if (!silent) {
        m_roomsLoading = true;
        Q_EMIT roomsChanged();
    }
    QPointer<WatchPartyEventsPageState> shown(this);
    try {
        QList<WatchPartyEventModel> answer = co_await eventsService().browseRooms();
        if (!shown)
            co_return;
        m_rooms = std::move(answer);
        // Only the first successful answer picks the filter, even if it holds no rooms; later
        // reloads keep the filter in use.
        if (!m_filterChosen) {
            m_filterChosen = true;
            m_roomFilter = pickRoomFilter(m_rooms);
        }
    } catch (...) {
        if (!shown)
            co_return;
    }
    // Reached after a failure as well: the rooms received before stay, and they are listed again
    // without an error text.
    m_roomsLoading = false;
    showRooms();
}

QCoro::Task<> WatchPartyEventsPageState::_loadActive()
{
    QPointer<WatchPartyEventsPageState> shown(this);
    try {
        std::optional<WatchPartyModel> active = co_await eventsService().fetchActive();
        if (!shown)
            co_return;
        // An answer without a party clears the stored one, so hasActiveParty turns false.
        m_activeParty = std::move(active);
        Q_EMIT activePartyChanged();
    } catch (...) {
        // The continue button keeps what it had.
    }
}

QCoro::Task<> WatchPartyEventsPageState::_refreshCurrentTab()
{
    // Both tasks are already running before the first co_await, so the list and the active party
    // load side by side. No member is read after the waits, which is why there is no QPointer
    // here.
    QCoro::Task<> list = m_currentTab == 1 ? _loadRooms(false) : _loadEvents();
    QCoro::Task<> active = _loadActive();
    co_await std::move(list);
    co_await std::move(active);
}

QCoro::Task<> WatchPartyEventsPageState::_pullToRefresh(int tab)
{
    QPointer<WatchPartyEventsPageState> shown(this);
    if (tab == 1)
        co_await _loadRooms(false);
    else
        co_await _loadEvents();
    // Calling _loadActive on a destroyed page would be invalid, so the pointer is checked between
    // the two loads.
    if (shown)
        co_await _loadActive();
}

// --- Timers -------------------------------------------------------------------

void WatchPartyEventsPageState::_onTabChanged()
{
    // Each tab change makes the running loop stale. Opening the rooms gives 1, leaving gives 2 and
    // coming back gives 3; the loop started with 1 ends at its next wake, so quick switching does
    // not leave two loops reloading.
    ++m_autoRefreshGeneration;
    if (m_currentTab == 1)
        startDetached(runAutoRefresh(m_autoRefreshGeneration), QStringLiteral("[WatchParty] rooms refresh"));
}

QCoro::Task<> WatchPartyEventsPageState::runAutoRefresh(int generation)
{
    QPointer<WatchPartyEventsPageState> shown(this);
    while (true) {
        // The wait comes first: opening the tab does not reload the rooms, the first silent reload
        // follows one interval later.
        co_await Clock::instance().delay(autoRefreshMs);
        if (!shown || generation != m_autoRefreshGeneration)
            co_return;
        // A load that shows the loading state is still running, so this round is skipped. The
        // reload is detached to keep the interval independent of how long the answer takes.
        if (!m_roomsLoading)
            startDetached(_loadRooms(true), QStringLiteral("[WatchParty] rooms refresh"));
    }
}

QCoro::Task<> WatchPartyEventsPageState::runClockTimer()
{
    QPointer<WatchPartyEventsPageState> shown(this);
    while (true) {
        // Unlike the rooms refresh this loop runs on either tab, and ends at the first wake after
        // the page is gone.
        co_await Clock::instance().delay(clockTickMs);
        if (!shown)
            co_return;
        m_eventsModel.refreshCountdowns();
        m_roomsModel.refreshCountdowns();
    }
}

// --- Actions ------------------------------------------------------------------

QCoro::Task<> WatchPartyEventsPageState::_joinRoom(WatchPartyEventModel item)
{
    // runMainAction sends only joinable items here; the check serves direct callers of this
    // method.
    if (!item.isJoinable()) {
        showPageMessage(kEventsPageTitle, QStringLiteral("این اتاق دیگر قابل پیوستن نیست."));
        co_return;
    }
    QPointer<WatchPartyEventsPageState> shown(this);
    const std::optional<WatchPartyModel> party = co_await ensureWatchPartyController()->joinPartyById(item.id);
    // Without a party the join failed, and without the page nobody waits for the lobby; either way
    // it stays closed.
    if (party && shown)
        openWatchPartyLobby(party);
}

QCoro::Task<> WatchPartyEventsPageState::_toggleReminder(WatchPartyEventModel event)
{
    const QString id = event.id;
    // One request per event at a time: a second tap while the first is running is ignored, so set
    // and cancel cannot overlap.
    if (m_remindersPending.contains(id))
        co_return;
    m_remindersPending.insert(id);
    m_eventsModel.setPending(m_remindersPending);
    // The state before the request decides both which call is made and the value written
    // afterwards: false calls setEventReminder and ends as true.
    const bool wasSet = event.reminderSet;
    QPointer<WatchPartyEventsPageState> shown(this);
    bool done = false;
    try {
        if (wasSet)
            co_await eventsService().cancelEventReminder(id);
        else
            co_await eventsService().setEventReminder(id);
        done = true;
    } catch (...) {
    }
    if (!shown)
        co_return;
    if (done) {
        // The list may have been reloaded during the request, so the event is looked up again by
        // id and not by its old row.
        for (WatchPartyEventModel &item : m_events) {
            if (item.id == id)
                item = item.withReminderSet(!wasSet);
        }
        m_eventsModel.setItems(m_events);
    } else {
        showPageMessage(QStringLiteral("یادآوری"), QStringLiteral("ثبت یادآوری انجام نشد. دوباره تلاش کنید."));
    }
    // Done after success and failure alike; otherwise the event would stay pending and ignore
    // further taps.
    m_remindersPending.remove(id);
    m_eventsModel.setPending(m_remindersPending);
}

QCoro::Task<> WatchPartyEventsPageState::_continueActive()
{
    if (!m_activeParty)
        co_return;
    // The session must hold the party before the lobby opens, because the lobby is opened without
    // one.
    ensureWatchPartyController()->adoptParty(*m_activeParty);
    openWatchPartyLobby(std::nullopt);
}

void WatchPartyEventsPageState::_openContentPage(const WatchPartyEventModel &item)
{
    const std::optional<QString> slug = item.contentSlug();
    if (!slug) {
        showPageMessage(kEventsPageTitle, QStringLiteral("صفحه این محتوا در دسترس نیست."));
        return;
    }
    Constants::openDetailPage(item.coverUrl().value_or(QString()), *slug, item.contentType);
}

void WatchPartyEventsPageState::_createRoomFor(const WatchPartyEventModel &room)
{
    // Passes on the content and title of the room, not its id.
    startDetached(showWatchPartyEntrySheet(room.contentId, room.contentType, room.displayTitle(), true),
                  QStringLiteral("[WatchParty] entry sheet"));
}

void WatchPartyEventsPageState::_shareEvent(const WatchPartyEventModel &item)
{
    // The desktop has no share sheet: the text goes to the clipboard.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->setText(eventShareText(item, eventShareLink(partyLinkOrigin(), item.id)));
    showPageMessage(QStringLiteral("کپی شد"), QStringLiteral("لینک دعوت در کلیپ‌بورد ذخیره شد"));
}

// --- The view's calls -----------------------------------------------------------

std::optional<WatchPartyEventModel> WatchPartyEventsPageState::itemAt(int tab, int row) const
{
    // Rows refer to the models, not to the full lists. With rooms live, ended, live under the live
    // filter, row 1 is the third room.
    const QList<WatchPartyEventModel> &items = tab == 1 ? m_roomsModel.items() : m_eventsModel.items();
    if (row < 0 || row >= items.size())
        return std::nullopt;
    return items.at(row);
}

void WatchPartyEventsPageState::refresh()
{
    startDetached(_refreshCurrentTab(), QStringLiteral("[WatchParty] refresh"));
}

void WatchPartyEventsPageState::pullToRefresh(int tab)
{
    startDetached(_pullToRefresh(tab), QStringLiteral("[WatchParty] pull to refresh"));
}

void WatchPartyEventsPageState::retryEvents() { startDetached(_loadEvents(), QStringLiteral("[WatchParty] events")); }

void WatchPartyEventsPageState::selectFilter(int filter)
{
    if (filter < 0 || filter >= kFilters.size())
        return;
    // The chip's position picks the filter, so 3 means ended. Relisting works on the rooms in
    // memory and sends no request.
    m_roomFilter = kFilters.at(filter);
    showRooms();
}

void WatchPartyEventsPageState::runMainAction(int tab, int row)
{
    const std::optional<WatchPartyEventModel> item = itemAt(tab, row);
    if (!item)
        return;
    // The tab tells rooms from events, which matters because the same activity leads to different
    // actions for the two.
    switch (eventCardAction(*item, tab == 1)) {
    case EventCardAction::join:
        startDetached(_joinRoom(*item), QStringLiteral("[WatchParty] join room"));
        break;
    case EventCardAction::createRoom:
        _createRoomFor(*item);
        break;
    case EventCardAction::reminder:
        startDetached(_toggleReminder(*item), QStringLiteral("[WatchParty] reminder"));
        break;
    case EventCardAction::none:
        break;
    }
}

void WatchPartyEventsPageState::openContentPage(int tab, int row)
{
    if (const std::optional<WatchPartyEventModel> item = itemAt(tab, row))
        _openContentPage(*item);
}

void WatchPartyEventsPageState::share(int tab, int row)
{
    if (const std::optional<WatchPartyEventModel> item = itemAt(tab, row))
        _shareEvent(*item);
}

void WatchPartyEventsPageState::continueActive()
{
    startDetached(_continueActive(), QStringLiteral("[WatchParty] continue"));
}

void WatchPartyEventsPageState::openJoinPage() { openWatchPartyJoinPage(); }

void WatchPartyEventsPageState::chooseTitle() { openHomeToChooseTitle(); }
