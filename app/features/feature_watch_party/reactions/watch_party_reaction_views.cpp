/*
 * Turns watch party reactions, tapped locally or received from the party's socket, into rows of a
 * list model that a view can draw as floating emoji. Received events pass through the remote
 * bridge, which drops unreadable ones and the user's own echoes, then start at the emoji's cell in
 * a visible bar or at a default origin. Taps reach the same spawn step, but can fall back to a
 * host found among the item's parents. The current host and both anchor bars live in one
 * registered stage, looked up afresh on each use. A separate state object computes each flight's
 * frame from its progress.
 */
#include "app/features/feature_watch_party/reactions/watch_party_reaction_views.h"

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/service_registry.h"
#include "app/core/api/v2_service_support.h"
#include "app/features/feature_watch_party/data/models/watch_party_reaction_event.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"

#include <QFontDatabase>
#include <QQuickWindow>

#include <numbers>

namespace {
// Null until a stage is registered, so every caller has to check the result.
WatchPartyReactionStage *reactionStage() { return locator().find<WatchPartyReactionStage>(); }

// Points into the stage itself, so callers can write the slot as well as read it. An unknown key
// gives null, as does a missing stage.
QPointer<QQuickItem> *anchorSlot(const QString &key)
{
    WatchPartyReactionStage *stage = reactionStage();
    if (!stage)
        return nullptr;
    if (key == WatchPartyReactionBarAnchor::overlayBarKey())
        return &stage->overlayAnchorBar;
    if (key == WatchPartyReactionBarAnchor::lobbyBarKey())
        return &stage->lobbyAnchorBar;
    return nullptr;
}

// The float host whose stack holds `item`, nearest first.
WatchPartyReactionFloatHostState *enclosingFloatHost(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        // An item without this property yields an invalid variant, the cast then gives null, and
        // the walk goes on to the parent.
        const QVariant host = at->property("floatHostState");
        if (auto *state = qobject_cast<WatchPartyReactionFloatHostState *>(host.value<QObject *>()))
            return state;
    }
    return nullptr;
}
} // namespace

// --- Float host --------------------------------------------------------------

WatchPartyReactionFloatHostState::WatchPartyReactionFloatHostState(QObject *parent) : QAbstractListModel(parent) {}

WatchPartyReactionFloatHostState::~WatchPartyReactionFloatHostState()
{
    WatchPartyReactionStage *stage = reactionStage();
    // A newer host may have taken over already, and it must stay current when an older one is
    // destroyed. No earlier host is restored here.
    if (stage && stage->currentFloatHost == this)
        stage->currentFloatHost = nullptr;
}

WatchPartyReactionFloatHostState *WatchPartyReactionFloatHostState::current()
{
    const WatchPartyReactionStage *stage = reactionStage();
    return stage ? stage->currentFloatHost.data() : nullptr;
}

// Runs once QML has set the initial properties, so a host that finishes loading later replaces the
// one before it.
void WatchPartyReactionFloatHostState::componentComplete() { becomeCurrent(); }

void WatchPartyReactionFloatHostState::becomeCurrent()
{
    if (WatchPartyReactionStage *stage = reactionStage())
        stage->currentFloatHost = this;
}

int WatchPartyReactionFloatHostState::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_floats.size());
}

QVariant WatchPartyReactionFloatHostState::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_floats.size())
        return {};
    const LocalReactionFloat &entry = m_floats[index.row()];
    switch (role) {
    case FloatIdRole: return entry.id;
    case EmojiRole: return entry.emoji;
    case StartXRole: return entry.start.x();
    case StartYRole: return entry.start.y();
    default: return {};
    }
}

QHash<int, QByteArray> WatchPartyReactionFloatHostState::roleNames() const
{
    return {{FloatIdRole, "floatId"}, {EmojiRole, "emoji"}, {StartXRole, "startX"}, {StartYRole, "startY"}};
}

void WatchPartyReactionFloatHostState::setStack(QQuickItem *stack)
{
    if (m_stack == stack)
        return;
    m_stack = stack;
    Q_EMIT stackChanged();
}

void WatchPartyReactionFloatHostState::spawn(const QString &emoji, QPointF scenePoint)
{
    QPointF start = scenePoint;
    // Rows hold stack coordinates. With the stack's top left at scene (0, 100), unscaled, scene
    // point (50, 300) is stored as (50, 200). A stack without a window or width can't map
    // usefully, so the scene point is then kept unchanged.
    if (m_stack && m_stack->window() && m_stack->width() > 0)
        start = m_stack->mapFromScene(scenePoint);
    const int row = int(m_floats.size());
    beginInsertRows({}, row, row);
    // The id is raised before use, so the first float gets 1. Ids stay tied to their float while
    // row numbers shift as others are removed.
    m_floats.append({++m_nextId, emoji, start});
    endInsertRows();
    Q_EMIT countChanged();
}

void WatchPartyReactionFloatHostState::remove(int floatId)
{
    // Going from the last row down keeps the rows still to be visited at their index after a
    // removal. An unknown id changes nothing.
    for (int row = int(m_floats.size()) - 1; row >= 0; --row) {
        if (m_floats[row].id != floatId)
            continue;
        beginRemoveRows({}, row, row);
        m_floats.removeAt(row);
        endRemoveRows();
        Q_EMIT countChanged();
    }
}

QSizeF WatchPartyReactionFloatHostState::screenSizeOf(const QQuickItem *item)
{
    if (!item || !item->window())
        return {};
    return item->window()->size();
}

void WatchPartyReactionFloatHostState::floatFrom(QQuickItem *context, const QString &emoji, QPointF origin)
{
    WatchPartyReactionFloatHostState *host = current();
    // Only reached when no host is current; a tap then floats on the nearest host around the
    // tapped item, or nowhere.
    if (!host)
        host = enclosingFloatHost(context);
    if (!host)
        return;
    // A point counts as null when both coordinates are 0, so (0, 5) is kept as a real origin. The
    // default is worked out from the window of the tapped item, or of the host's stack when there
    // is no item.
    if (origin.isNull())
        origin = defaultReactionOrigin(screenSizeOf(context ? context : host->stack()));
    host->spawn(emoji, origin);
}

void WatchPartyReactionFloatHostState::floatRemoteReaction(WatchPartyReactionFloatHostState *host,
                                                           const QString &emoji)
{
    if (!host)
        return;
    const std::optional<QPointF> origin = WatchPartyReactionBarAnchor::originFor(emoji);
    host->spawn(emoji, origin.value_or(defaultReactionOrigin(screenSizeOf(host->stack()))));
}

// --- Flight ------------------------------------------------------------------

void MeetStyleReactionFloatState::setStart(QPointF start)
{
    m_start = start;
    // The phase has to be updated before the signal, because bindings read the frame again as soon
    // as it fires.
    m_swayPhase = reactionSwayPhase(start);
    Q_EMIT frameChanged();
}

void MeetStyleReactionFloatState::setScreenHeight(qreal height)
{
    m_screenHeight = height;
    Q_EMIT frameChanged();
}

void MeetStyleReactionFloatState::setProgress(qreal progress)
{
    // The comparison is relative, so from 0 even a tiny first step counts as a change and only
    // another 0 is skipped.
    if (qFuzzyCompare(m_progress, progress))
        return;
    m_progress = progress;
    Q_EMIT frameChanged();
}

void MeetStyleReactionFloatState::setEmoji(const QString &emoji)
{
    m_emoji = emoji;
    Q_EMIT emojiChanged();
}

QString MeetStyleReactionFloatState::shownEmoji() const { return reactionVisualForEmoji(m_emoji).emoji; }

ReactionFlightFrame MeetStyleReactionFloatState::frame() const
{
    // Computed anew for each getter, with nothing cached. The distance passed in follows the
    // screen height: 1000 gives 460.
    return reactionFlightFrame(m_progress, m_start, 0.46 * m_screenHeight, m_swayPhase);
}

qreal MeetStyleReactionFloatState::left() const { return frame().left; }
qreal MeetStyleReactionFloatState::top() const { return frame().top; }
qreal MeetStyleReactionFloatState::scale() const { return frame().scale; }
// The frame holds radians while QML rotates in degrees: pi / 6 becomes 30.
qreal MeetStyleReactionFloatState::rotationDegrees() const { return frame().rotation * 180 / std::numbers::pi; }
qreal MeetStyleReactionFloatState::opacity() const { return frame().opacity; }
int MeetStyleReactionFloatState::durationMs() const { return reactionFlightMs; }

// --- Anchor ------------------------------------------------------------------

void WatchPartyReactionBarAnchor::hold(const QString &key, QQuickItem *bar)
{
    // The latest bar to hold a key replaces the earlier one without waiting for its release.
    if (QPointer<QQuickItem> *slot = anchorSlot(key))
        *slot = bar;
}

void WatchPartyReactionBarAnchor::release(const QString &key, QQuickItem *bar)
{
    QPointer<QQuickItem> *slot = anchorSlot(key);
    // If bar B took the key after bar A, a late release from A must leave B in place.
    if (slot && *slot == bar)
        *slot = nullptr;
}

std::optional<QPointF> WatchPartyReactionBarAnchor::cellCentre(const QString &key, const QString &emoji, bool compact)
{
    QPointer<QQuickItem> *slot = anchorSlot(key);
    QQuickItem *bar = slot ? slot->data() : nullptr;
    // A bar off screen (hidden, or not laid out yet) is no anchor.
    if (!bar || !bar->window() || !bar->isVisible() || bar->width() <= 0 || bar->height() <= 0)
        return std::nullopt;
    // The cell point is local to the bar and is mapped to the scene here; spawn later maps it into
    // the host's stack.
    return bar->mapToScene(reactionCellLocalPoint(emoji, compact, bar->size()));
}

std::optional<QPointF> WatchPartyReactionBarAnchor::originFor(const QString &emoji)
{
    // The overlay bar is tried first, so it wins when both bars are on screen. The last argument
    // selects the compact cell layout, used for the lobby bar alone.
    if (std::optional<QPointF> point = cellCentre(overlayBarKey(), emoji, false))
        return point;
    return cellCentre(lobbyBarKey(), emoji, true);
}

// --- Helpers for the views ---------------------------------------------------

QStringList WatchPartyReactions::emojis()
{
    QStringList list;
    for (const WatchPartyReactionVisual &visual : watchPartyReactionVisuals())
        list.append(visual.emoji);
    return list;
}

QString WatchPartyReactions::emojiFontFamily()
{
    const QStringList installed = QFontDatabase::families();
    // The order is the preference: the first name that is installed is returned, even if later
    // ones are installed too.
    for (const char *family : {"Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji", "Emoji"}) {
        if (installed.contains(QLatin1String(family)))
            return QLatin1String(family);
    }
    return {};
}

bool WatchPartyReactions::tapIgnored(qint64 lastSentAtMs)
{
    // Zero and negative times both count as no earlier tap.
    return reactionTapIgnored(lastSentAtMs > 0 ? std::optional<qint64>(lastSentAtMs) : std::nullopt, nowMs());
}

qint64 WatchPartyReactions::nowMs() { return Clock::instance().nowMs(); }

void WatchPartyReactions::floatFrom(QQuickItem *context, const QString &emoji, QPointF origin)
{
    WatchPartyReactionFloatHostState::floatFrom(context, emoji, origin);
}

// --- Remote bridge -----------------------------------------------------------

WatchPartyReactionRemoteBridgeImpl::~WatchPartyReactionRemoteBridgeImpl() { detach(); }

void WatchPartyReactionRemoteBridgeImpl::attach(QObject *partyController)
{
    // Dropping the old subscription first keeps a second attach from floating each reaction twice.
    // It also means that an object of another type leaves the bridge detached.
    detach();
    auto *controller = qobject_cast<WatchPartyController *>(partyController);
    if (!controller)
        return;
    m_controller = controller;
    // The controller is the connection's context, so the connection ends with it. The lambda also
    // uses this bridge, which is why the destructor must detach.
    m_subscription = QObject::connect(&controller->socket(), &WatchPartySocketClient::reactionReceived, controller,
                                      [this](const QVariantMap &map) { onRemoteReaction(map); });
}

void WatchPartyReactionRemoteBridgeImpl::detach()
{
    // Disconnecting an empty or already ended connection does nothing, so detach can be called
    // repeatedly.
    QObject::disconnect(m_subscription);
    m_subscription = {};
    m_controller = nullptr;
}

void WatchPartyReactionRemoteBridgeImpl::onRemoteReaction(const QVariantMap &map)
{
    WatchPartyReactionEvent event;
    // The handler runs inside a signal's delivery, so a parse error is caught here instead of
    // passing up through Qt.
    try {
        event = WatchPartyReactionEvent::fromJson(map);
    } catch (...) {
        debugLog(QStringLiteral("[WatchParty] unreadable reaction dropped"));
        return;
    }
    // The sender is checked against both the stored profile and the one the socket reports, which
    // is blank if there is none.
    const QString joined = m_controller ? m_controller->socket().profileId().value_or(QString()) : QString();
    if (isOwnReactionEcho(event.profileId, V2Services::storedProfileId(), joined))
        return;
    WatchPartyReactionFloatHostState::floatRemoteReaction(WatchPartyReactionFloatHostState::current(), event.emoji);
}
