/*
 * Turns touch and wheel input over the picture into engine, overlay, display and settings calls,
 * and holds the pure arithmetic behind them. A drag or pinch is recorded at its start, each update
 * computes an absolute result from that record, and the end clears it, so the calls must arrive in
 * the order start, update, end. A hold works the same way around the stored restore rate, which
 * also marks the hold as running and makes drag calls return early. Engine requests are started
 * detached, so the handlers return without waiting for them. The zoom chip keeps separate state,
 * fed with zoom values through observe.
 */
#include "app/features/feature_video_player/presentation/player_gestures.h"

#include "app/features/feature_video_player/domain/player_engine_steps.h"
#include "app/features/feature_video_player/presentation/player_party_rules.h"
#include "platform/clock.h"
#include "toolkit/async.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {
QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The guarded pointer is taken by value so it lives in the coroutine across the delay. The overlay
// may be destroyed meanwhile, hence the check after the wait.
QCoro::Task<> hideHudLater(QPointer<PlayerOverlayController> overlay, qint64 ms)
{
    co_await Clock::instance().delay(ms);
    if (overlay)
        overlay->hideHud();
}
} // namespace

QString formatPlaybackTime(qint64 ms)
{
    // Negative times count as zero and part seconds are dropped: 59,999 ms reads 00:59 and
    // 3,725,000 ms reads 1:02:05.
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const qint64 hours = total / 3600;
    const qint64 minutes = total % 3600 / 60;
    const qint64 seconds = total % 60;
    if (hours == 0)
        return twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
    return QString::number(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
}

_PanAxis decidePanAxis(QPointF d)
{
    if (std::hypot(d.x(), d.y()) < 12)
        return _PanAxis::none;
    const double ax = std::abs(d.x());
    const double ay = std::abs(d.y());
    // A drag of (20, 10) is horizontal because 20 exceeds 13.5. At (20, 16) the limit is 21.6, so
    // the axis stays open and the next update tries again.
    if (ax > 1.35 * ay)
        return _PanAxis::horizontal;
    if (ay > 1.35 * ax)
        return _PanAxis::vertical;
    return _PanAxis::none;
}

qint64 scrubTargetMs(qint64 startMs, qint64 durationMs, double dx, double width)
{
    // In a 40-minute title, 200 units across a width of 800 give 2,400,000 * 0.25 * 0.35 = 210,000
    // ms. The width must not be zero and the duration must not be negative, or the division and
    // the clamp lose their meaning.
    const qint64 delta = std::llround(double(durationMs) * (dx / width) * 0.35);
    return std::clamp<qint64>(startMs + delta, 0, durationMs);
}

QString scrubDeltaText(qint64 startMs, qint64 targetMs)
{
    const qint64 difference = targetMs - startMs;
    if (difference >= 0)
        return QLatin1Char('+') + formatPlaybackTime(difference);
    return formatPlaybackTime(-difference);
}

double dragVolume(double startVolume, double h) { return std::clamp(startVolume + 1.2 * h, 0.0, 1.0); }
double dragBrightness(double startBrightness, double h) { return std::clamp(startBrightness + 1.2 * h, -0.8, 0.8); }
// Shifts the range of 1.6 onto 0..1, so neutral brightness 0 shows as 0.5.
double brightnessHudValue(double brightness) { return std::clamp((brightness + 0.8) / 1.6, 0.0, 1.0); }

double holdSpeedForOffset(double dx, double width)
{
    const double unit = std::clamp(0.38 * width, 120.0, 280.0);
    const double t = std::clamp(dx / unit, -1.0, 1.0);
    // The two slopes differ so that each end of the slide lands on its limit: 2 + 6 = 8 and 2 -
    // 1.9 = 0.1. At a width of 800 the unit is capped at 280, so 70 units right give t = 0.25 and
    // a speed of 3.5.
    const double raw = t >= 0 ? 2 + 6 * t : 2 + 1.9 * t;
    return std::clamp(std::round(raw * 10) / 10, 0.1, 8.0);
}

std::optional<double> wheelZoomFactor(double dy)
{
    if (dy == 0 || std::abs(dy) < 0.01)
        return std::nullopt;
    // The exponential form makes opposite steps cancel out: -100 gives about 1.197 and +100 its
    // reciprocal.
    return std::pow(1.0018, -dy);
}

int holdSpeedPulseMs(double rate)
{
    // Rates from 0.1 to 4.0 map to periods from 880 down to 140 ms, and faster rates stay at 140.
    // A rate of 2 gives 519 ms.
    const double t = std::clamp((rate - 0.1) / 3.9, 0.0, 1.0);
    return std::clamp(int(std::lround(880 - t * 740)), 120, 900);
}

bool holdSpeedReversed(double rate) { return rate < 0.95; }

int holdSpeedChevronCount(double rate)
{
    if (holdSpeedReversed(rate))
        return 1;
    if (rate >= 3.0)
        return 3;
    if (rate >= 1.5)
        return 2;
    return 1;
}

QString holdSpeedRateText(double rate)
{
    // The test is made on rounded tenths, so 1.98 reads "2x" rather than "2.0x".
    if (std::lround(rate * 10) % 10 == 0)
        return QString::number(std::lround(rate)) + QLatin1Char('x');
    return QString::number(rate, 'f', 1) + QLatin1Char('x');
}

void PlayerZoomIndicatorState::setDisplay(PlayerDisplayController *display)
{
    if (m_display == display)
        return;
    m_display = display;
    Q_EMIT displayChanged();
}

void PlayerZoomIndicatorState::observe(double zoom)
{
    m_zoom = zoom;
    // The reference moves only when the threshold is reached, so slow changes add up: from 1.0, a
    // zoom of 1.003 does not light the chip but 1.006 then does.
    if (std::abs(zoom - m_lastZoom) >= 0.004) {
        m_lastZoom = zoom;
        m_active = true;
        QPointer<PlayerZoomIndicatorState> self(this);
        m_timer.start(activeMs, [self] {
            if (!self)
                return;
            self->m_active = false;
            Q_EMIT self->changed();
        });
    }
    // Emitted below the threshold too, because the text and the zoomed state follow every observed
    // value.
    Q_EMIT changed();
}

void PlayerZoomIndicatorState::tap()
{
    if (!zoomed())
        return;
    if (m_display)
        m_display->resetZoom();
}

// A destructor cannot await, so the rate request is started detached. Without a running hold the
// engine and the banner are left alone.
_PlayerGestureLayerState::~_PlayerGestureLayerState()
{
    if (!holdRestoreRate)
        return;
    if (m_player)
        startDetached(m_player->setRate(*holdRestoreRate), QStringLiteral("rate"));
    if (m_overlay)
        m_overlay->hideHoldSpeed();
    holdRestoreRate.reset();
}

void _PlayerGestureLayerState::setPlayer(PlayerEngine *player)
{
    if (m_player == player)
        return;
    m_player = player;
    Q_EMIT playerChanged();
}

void _PlayerGestureLayerState::setOverlay(PlayerOverlayController *overlay)
{
    if (m_overlay == overlay)
        return;
    m_overlay = overlay;
    Q_EMIT controllersChanged();
}

void _PlayerGestureLayerState::setDisplay(PlayerDisplayController *display)
{
    if (m_display == display)
        return;
    m_display = display;
    Q_EMIT controllersChanged();
}

void _PlayerGestureLayerState::setSettings(VideoSettingsController *settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    Q_EMIT controllersChanged();
}

bool _PlayerGestureLayerState::locked() const { return m_display && m_display->controlsLocked(); }

void _PlayerGestureLayerState::_onTapToggleControls()
{
    if (m_overlay)
        m_overlay->showControlsBriefly();
}

void _PlayerGestureLayerState::gestureDoubleTap(double x, double width)
{
    const VideoSettingsController *s = m_settings;
    const qint64 skip = s ? qint64(s->skipDuration) : 10;
    // The exact middle counts as the right half. The skip is in seconds and is multiplied by 1000
    // for the seek.
    const qint64 jump = x >= width / 2 ? skip : -skip;
    if (locked())
        return;
    if (seekLocked || isSpeedLockedByWatchParty()) {
        showHostOnlySeekNotice();
        return;
    }
    PlayerOverlayController *o = m_overlay;
    if (!o || !m_player)
        return;
    o->showSeekIndicator(jump > 0, int(std::abs(jump)));
    startDetached(safeSeek(m_player, m_player->position() + jump * 1000), QStringLiteral("seek"));
}

void _PlayerGestureLayerState::gestureHoldStart()
{
    if (locked())
        return;
    if (isSpeedLockedByWatchParty()) {
        showSpeedHostOnlyMessage();
        return;
    }
    PlayerOverlayController *o = m_overlay;
    if (!o || !m_player)
        return;
    // The rate must be read before the engine is asked for 2.0, or the hold's own speed could be
    // what gets restored.
    holdRestoreRate = m_player->rate();
    holdRate = 2.0;
    startDetached(m_player->setRate(2.0), QStringLiteral("rate"));
    o->showHoldSpeed(2.0);
}

void _PlayerGestureLayerState::gestureHoldMove(double dx, double width)
{
    if (!holdRestoreRate || locked() || !m_player)
        return;
    const double speed = holdSpeedForOffset(dx, width);
    // Speeds come in steps of 0.1, so a difference under half a step means the same speed and
    // needs no new engine request.
    if (std::abs(speed - holdRate) < 0.05)
        return;
    holdRate = speed;
    startDetached(m_player->setRate(speed), QStringLiteral("rate"));
    if (m_overlay)
        m_overlay->updateHoldSpeed(speed);
}

void _PlayerGestureLayerState::_endHoldSpeed()
{
    PlayerOverlayController *o = m_overlay;
    if (!o && !holdRestoreRate)
        return;
    const VideoSettingsController *s = m_settings;
    // Without a recorded rate the configured playback speed applies, then 1.0. There is no lock
    // check here, so a hold begun before the controls were locked can still end.
    const double rate = holdRestoreRate ? *holdRestoreRate : s ? s->playbackSpeed : 1.0;
    if (m_player)
        startDetached(m_player->setRate(rate), QStringLiteral("rate"));
    if (o)
        o->hideHoldSpeed();
    holdRestoreRate.reset();
    holdRate = 2.0;
}

void _PlayerGestureLayerState::gestureDragStart(QPointF focal, int pointers)
{
    if (locked() || holdRestoreRate)
        return;
    if (pointers >= 2) {
        PlayerDisplayController *d = m_display;
        zoomAtPinchStart = d ? d->zoom : 1.0;
        offsetAtPinchStart = d ? d->zoomOffset : QPointF();
        pinchFocal = focal;
        return;
    }
    // Dropping the focal point makes two-pointer updates do nothing until a pinch start records a
    // new one.
    pinchFocal.reset();
    panStart = focal;
    panAxis = _PanAxis::none;
    scrubStart = m_player ? std::optional<qint64>(m_player->position()) : std::nullopt;
    const VideoSettingsController *s = m_settings;
    volumeAtStart = s ? s->volume : 1.0;
    PlayerDisplayController *d = m_display;
    brightnessAtStart = d ? d->brightness : 0.0;
}

void _PlayerGestureLayerState::gestureDragUpdate(QPointF focal, double scale, int pointers, double width, double height)
{
    if (locked() || holdRestoreRate)
        return;
    if (pointers >= 2) {
        PlayerDisplayController *d = m_display;
        if (!d || !pinchFocal)
            return;
        // The zoom is limited before the offset is derived from it, so both stop together at 0.5
        // or 3.0. From zoom 1 and no offset, scale 2 at (100, 50) gives zoom 2 and offset (-100,
        // -50).
        const double z = std::clamp(zoomAtPinchStart * scale, 0.5, 3.0);
        d->setZoom(offsetAtPinchStart + *pinchFocal * (zoomAtPinchStart - z), z);
        return;
    }
    if (!panStart)
        return;
    const QPointF d = focal - *panStart;
    // Once chosen, the axis holds until the drag ends or a new one starts, even if the finger
    // changes direction.
    if (panAxis == _PanAxis::none)
        panAxis = decidePanAxis(d);
    if (panAxis == _PanAxis::none)
        return;
    PlayerOverlayController *o = m_overlay;
    if (panAxis == _PanAxis::horizontal) {
        if (seekLocked || isSpeedLockedByWatchParty() || !o || !m_player || m_player->duration() <= 0 || !scrubStart)
            return;
        // Measured from the position at the drag's start; using the current position would add the
        // whole travel again on every update.
        const qint64 target = scrubTargetMs(*scrubStart, m_player->duration(), d.x(), width);
        startDetached(safeSeek(m_player, target), QStringLiteral("seek"));
        PlayerHudOptions hud;
        hud.hideAfter = 700;
        hud.seekFrom = formatPlaybackTime(*scrubStart);
        hud.seekTo = formatPlaybackTime(target);
        hud.seekDelta = scrubDeltaText(*scrubStart, target);
        o->showHud(PlayerHudType::seek, hud);
        return;
    }
    if (!o)
        return;
    // The y coordinate grows downwards, hence the minus. Moving up 200 in a height of 800 gives
    // 0.25, which raises a volume of 0.5 to 0.8.
    const double h = -d.y() / height;
    PlayerHudOptions hud;
    // The side is taken from where the drag began, so crossing the middle does not switch between
    // volume and brightness.
    if (panStart->x() >= width / 2) {
        const double v = dragVolume(volumeAtStart, h);
        if (m_settings)
            m_settings->setVolume(v);
        hud.value = v;
        o->showHud(PlayerHudType::volume, hud);
        return;
    }
    if (PlayerDisplayController *display = m_display) {
        const double b = dragBrightness(brightnessAtStart, h);
        display->setBrightness(b);
        hud.value = brightnessHudValue(b);
    } else {
        hud.value = std::clamp(0.9 * h, 0.12, 1.0);
    }
    o->showHud(PlayerHudType::brightness, hud);
}

void _PlayerGestureLayerState::gestureDragEnd(double velocityY, int pointers)
{
    if (locked()) {
        clearDrag();
        return;
    }
    if (holdRestoreRate)
        return;
    // This must come before the clearing below, which erases the axis and start it reads.
    if (pointers <= 1 && panAxis == _PanAxis::vertical && panStart && velocityY > 900)
        Q_EMIT swipeDown();
    clearDrag();
    startDetached(hideHudLater(m_overlay, dragHudHideMs), QStringLiteral("feedback hide"));
}

void _PlayerGestureLayerState::gestureWheel(double dy, QPointF position)
{
    if (locked())
        return;
    PlayerDisplayController *d = m_display;
    PlayerOverlayController *o = m_overlay;
    const std::optional<double> factor = wheelZoomFactor(dy);
    if (!d || !o || !factor)
        return;
    d->zoomAround(position, *factor);
    o->showControlsBriefly();
}

// The recorded volume, brightness and zoom values may stay, since the next start overwrites those
// it uses.
void _PlayerGestureLayerState::clearDrag()
{
    panAxis = _PanAxis::none;
    panStart.reset();
    scrubStart.reset();
    pinchFocal.reset();
}
