/*
 * Turns the watch party held by the session controller into what the lobby shows: text, member
 * chips, chat bubbles, panel rows and the state of the bottom bar. State comes in through the
 * controller's change signals, which make the page refill its list models and announce its
 * properties; user actions go back out as detached tasks on the same controller. The room itself
 * is not stored here but read through party() at each use. Panels work in two steps: a long-press
 * notes the target and fills the rows, then the dialog's answer is run against that noted target.
 */
#include "app/features/feature_watch_party/presentation/watch_party_lobby_page.h"

#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/services/seams_home.h"
#include "app/core/services/seams_messages.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/presentation/watch_party_overlay_rules.h"
#include "app/features/feature_watch_party/reactions/watch_party_reaction_views.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
QString ownProfileId() { return V2Services::storedProfileId(); }

// The initial drawn on a member chip. Blank names give "?", which also keeps at(0) from being read
// on an empty string. "Ali" gives one code unit, while a name starting with an emoji outside the
// basic plane gives two, since half a surrogate pair can't be drawn.
QString firstCharacterOf(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // A character outside the basic plane is two code units.
    return trimmed.left(trimmed.at(0).isHighSurrogate() ? 2 : 1);
}

// The home sees the party's end, or the membership it keeps.
void refreshHomeAfterLobby()
{
    // Each seam is looked up and tested on its own, so a missing one doesn't keep the other from
    // refreshing.
    if (auto *home = findSeam<HomeDataRefresh>())
        startDetached(home->reloadHomeData(), QStringLiteral("[WatchParty] home refresh"));
    if (auto *banner = findSeam<WatchPartyBannerReload>())
        banner->refreshActive();
}
} // namespace

// An empty own id refuses outright: otherwise the last test would hold for the viewer's own chip
// as well, because any stored id differs from an empty one. The own-id test is separate from the
// role test, so the viewer is excluded even if their entry doesn't carry the host role.
bool memberChipOffersKick(bool partyLoaded, const QString &ownProfileId, bool isHost,
                          const WatchPartyMemberModel &member)
{
    return partyLoaded && !ownProfileId.isEmpty() && isHost && member.role != QLatin1String("host")
           && member.profileId != ownProfileId;
}

// The action strings are the keys that runPanelAction() compares against, so a renamed action must
// change in both places. The name goes only into the label; the target is taken from the id noted
// when the panel opened.
QList<LobbyPanelRow> kickMemberRows(const QString &name)
{
    return {{QStringLiteral("kick"), QStringLiteral("اخراج ") + name, QStringLiteral("red")},
            {QStringLiteral("kickAndBan"), QStringLiteral("اخراج و مسدودسازی ") + name, QStringLiteral("red")}};
}

// Reporting comes first and is offered to everyone; a host gets the two kick rows after it, three
// rows in all.
QList<LobbyPanelRow> messageActionRows(bool isHost, const QString &name)
{
    QList<LobbyPanelRow> rows{{QStringLiteral("report"), QStringLiteral("گزارش پیام"), QStringLiteral("orange")}};
    if (isHost)
        rows += kickMemberRows(name);
    return rows;
}

QString slowModeNote(const std::optional<WatchPartyModel> &party)
{
    // Any visibility other than "private" can carry the note. A limit of 30 gives a note naming 30
    // seconds; 0 or a negative value means no limit and gives an empty string.
    if (!party || party->visibility == QLatin1String("private") || party->chatSlowModeSec <= 0)
        return {};
    return QStringLiteral("حالت آهسته: هر ") + QString::number(party->chatSlowModeSec) + QStringLiteral(" ثانیه یک پیام");
}

// Only the id, the status and the in-progress flag take part, for example "p7|s|false" for room p7
// with status s. Playing, pausing or a moved position leave the key alone, so they don't set off a
// new preparation.
QString lobbyInlineKey(const WatchPartyModel &party)
{
    return party.id + QLatin1Char('|') + party.status + QLatin1Char('|')
           + (party.isInProgress() ? QStringLiteral("true") : QStringLiteral("false"));
}

QString lobbyStatusTone(const WatchPartyModel &party)
{
    // Progress is tested first, so the playing flag of a room that isn't in progress has no effect
    // on the tone.
    if (!party.isInProgress())
        return QStringLiteral("amber");
    return party.sync.isPlaying ? QStringLiteral("green") : QStringLiteral("orange");
}

// With an extent of 1000 and a threshold of 80, offset 930 leaves 70 and sticks, while offset 900
// leaves 100 and doesn't. A list too short to scroll has extent and offset 0 and sticks for any
// threshold that isn't negative.
bool sticksToEnd(qreal maxExtent, qreal offset, qreal threshold) { return maxExtent - offset <= threshold; }

// --- Members -----------------------------------------------------------------

int WatchPartyMemberListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_members.size());
}

QVariant WatchPartyMemberListModel::data(const QModelIndex &index, int role) const
{
    // A valid index has a row of at least 0, so only the upper bound is left to check. It matters
    // when a view asks with an index from before the list shrank.
    if (!index.isValid() || index.row() >= m_members.size())
        return {};
    const WatchPartyMemberModel &member = m_members[index.row()];
    // Without a stored profile nobody is marked as the viewer, even a member whose own id is
    // empty.
    const bool isMe = !m_ownProfileId.isEmpty() && member.profileId == m_ownProfileId;
    const bool isHost = member.role == QLatin1String("host");
    switch (role) {
    case ProfileIdRole: return member.profileId;
    case InitialRole: return firstCharacterOf(member.name);
    case NameRole: return member.name;
    case IsOnlineRole: return member.isOnline;
    case IsHostRole: return isHost;
    case IsBufferingRole: return member.isBuffering;
    case IsMeRole: return isMe;
    case TooltipRole:
        return member.name + (isMe ? QStringLiteral(" (شما)") : QString())
               + (isHost ? QStringLiteral(" · میزبان") : QString());
    // One flag stands in for both "party loaded" and "is host": the page passes it as true only
    // for a host, and without a room there are no members to ask about.
    case CanKickRole: return memberChipOffersKick(m_canKickAny, m_ownProfileId, m_canKickAny, member);
    case StripLabelRole: return overlayMemberLabel(member.name, member.role);
    default: return {};
    }
}

QHash<int, QByteArray> WatchPartyMemberListModel::roleNames() const
{
    return {{ProfileIdRole, "profileId"}, {InitialRole, "initial"},       {NameRole, "name"},
            {IsOnlineRole, "isOnline"},   {IsHostRole, "isHost"},         {IsBufferingRole, "isBuffering"},
            {IsMeRole, "isMe"},           {TooltipRole, "tooltip"},       {CanKickRole, "canKick"},
            {StripLabelRole, "stripLabel"}};
}

// Replaces everything at once, since the own id and the kick flag affect the roles of all rows,
// not just of changed members. Views drop their delegates and indexes between the begin and end
// calls.
void WatchPartyMemberListModel::reset(QList<WatchPartyMemberModel> members, QString ownProfileId, bool canKickAny)
{
    beginResetModel();
    m_members = std::move(members);
    m_ownProfileId = std::move(ownProfileId);
    m_canKickAny = canKickAny;
    endResetModel();
}

// --- Chat --------------------------------------------------------------------

int WatchPartyChatListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant WatchPartyChatListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_messages.size())
        return {};
    const WatchPartyChatMessage &message = m_messages[index.row()];
    // Worked out on each read from the id kept by reset(), so a different own id must reach every
    // row; that is why reset() refuses the append path when it changes.
    const bool mine = !m_ownProfileId.isEmpty() && message.profileId == m_ownProfileId;
    switch (role) {
    case MessageIdRole: return message.id;
    case NameLineRole: return mine ? message.name + QStringLiteral(" (شما)") : message.name;
    case FirstNameRole: return firstWordOfName(message.name);
    case BodyRole: return message.body;
    case MineRole: return mine;
    default: return {};
    }
}

QHash<int, QByteArray> WatchPartyChatListModel::roleNames() const
{
    return {{MessageIdRole, "messageId"},
            {NameLineRole, "nameLine"},
            {FirstNameRole, "firstName"},
            {BodyRole, "body"},
            {MineRole, "mine"}};
}

// Takes the full new list each time and finds out for itself whether it only grew. Holding a, b, c
// and receiving a, b, c, d inserts row 3 alone. Receiving b, c, d, or the same three again, is a
// full reset, as the new list must be longer and begin with the old one. The size test has to stay
// before std::equal, which reads as many new messages as there are old ones.
void WatchPartyChatListModel::reset(QList<WatchPartyChatMessage> messages, QString ownProfileId)
{
    // New messages come at the end: insert them so the list keeps its place.
    const bool appended = ownProfileId == m_ownProfileId && messages.size() > m_messages.size()
                          && std::equal(m_messages.cbegin(), m_messages.cend(), messages.cbegin(),
                                        [](const WatchPartyChatMessage &a, const WatchPartyChatMessage &b) {
                                            // The body is compared too, so a text changed under
                                            // the same id leads to a reset and is drawn again.
                                            return a.id == b.id && a.body == b.body;
                                        });
    if (appended) {
        // The range is inclusive, hence the -1, and it must be announced while the old list is
        // still in place.
        beginInsertRows({}, int(m_messages.size()), int(messages.size()) - 1);
        m_messages = std::move(messages);
        endInsertRows();
        return;
    }
    beginResetModel();
    m_messages = std::move(messages);
    m_ownProfileId = std::move(ownProfileId);
    endResetModel();
}

// --- Panel rows --------------------------------------------------------------

int LobbyPanelRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant LobbyPanelRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const LobbyPanelRow &row = m_rows[index.row()];
    switch (role) {
    case ActionRole: return row.action;
    case LabelRole: return row.label;
    case ToneRole: return row.tone;
    default: return {};
    }
}

QHash<int, QByteArray> LobbyPanelRowsModel::roleNames() const
{
    return {{ActionRole, "action"}, {LabelRole, "label"}, {ToneRole, "tone"}};
}

// The page hands this model to the dialog by pointer, so the rows are filled before the dialog
// opens.
void LobbyPanelRowsModel::reset(QList<LobbyPanelRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// --- Page --------------------------------------------------------------------

WatchPartyLobbyPageState::WatchPartyLobbyPageState(QObject *parent) : PageController(parent)
{
    ctrl = ensureWatchPartyController();
    // The members and properties are brought up to date first, then the inline playback is
    // considered; its key check makes frequent party changes cheap.
    connect(ctrl, &WatchPartyController::currentPartyChanged, this, [this] {
        refreshFromController();
        ensureInlinePlayback();
    });
    connect(ctrl, &WatchPartyController::isLoadingChanged, this, &WatchPartyLobbyPageState::isLoadingChanged);
    connect(ctrl, &WatchPartyController::quotaChanged, this, &WatchPartyLobbyPageState::quotaNoteChanged);
    connect(ctrl, &WatchPartyController::chatMessagesChanged, this, &WatchPartyLobbyPageState::refreshChat);
    connect(ctrl, &WatchPartyController::lastPositionSecChanged, this, &WatchPartyLobbyPageState::clockChanged);
    // The controller may already hold a room and messages from before the connections were made,
    // and no signal will come for those, so both are pulled once here.
    refreshFromController();
    refreshChat();

    startDetached(ctrl->resumeLobbySession(), QStringLiteral("[WatchParty] lobby resume"));
    // The resume began this page's session before its first wait.
    _sessionGeneration = ctrl->sessionGeneration();
    startDetached(ctrl->refreshQuota(), QStringLiteral("[WatchParty] quota"));
    // The second-by-second tick only redraws the clock; asking the controller to refresh the room
    // is left to the slower 8000 ms timer.
    _tickTimer.setInterval(1000);
    connect(&_tickTimer, &QTimer::timeout, this, &WatchPartyLobbyPageState::onTick);
    _tickTimer.start();
    _refreshTimer.setInterval(8000);
    connect(&_refreshTimer, &QTimer::timeout, this, &WatchPartyLobbyPageState::onRefreshTick);
    _refreshTimer.start();
}

WatchPartyLobbyPageState::~WatchPartyLobbyPageState()
{
    _tickTimer.stop();
    _refreshTimer.stop();
    if (ctrl) {
        // A lobby opened again meanwhile (or made before this one went, as
        // a replaced route is) has a newer session: this one ends only its own.
        const int generation = _sessionGeneration;
        // The task runs from the event loop after this page is destroyed, so it captures copies of
        // the controller pointer and the generation, never the page. The controller is also the
        // timer's context: if it goes first, the call is dropped.
        QPointer<WatchPartyController> controller = ctrl;
        QTimer::singleShot(0, controller.data(), [controller, generation] {
            if (controller)
                startDetached(controller->endLobbySession(generation), QStringLiteral("[WatchParty] lobby end"));
        });
    }
    refreshHomeAfterLobby();
}

// Nothing is taken from the route; the lobby shows whatever room the controller holds.
void WatchPartyLobbyPageState::onRoute(const RouteEntry &) {}

// Points into the controller's own optional, so it is good only until the controller changes its
// room. Fetch it again after a wait or a signal instead of keeping it.
const WatchPartyModel *WatchPartyLobbyPageState::party() const
{
    return ctrl && ctrl->currentParty() ? &*ctrl->currentParty() : nullptr;
}

bool WatchPartyLobbyPageState::hasParty() const { return party() != nullptr; }
bool WatchPartyLobbyPageState::isLoading() const { return ctrl && ctrl->isLoading(); }
bool WatchPartyLobbyPageState::isPublic() const { return party() && party()->isPublic(); }
bool WatchPartyLobbyPageState::isOfficial() const { return party() && party()->visibility == QLatin1String("official"); }
QString WatchPartyLobbyPageState::partyId() const { return party() ? party()->id : QString(); }
QString WatchPartyLobbyPageState::title() const { return party() ? party()->title.value_or(QString()) : QString(); }
QString WatchPartyLobbyPageState::statusLabel() const
{
    return party() ? WatchPartyController::lobbyStatusLabel(*party()) : QString();
}
QString WatchPartyLobbyPageState::statusTone() const { return party() ? lobbyStatusTone(*party()) : QString(); }
bool WatchPartyLobbyPageState::inProgress() const { return party() && party()->isInProgress(); }
// The second is asked from the controller at each read and not counted here, so a late tick delays
// the display but adds no drift. Without a controller it formats 0.
QString WatchPartyLobbyPageState::clockText() const
{
    return WatchPartyController::formatPartyClock(ctrl ? ctrl->currentPlaybackSecond() : 0);
}
QString WatchPartyLobbyPageState::inviteCode() const { return party() ? party()->inviteCode : QString(); }
QString WatchPartyLobbyPageState::countsLine() const
{
    if (!party())
        return {};
    return QString::number(party()->onlineCount) + QStringLiteral(" نفر آنلاین · ") + QString::number(party()->memberCount)
           + QStringLiteral(" عضو");
}
// Counts the members actually listed, unlike countsLine(), which uses the room's own memberCount.
// Four listed members in a room for ten give "4/10".
QString WatchPartyLobbyPageState::membersLine() const
{
    if (!party())
        return {};
    return QStringLiteral("اعضا ") + QString::number(party()->members.size()) + QLatin1Char('/')
           + QString::number(party()->maxMembers);
}
// Only a host of a room that isn't official sees it, and only while the quota denies a start. It
// depends on both the room and the quota, so changes of either emit quotaNoteChanged.
bool WatchPartyLobbyPageState::showQuotaNote() const
{
    return ctrl && party() && ctrl->isHost() && !isOfficial() && !ctrl->quota().canStart;
}
// Without a room isPublic() is false, so the hint that mentions the microphone is shown.
QString WatchPartyLobbyPageState::emptyChatHint() const
{
    return isPublic() ? QStringLiteral("اولین پیام را شما بفرستید")
                      : QStringLiteral("پیام بفرستید یا میکروفون را نگه دارید");
}
QString WatchPartyLobbyPageState::inlineKey() const { return party() ? lobbyInlineKey(*party()) : QString(); }

// Without a room the members are emptied rather than left from the last one. The model is reset
// before the signals go out, so a handler that reads it sees the new members. Chat has its own
// signal and is handled by refreshChat().
void WatchPartyLobbyPageState::refreshFromController()
{
    const WatchPartyModel *room = party();
    m_members.reset(room ? room->members : QList<WatchPartyMemberModel>{}, ownProfileId(), ctrl && ctrl->isHost());
    Q_EMIT partyChanged();
    Q_EMIT quotaNoteChanged();
    Q_EMIT clockChanged();
}

void WatchPartyLobbyPageState::refreshChat()
{
    m_messages.reset(ctrl ? ctrl->chatMessages() : QList<WatchPartyChatMessage>{}, ownProfileId());
    Q_EMIT chatChanged();
}

// Outside a running party the clock has nothing to move, so bindings aren't woken each second.
void WatchPartyLobbyPageState::onTick()
{
    if (party() && party()->isInProgress())
        Q_EMIT clockChanged();
}

void WatchPartyLobbyPageState::onRefreshTick()
{
    if (!ctrl)
        return;
    startDetached(ctrl->refreshParty(), QStringLiteral("[WatchParty] lobby refresh"));
    // The quota is needed only for the note shown to hosts, so other members don't ask for it.
    if (ctrl->isHost())
        startDetached(ctrl->refreshQuota(), QStringLiteral("[WatchParty] quota"));
}

// Callable as often as wanted: the work starts only when the room's key differs from the last one
// handled.
void WatchPartyLobbyPageState::ensureInlinePlayback()
{
    const WatchPartyModel *room = party();
    if (!room)
        return;
    const QString key = lobbyInlineKey(*room);
    if (key == _partyKey)
        return;
    // Stored before the task starts. If that work changes the party, the signal leads back here,
    // finds the same key and stops instead of starting the work again.
    _partyKey = key;
    // Starts the party on the host's device while it waits in the lobby, and
    // prepares the title's inline playback for every member.
    startDetached(ctrl->ensureInlinePlayback(), QStringLiteral("[WatchParty] inline playback"));
}

// Reads the code from the current room at the moment of the press and does nothing without one.
void WatchPartyLobbyPageState::copyInvite()
{
    const WatchPartyModel *room = party();
    if (!room)
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(WatchPartyController::partyInviteLink(room->inviteCode));
    if (auto *messages = findSeam<UserMessages>())
        messages->showMessage(QStringLiteral("کپی شد"), QStringLiteral("لینک دعوت در کلیپ‌بورد ذخیره شد"));
}

void WatchPartyLobbyPageState::shareInvite()
{
    if (ctrl)
        ctrl->shareInvite();
}

void WatchPartyLobbyPageState::sendMessage()
{
    if (ctrl)
        ctrl->sendMessage();
}

// The row comes from the view and may be out of date, so its range is checked, and the right to
// kick is tested again with the current host state rather than the chip's last drawn role.
bool WatchPartyLobbyPageState::showKickMemberPanel(int row)
{
    if (!ctrl || row < 0 || row >= m_members.members().size())
        return false;
    const WatchPartyMemberModel &member = m_members.members()[row];
    if (!memberChipOffersKick(party() != nullptr, ownProfileId(), ctrl->isHost(), member))
        return false;
    // The target is copied by id, so a member refresh while the dialog is open can reorder the
    // rows without changing who is meant. The message id is cleared, so a report can't pick up a
    // message from an earlier panel.
    m_panelName = member.name;
    m_panelProfileId = member.profileId;
    m_panelMessageId.clear();
    m_panelRows.reset(kickMemberRows(member.name));
    Q_EMIT panelChanged();
    startDetached(showLobbyPanel(QStringLiteral("kickMember")), QStringLiteral("[WatchParty] kick panel"));
    return true;
}

// One's own messages offer nothing. On others' messages each viewer can report, and a host can
// also remove the sender, which is why both the message id and the profile id are noted.
bool WatchPartyLobbyPageState::showMessageActions(int row)
{
    if (!ctrl || row < 0 || row >= m_messages.messages().size())
        return false;
    const WatchPartyChatMessage &message = m_messages.messages()[row];
    const QString own = ownProfileId();
    if (!own.isEmpty() && message.profileId == own)
        return false;
    m_panelName = message.name;
    m_panelProfileId = message.profileId;
    m_panelMessageId = message.id;
    m_panelRows.reset(messageActionRows(ctrl->isHost(), message.name));
    Q_EMIT panelChanged();
    startDetached(showLobbyPanel(QStringLiteral("messageActions")), QStringLiteral("[WatchParty] message panel"));
    return true;
}

// The panel name is taken by value because the coroutine goes on after the caller has returned,
// when a reference to the caller's temporary would be dead.
QCoro::Task<> WatchPartyLobbyPageState::showLobbyPanel(QString panel)
{
    DialogPresenter *dialogs = findSeam<DialogPresenter>();
    if (!dialogs)
        co_return;
    QVariantMap properties;
    properties.insert(QStringLiteral("panel"), panel);
    // The dialog gets a pointer to the page's own model, not a copy, and the page keeps ownership.
    properties.insert(QStringLiteral("rows"), QVariant::fromValue<QObject *>(&m_panelRows));
    QPointer<WatchPartyLobbyPageState> self(this);
    // The page may be destroyed during this wait, so members are touched afterwards only if the
    // guarded pointer still holds. An invalid answer means no row was chosen, and nothing runs.
    const QVariant answer = co_await dialogs->showDialog(QStringLiteral("WatchPartyLobbyPanel"), properties);
    // The dialog is gone before the chosen row acts.
    if (self && answer.isValid())
        runPanelAction(answer.toString());
}

// Acts on the ids noted by the last panel opened. An unknown action, or one whose id is empty,
// does nothing. The two kicks differ only in the flag passed to kickMember(): false for "kick",
// true for "kickAndBan".
void WatchPartyLobbyPageState::runPanelAction(const QString &action)
{
    if (!ctrl)
        return;
    if (action == QLatin1String("report") && !m_panelMessageId.isEmpty())
        startDetached(ctrl->reportMessage(m_panelMessageId), QStringLiteral("[WatchParty] report"));
    else if (action == QLatin1String("kick") && !m_panelProfileId.isEmpty())
        startDetached(ctrl->kickMember(m_panelProfileId, false), QStringLiteral("[WatchParty] kick"));
    else if (action == QLatin1String("kickAndBan") && !m_panelProfileId.isEmpty())
        startDetached(ctrl->kickMember(m_panelProfileId, true), QStringLiteral("[WatchParty] kick and ban"));
}

namespace {
// A free function with guarded pointers by value, so its frame doesn't depend on the page that
// started it. If the user has already left the page when the wait ends, going back is skipped;
// otherwise it would close whichever page is then on top.
QCoro::Task<> leaveAndGoBack(QPointer<WatchPartyController> controller, QPointer<WatchPartyLobbyPageState> page)
{
    if (!controller)
        co_return;
    co_await controller->leaveParty();
    if (page)
        Router::instance().back();
}
} // namespace

void WatchPartyLobbyPageState::leave()
{
    // A failed leave keeps the page; the controller logs why.
    startDetached(leaveAndGoBack(ctrl, QPointer<WatchPartyLobbyPageState>(this)), QStringLiteral("[WatchParty] leave"));
}

// --- Communication bar -------------------------------------------------------

WatchPartyLobbyCommInputBarState::WatchPartyLobbyCommInputBarState(QObject *parent) : QObject(parent)
{
    m_controller = ensureWatchPartyController();
    // Set before the connections, so a bar created over an existing draft starts with the right
    // state without a change signal.
    _hasText = !m_controller->chatInput().trimmed().isEmpty();
    // hasText is settled before chatInputChanged goes out, so a handler of that signal that calls
    // canSubmit() gets the answer for the new text.
    connect(m_controller, &WatchPartyController::chatInputChanged, this, [this] {
        _onTextChanged();
        Q_EMIT chatInputChanged();
    });
    connect(m_controller, &WatchPartyController::currentPartyChanged, this,
            &WatchPartyLobbyCommInputBarState::partyChanged);
    connect(m_controller, &WatchPartyController::recentReactionsChanged, this,
            &WatchPartyLobbyCommInputBarState::reactionsChanged);
}

bool WatchPartyLobbyCommInputBarState::isPublic() const
{
    // Without a room the bar is a private room's.
    return m_controller && m_controller->currentParty() && m_controller->currentParty()->isPublic();
}

QString WatchPartyLobbyCommInputBarState::slowModeNoteText() const
{
    return m_controller ? slowModeNote(m_controller->currentParty()) : QString();
}

QString WatchPartyLobbyCommInputBarState::chatInput() const { return m_controller ? m_controller->chatInput() : QString(); }

// The text is kept only in the controller; the bar announces it when the controller's own
// chatInputChanged comes back.
void WatchPartyLobbyCommInputBarState::setChatInput(const QString &text)
{
    if (m_controller)
        m_controller->setChatInput(text);
}

// Signals only when the answer flips: going from empty to "h" emits, "h" to "hi" doesn't. Text
// made of spaces alone counts as nothing to send.
void WatchPartyLobbyCommInputBarState::_onTextChanged()
{
    const bool hasText = !chatInput().trimmed().isEmpty();
    if (hasText == _hasText)
        return;
    _hasText = hasText;
    Q_EMIT hasTextChanged();
}

// The float starts at once and doesn't wait for the send, so the sender sees it even if the send
// is slow or there is no controller.
void WatchPartyLobbyCommInputBarState::sendReaction(QQuickItem *context, const QString &emoji, QPointF origin)
{
    WatchPartyReactionFloatHostState::floatFrom(context, emoji, origin);
    if (m_controller)
        startDetached(m_controller->sendReaction(emoji), QStringLiteral("[WatchParty] reaction"));
}
