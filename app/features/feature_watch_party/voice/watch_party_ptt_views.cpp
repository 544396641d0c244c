/*
 * Turns the voice controller's state into what a push-to-talk button draws and turns presses into
 * calls on that controller. WatchPartyVoiceLink keeps guarded pointers to the registered session
 * and controller and signals when either changes. The button state builds on it, feeding the link
 * and its own held flag through WatchPartyPttDerivedState::of whenever a property is read, so
 * nothing derived is stored. A press looks the link up again, creates the voice if needed and
 * starts talking; the release ends it. The look functions are pure arithmetic on level and
 * animation values.
 */
#include "app/features/feature_watch_party/voice/watch_party_ptt_views.h"

#include "app/core/resources/alert_mode.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_controller.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_session.h"

#include <algorithm>
#include <cmath>

namespace {
// alpha is the ring's base opacity; spread is how far its diameter may grow beyond the button, as
// a share of the button's size.
struct RingShape
{
    double alpha;
    double spread;
};
constexpr RingShape pttRingShapes[] = {{0.1, 0.22}, {0.16, 0.34}, {0.22, 0.46}};

// Rounds to the nearest step and clamps, so 0.5 gives 128 and a sum above 1 still gives a valid
// alpha of 255.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlpha(std::clamp(int(std::lround(alpha * 255)), 0, 255));
    return colour;
}

void showVoiceSnack(const QString &text)
{
    MySnackBar::showMessage(WatchPartyVoiceController::snackTitle, text, AlertMode::info);
}
}

// ---- look -------------------------------------------------------------------

WatchPartyPttRing WatchPartyPttLook::ring(double size, double level, int index)
{
    const double l = std::clamp(level, 0.0, 1.0);
    // Even at silence 12% of the effect stays, so the rings do not vanish between words. With size
    // 100, level 0.5 and index 1, e is 0.56: the diameter is 100 + 100 * 0.34 * 0.56 = 119.04, the
    // fill alpha about 0.049, the border alpha 0.356 and the border width 2.3.
    const double e = 0.12 + 0.88 * l;
    const RingShape shape = pttRingShapes[std::clamp(index, 0, 2)];
    WatchPartyPttRing ring;
    ring.diameter = size + size * shape.spread * e;
    ring.fill = withAlpha(redAccent(), shape.alpha * e * 0.55);
    ring.border = withAlpha(redAccent(), shape.alpha + 0.35 * e);
    ring.borderWidth = 1.2 + 2.2 * l;
    return ring;
}

// Level 0.5 gives opacity 0.425, spread 1.5 and blur 15.
WatchPartyPttGlow WatchPartyPttLook::glow(double level)
{
    const double l = std::clamp(level, 0.0, 1.0);
    return WatchPartyPttGlow{0.25 + 0.35 * l, 3 * l, 8 + 14 * l};
}

double WatchPartyPttLook::pulseDotScale(double t, int index)
{
    // Each dot runs a fifth of a cycle ahead of the one before, and dropping the whole part wraps
    // it round. At t = 0.9 dot 1 has v = 1.1, keeps 0.1 and gets scale 0.595; the result stays
    // from 0.55 up to just below 1.
    const double v = t + 0.2 * index;
    return 0.55 + 0.45 * (v - std::floor(v));
}

double WatchPartyPttLook::floaterGlowOpacity(int mode, double p)
{
    return mode == WatchPartyPttFloaterModeNames::speaking ? 0.28 + 0.22 * p : 0.18 + 0.14 * p;
}

// ---- derived state ----------------------------------------------------------

WatchPartyPttDerivedState WatchPartyPttDerivedState::of(bool holding, bool hasVoice, bool isTalking,
                                                        bool isRemoteTalking, bool isConnecting)
{
    WatchPartyPttDerivedState state;
    state.label = QStringLiteral("نگه دارید و صحبت کنید");
    // With no controller the press stays enabled and the pill keeps its default loading form,
    // because the press itself is what may create the voice.
    if (!hasVoice) {
        state.floaterShown = holding;
        return state;
    }
    // One's own turn wins over a remote one, so a talking member is not shown as waiting and can
    // still release.
    state.busy = isRemoteTalking && !isTalking;
    state.floaterShown = holding && !state.busy;
    state.floaterMode = state.floaterShown && (isConnecting || !isTalking) ? WatchPartyPttFloaterModeNames::loading
                                                                           : WatchPartyPttFloaterModeNames::speaking;
    if (state.busy)
        state.label = QStringLiteral("منتظر نوبت صحبت…");
    else if (isTalking)
        state.label = QStringLiteral("در حال صحبت — رها کنید");
    state.pressEnabled = !state.busy;
    return state;
}

// ---- link -------------------------------------------------------------------

WatchPartyVoiceLink::WatchPartyVoiceLink(QObject *parent) : QObject(parent) { refresh(); }

WatchPartyVoiceController *WatchPartyVoiceLink::voice() const { return m_voice.data(); }

QString WatchPartyVoiceLink::speakerText() const
{
    if (!m_session || !m_voice || !m_voice->hasRemoteSpeaker())
        return QString();
    return m_voice->remoteSpeakerName() + QStringLiteral(" صحبت می‌کند");
}

// Each half is rewired only if its own object changed, and old connections are cut first, so an
// object that is no longer shown cannot trigger updates. The early return keeps repeated calls
// from emitting signals for nothing.
void WatchPartyVoiceLink::refresh()
{
    WatchPartyVoiceSession *session = WatchPartyVoiceSession::find();
    WatchPartyVoiceController *voice = session ? WatchPartyVoiceController::findRegistered() : nullptr;
    if (session == m_session && voice == m_voice)
        return;
    if (session != m_session) {
        disconnect(m_partyConnection);
        disconnect(m_voiceSetConnection);
        m_session = session;
        if (session) {
            m_partyConnection =
                connect(session, &WatchPartyVoiceSession::currentPartyChanged, this, &WatchPartyVoiceLink::refresh);
            m_voiceSetConnection = connect(session, &WatchPartyVoiceSession::voiceControllerChanged, this,
                                           &WatchPartyVoiceLink::refresh);
        }
    }
    if (voice != m_voice) {
        for (const QMetaObject::Connection &connection : std::as_const(m_voiceConnections))
            disconnect(connection);
        m_voiceConnections.clear();
        m_voice = voice;
        if (voice) {
            m_voiceConnections.append(connect(voice, &WatchPartyVoiceController::stateChanged, this,
                                              &WatchPartyVoiceLink::voiceStateChanged));
            // By the time destroyed is emitted the guarded pointer already reads null. A later
            // refresh that finds no controller would see no difference and stay silent, so the
            // views are told here.
            m_voiceConnections.append(connect(voice, &QObject::destroyed, this, [this] {
                Q_EMIT linkChanged();
                Q_EMIT voiceStateChanged();
            }));
        }
    }
    Q_EMIT linkChanged();
    Q_EMIT voiceStateChanged();
}

// ---- button -----------------------------------------------------------------

WatchPartyPttButtonState::WatchPartyPttButtonState(QObject *parent) : WatchPartyVoiceLink(parent)
{
    connect(this, &WatchPartyVoiceLink::linkChanged, this, [this] {
        Q_EMIT buttonChanged();
        Q_EMIT levelChanged();
        // linkChanged also fires when only the session changed. The unique connection keeps the
        // same controller from being wired twice and each level from being announced twice.
        if (m_voice)
            connect(m_voice, &WatchPartyVoiceController::micLevelChanged, this, &WatchPartyPttButtonState::levelChanged,
                    Qt::UniqueConnection);
    });
    connect(this, &WatchPartyVoiceLink::voiceStateChanged, this, &WatchPartyPttButtonState::buttonChanged);
    // The base constructor has already run refresh, before the handler above was connected, so a
    // controller found then is wired here.
    if (m_voice)
        connect(m_voice, &WatchPartyVoiceController::micLevelChanged, this, &WatchPartyPttButtonState::levelChanged);
}

WatchPartyPttDerivedState WatchPartyPttButtonState::derived() const
{
    const bool hasVoice = m_session && m_voice;
    return WatchPartyPttDerivedState::of(m_holding, hasVoice, hasVoice && m_voice->isTalking(),
                                         hasVoice && m_voice->isRemoteTalking(), hasVoice && m_voice->isConnecting());
}

bool WatchPartyPttButtonState::talking() const { return m_session && m_voice && m_voice->isTalking(); }

double WatchPartyPttButtonState::level() const { return m_session && m_voice ? m_voice->micLevel() : 0.0; }

void WatchPartyPttButtonState::setHolding(bool holding)
{
    if (m_holding == holding)
        return;
    m_holding = holding;
    Q_EMIT buttonChanged();
}

void WatchPartyPttButtonState::_onMicPointerDown()
{
    if (!derived().pressEnabled)
        return;
    // Holding is set before any lookup so the loading pill appears at once, even if the voice
    // still has to be created.
    setHolding(true);
    refresh();
    if (!m_voice && m_session) {
        // The task starts running inside this call. With no old controller to tear down, a new one
        // is registered before the first wait, so the lookup right after can find it.
        WatchPartyVoiceController::ensureVoice();
        refresh();
    }
    if (!m_voice && m_session) {
        m_session->ensureWatchPartySyncAttached();
        refresh();
    }
    if (!m_voice)
        return;
    // The check at the top may have run without a controller, which counts as not busy. Now that
    // one is linked, another member's turn has to be checked again.
    if (m_voice->isRemoteTalking() && !m_voice->isTalking()) {
        setHolding(false);
        showVoiceSnack(QStringLiteral("نفر دیگر در حال صحبت است."));
        return;
    }
    // Haptics: nothing on the desktop.
    m_voice->startTalking();
}

void WatchPartyPttButtonState::_onMicPointerUp()
{
    // A press that was refused leaves holding false, so its release neither shows a message nor
    // reaches the controller.
    if (!m_holding)
        return;
    setHolding(false);
    refresh();
    if (!m_voice) {
        showVoiceSnack(QStringLiteral("اتصال صدا هنوز آماده نشده. چند ثانیه صبر کنید و دوباره بزنید."));
        return;
    }
    m_voice->releaseTalk();
}

// ---- sink -------------------------------------------------------------------

void WatchPartyRemoteAudioSinkState::setController(WatchPartyVoiceController *controller)
{
    if (m_controller == controller)
        return;
    m_controller = controller;
    Q_EMIT controllerChanged();
}

bool WatchPartyRemoteAudioSinkState::serving() const
{
    // Asks the registry on each call, so a sink whose controller has been replaced stops counting
    // as serving and does not rebind audio for it.
    return m_controller && WatchPartyVoiceController::findRegistered() == m_controller;
}

void WatchPartyRemoteAudioSinkState::afterFirstFrame()
{
    if (serving())
        m_controller->rebindRemoteAudio();
}
