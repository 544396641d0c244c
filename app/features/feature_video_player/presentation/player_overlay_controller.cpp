/*
 * Keeps the state of what is drawn over the picture and lets three independent timers take parts
 * of it away again. Methods change the fields first and then emit the single overlayChanged
 * signal, which makes all bound properties re-read. Starting a timer again replaces its pending
 * callback, so the latest request decides when something disappears. Timer callbacks hold a
 * QPointer to the controller and do nothing once it is gone.
 */
#include "app/features/feature_video_player/presentation/player_overlay_controller.h"

#include <QPointer>

PlayerOverlayController::PlayerOverlayController(QObject *parent) : QObject(parent) {}

void PlayerOverlayController::resetForPage()
{
    m_seekDragging = false;
    m_holdSpeedVisible = false;
    m_seekDirection.clear();
    m_seekSeconds = 0;
    m_hudType = PlayerHudType::none;
    m_hudValue = 0.0;
    m_hud = PlayerHudOptions{};
    // The feedback state is already cleared, so callbacks left from the previous page would only
    // announce changes that did not happen.
    m_hudTimer.stop();
    m_seekTimer.stop();
    m_controlsVisible = true;
    scheduleControlsHide();
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::hideControls()
{
    m_hideTimer.stop();
    m_controlsVisible = false;
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::showControlsBriefly()
{
    // Pointer movement can call this often; the signal is sent only when the controls were hidden,
    // while the timer restarts in both cases.
    const bool changed = !m_controlsVisible;
    m_controlsVisible = true;
    scheduleControlsHide();
    if (changed)
        Q_EMIT overlayChanged();
}

void PlayerOverlayController::scheduleControlsHide()
{
    QPointer<PlayerOverlayController> self(this);
    m_hideTimer.start(controlsHideMs, [self] {
        // The state is tested when the timer fires, not when it starts, so a drag begun in between
        // keeps the controls up.
        if (!self || self->m_seekDragging || !self->m_controlsVisible)
            return;
        self->m_controlsVisible = false;
        Q_EMIT self->overlayChanged();
    });
}

void PlayerOverlayController::setSeekDragging(bool dragging)
{
    if (dragging) {
        m_seekDragging = true;
        m_hideTimer.stop();
        m_controlsVisible = true;
        Q_EMIT overlayChanged();
        return;
    }
    m_seekDragging = false;
    scheduleControlsHide();
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::showHoldSpeed(double rate)
{
    m_holdSpeedVisible = true;
    m_holdSpeedRate = rate;
    // Also sends overlayChanged, which is why the banner's fields are set before this call.
    hideControls();
}

void PlayerOverlayController::updateHoldSpeed(double rate)
{
    // A late rate update must not bring back a banner that has been hidden.
    if (!m_holdSpeedVisible)
        return;
    m_holdSpeedRate = rate;
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::hideHoldSpeed()
{
    m_holdSpeedVisible = false;
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::showHud(PlayerHudType type, const PlayerHudOptions &options)
{
    m_hudType = type;
    m_hudValue = options.value;
    m_hud = options;
    QPointer<PlayerOverlayController> self(this);
    m_hudTimer.start(options.hideAfter, [self] {
        if (!self)
            return;
        // Only the kind is reset; the value and texts stay until the next request, and `none` is
        // what marks the panel as hidden.
        self->m_hudType = PlayerHudType::none;
        Q_EMIT self->overlayChanged();
    });
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::hideHud()
{
    m_hudTimer.stop();
    if (m_hudType == PlayerHudType::none)
        return;
    m_hudType = PlayerHudType::none;
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::showSeekIndicator(bool forward, int seconds)
{
    // Repeated seeks replace the figure and do not add up: two 10 s seeks in a row show 10. An
    // empty direction means no indicator.
    m_seekDirection = forward ? QStringLiteral("forward") : QStringLiteral("backward");
    m_seekSeconds = seconds;
    QPointer<PlayerOverlayController> self(this);
    m_seekTimer.start(seekIndicatorMs, [self] {
        if (!self)
            return;
        self->m_seekDirection.clear();
        Q_EMIT self->overlayChanged();
    });
    Q_EMIT overlayChanged();
}
