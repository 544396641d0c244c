/*
 * Drives the party layer over the player through three states used by QML: a gate that decides
 * whether the body exists, the body itself, and the chat sheet. The gate reacts to session signals
 * and raises a key when the sync controller changes, so that the body is rebuilt. Body and sheet
 * look up the session once, in their constructors, and hold it weakly, which is why their getters
 * test for null. State flows from the session and sync controllers into properties, while seeks,
 * play/pause, reactions and chat flow back out to them or to the player.
 */
#include "app/features/feature_watch_party/presentation/watch_party_overlay.h"

#include "toolkit/async.h"
#include "toolkit/service_registry.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_player.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/reactions/watch_party_reaction_views.h"
#include "app/features/feature_watch_party/sync/watch_party_playback_binding.h"
#include "app/features/feature_watch_party/sync/watch_party_sync_controller.h"

#include <QTimer>

// --- Gate --------------------------------------------------------------------

WatchPartyOverlayState::WatchPartyOverlayState(QObject *parent) : QObject(parent)
{
    if (WatchPartyController *session = findWatchPartyController()) {
        connect(session, &WatchPartyController::playbackPartyIdChanged, this, &WatchPartyOverlayState::evaluate);
        connect(session, &WatchPartyController::syncControllerChanged, this, &WatchPartyOverlayState::evaluate);
    }
    // The session may already be in party playback when the gate is made, and no signal would
    // report that, so the rule is applied once here.
    evaluate();
}

void WatchPartyOverlayState::evaluate()
{
    const bool inParty = isInWatchPartyPlayback();
    // The lookup happens only for party playback, so a controller that is still registered outside
    // it counts as none and hides the body.
    WatchPartySyncController *sync = inParty ? findWatchPartySyncController() : nullptr;
    const bool show = sync != nullptr;
    // The controller is compared as well as the flag: when one replaces another, show stays true,
    // yet the body still holds the old one. The key then moves, say from 3 to 4, and the signal
    // goes out.
    if (show != m_showBody || sync != m_shownSync) {
        m_showBody = show;
        m_shownSync = sync;
        ++m_bodyKey;
        Q_EMIT showBodyChanged();
    }
    // The queued flag lets evaluations that arrive in quick succession schedule one attach instead
    // of several.
    if (!inParty || show || m_attachQueued)
        return;
    PartyPlayerControls *controls = findSeam<PartyPlayerControls>();
    if (!controls || !controls->registeredPlayer())
        return;
    // After the frame; the attach makes the body appear on the next round.
    m_attachQueued = true;
    // Using this object as the context cancels the call if the gate is destroyed first. The player
    // is looked up again because the one seen above may be gone by then, and the flag is cleared
    // before that so a later evaluation can queue another try.
    QTimer::singleShot(0, this, [this] {
        m_attachQueued = false;
        PartyPlayerControls *later = findSeam<PartyPlayerControls>();
        if (PlayerEngine *player = later ? later->registeredPlayer() : nullptr)
            ensureWatchPartySyncAttached(player);
    });
}

// --- Body --------------------------------------------------------------------

WatchPartyOverlayBodyState::WatchPartyOverlayBodyState(QObject *parent) : QObject(parent)
{
    m_session = findWatchPartyController();
    m_sync = findWatchPartySyncController();
    if (m_sync) {
        // Read once and then frozen, so reactions sent while this body lives do not change it.
        m_lastReactionAtBuilt = m_sync->lastReactionAt().value_or(0);
        // The sync-derived properties share one notify signal, so a change in one source makes QML
        // read them all again.
        const auto changed = [this] { Q_EMIT syncChanged(); };
        connect(m_sync, &WatchPartySyncController::aligningChanged, this, changed);
        connect(m_sync, &WatchPartySyncController::localBufferingChanged, this, changed);
        connect(m_sync, &WatchPartySyncController::waitingLabelChanged, this, changed);
        connect(m_sync, &WatchPartySyncController::speakerNameChanged, this, changed);
        connect(m_sync, &WatchPartySyncController::leftPlaybackNameChanged, this, changed);
        connect(m_sync, &WatchPartySyncController::guestControlsChanged, this, changed);
        connect(m_sync, &WatchPartySyncController::membersChanged, this, &WatchPartyOverlayBodyState::refreshMembers);
        // QPointers are already null when destroyed is emitted, so the getters read again at this
        // point return their values for a missing controller.
        connect(m_sync, &QObject::destroyed, this, changed);
    }
    if (m_session)
        connect(m_session, &WatchPartyController::currentPartyChanged, this, &WatchPartyOverlayBodyState::partyChanged);
    // The model is filled here because membersChanged reports only later changes.
    refreshMembers();
}

void WatchPartyOverlayBodyState::setEngine(PlayerEngine *engine)
{
    if (engine == m_engine)
        return;
    // The old engine is cut off first, otherwise its playing events would keep writing into this
    // state. Disconnecting an empty connection, as on the first call, does nothing.
    disconnect(m_playingConnection);
    // With a null engine the playing flag keeps its last value; only the pointer and the
    // connection go.
    m_engine = engine;
    if (engine) {
        // The last known state until the engine's first playing event.
        setPlaying(engine->playing());
        m_playingConnection = connect(engine, &PlayerEngine::playingChanged, this,
                                      [this] { setPlaying(m_engine && m_engine->playing()); });
    }
    Q_EMIT engineChanged();
}

void WatchPartyOverlayBodyState::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged();
}

bool WatchPartyOverlayBodyState::isHost() const { return m_sync && m_sync->isHost(); }

bool WatchPartyOverlayBodyState::showPlaybackButtons() const
{
    // Without a sync controller isHost() is false, so no buttons are offered.
    return overlayShowsPlaybackButtons(isHost(), guestControls());
}

QString WatchPartyOverlayBodyState::guestLine() const
{
    // With no sync controller both arguments are false, which gives the line saying that the host
    // has control.
    return overlayGuestLine(m_sync && m_sync->aligning(), m_sync && m_sync->localBuffering());
}

bool WatchPartyOverlayBodyState::guestLineAmber() const { return m_sync && m_sync->aligning(); }

QString WatchPartyOverlayBodyState::waitingText() const { return m_sync ? m_sync->waitingLabelText() : QString(); }

QString WatchPartyOverlayBodyState::speakingText() const
{
    // No name gives an empty text rather than the suffix alone.
    const std::optional<QString> name = m_sync ? m_sync->speakerName() : std::nullopt;
    return name ? *name + QStringLiteral(" در حال صحبت…") : QString();
}

QString WatchPartyOverlayBodyState::leftPlaybackText() const
{
    const std::optional<QString> name = m_sync ? m_sync->leftPlaybackName() : std::nullopt;
    return name ? *name + QStringLiteral(" از صفحه پخش خارج شد") : QString();
}

bool WatchPartyOverlayBodyState::isPrivateRoom() const
{
    // The party is optional and can go while the body lives, so both the session and the party are
    // tested on each read.
    return m_session && m_session->currentParty() && m_session->currentParty()->visibility == QLatin1String("private");
}

bool WatchPartyOverlayBodyState::guestControls() const
{
    return m_session && m_session->currentParty() && m_session->currentParty()->guestControls;
}

void WatchPartyOverlayBodyState::refreshMembers()
{
    // Without a sync controller the model is reset to an empty list instead of keeping old
    // members.
    m_members.reset(m_sync ? m_sync->members() : QList<WatchPartyMemberModel>(), V2Services::storedProfileId(), false);
}

void WatchPartyOverlayBodyState::seekBy(int deltaSeconds)
{
    // Widened before the multiplication so the product is computed in 64 bits: -10 becomes -10000
    // ms.
    startDetached(_seekBy(qint64(deltaSeconds) * 1000), QStringLiteral("[WatchParty] overlay seek"));
}

QCoro::Task<> WatchPartyOverlayBodyState::_seekBy(qint64 deltaMs)
{
    PartyPlayerControls *controls = findSeam<PartyPlayerControls>();
    // Without a sync controller nothing is refused, even though isHost() is then false too.
    if (overlayRefusesSeek(!m_sync.isNull(), isHost(), guestControls())) {
        if (controls)
            controls->showHostOnlySeekNotice();
        co_return;
    }
    // After either await below nothing of this object is used, so the body may go away while the
    // seek is still running.
    QPointer<PlayerEngine> engine = m_engine;
    if (!engine)
        co_return;
    // The target is fixed from the position at this moment: 4000 ms with a delta of -10000 gives
    // 0, not a negative time.
    const qint64 target = overlaySeekTarget(engine->position(), deltaMs, engine->duration());
    // A seek that cannot be made (no duration in time, an engine error) is
    // left as it is.
    if (controls) {
        // The player controls' own seek is preferred; the engine is called directly only when no
        // controls are registered.
        co_await controls->safeSeek(engine, target);
        co_return;
    }
    co_await engine->seek(target);
}

void WatchPartyOverlayBodyState::togglePlayPause()
{
    if (m_sync)
        startDetached(m_sync->hostTogglePlayPause(), QStringLiteral("[WatchParty] overlay play/pause"));
}

void WatchPartyOverlayBodyState::sendReaction(QQuickItem *context, const QString &emoji, QPointF origin)
{
    // The float does not depend on the sync controller, so the tap is answered on screen even when
    // nothing can be sent.
    WatchPartyReactionFloatHostState::floatFrom(context, emoji, origin);
    // The selection click would go here; the desktop has no haptics.
    if (m_sync)
        m_sync->sendReaction(emoji);
}

void WatchPartyOverlayBodyState::openChat()
{
    startDetached(_openChat(), QStringLiteral("[WatchParty] chat sheet"));
}

QCoro::Task<> WatchPartyOverlayBodyState::_openChat()
{
    // Previews stop before the dialog is requested, so a message arriving while it opens does not
    // pop up behind it.
    m_preview.sheetOpened();
    // The body can be destroyed while the sheet is open; this guard is tested after the await
    // before the preview is touched.
    QPointer<WatchPartyOverlayBodyState> self(this);
    if (DialogPresenter *dialogs = findSeam<DialogPresenter>()) {
        const QVariantMap none;
        co_await dialogs->showDialog(QStringLiteral("WatchPartyChatSheet"), none);
    }
    // This also runs when there is no presenter, so previews are not left switched off.
    if (self)
        self->m_preview.sheetClosed();
}

// --- Chat sheet --------------------------------------------------------------

WatchPartyChatSheetState::WatchPartyChatSheetState(QObject *parent) : QObject(parent)
{
    m_session = findWatchPartyController();
    if (m_session) {
        connect(m_session, &WatchPartyController::chatMessagesChanged, this, &WatchPartyChatSheetState::refreshMessages);
        // The field's text lives in the session, so this only passes the change on. A text typed
        // but not sent outlasts the sheet.
        connect(m_session, &WatchPartyController::chatInputChanged, this, &WatchPartyChatSheetState::chatInputChanged);
    }
    refreshMessages();
}

QString WatchPartyChatSheetState::chatInput() const { return m_session ? m_session->chatInput() : QString(); }

void WatchPartyChatSheetState::setChatInput(const QString &text)
{
    if (m_session)
        m_session->setChatInput(text);
}

void WatchPartyChatSheetState::refreshMessages()
{
    // The whole list is handed over on each change, and a missing session empties it.
    m_messages.reset(m_session ? m_session->chatMessages() : QList<WatchPartyChatMessage>(),
                     V2Services::storedProfileId());
    Q_EMIT messagesChanged();
}

void WatchPartyChatSheetState::sendMessage()
{
    if (m_session)
        m_session->sendMessage();
}

void WatchPartyChatSheetState::sendReaction(QQuickItem *context, const QString &emoji, QPointF origin)
{
    WatchPartyReactionFloatHostState::floatFrom(context, emoji, origin);
    // Looked up at each tap rather than held, so a controller registered after the sheet was made
    // is still reached.
    if (WatchPartySyncController *sync = findWatchPartySyncController())
        sync->sendReaction(emoji);
}
