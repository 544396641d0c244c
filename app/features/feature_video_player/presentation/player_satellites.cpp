#include "app/features/feature_video_player/presentation/player_satellites.h"

namespace {
constexpr int controlsHideMs = 2000;
}

PlayerSessionController::PlayerSessionController(QObject *parent) : QObject(parent)
{
    m_renewalTimer.setSingleShot(true);
}

PlayerSessionController::~PlayerSessionController()
{
    // Deleted with the playback: no renewal may reach a closed page.
    onRenewed = nullptr;
    m_renewalTimer.stop();
    m_countdownTimer.stop();
}

void PlayerSessionController::attachManifest(std::optional<PlaybackManifest> next)
{
    manifest = std::move(next);
    renewFailures = 0;
    m_renewalTimer.stop();
}

void PlayerSessionController::cancelAutoNext()
{
    ++autoNextToken;
    m_countdownTimer.stop();
    if (m_autoNextVisible) {
        m_autoNextVisible = false;
        Q_EMIT autoNextChanged();
    }
}

void PlayerSessionController::resetForPage()
{
    cancelAutoNext();
    if (m_autoNextSeconds != 5) {
        m_autoNextSeconds = 5;
        Q_EMIT autoNextChanged();
    }
    if (m_weakNetwork) {
        m_weakNetwork = false;
        Q_EMIT weakNetworkChanged();
    }
    stillWatchingCount = 0;
    renewFailures = 0;
    onRenewed = nullptr;
    manifest.reset();
    m_renewalTimer.stop();
}

void PlayerSkipController::setMarkers(std::optional<SkipMarker> intro, std::optional<SkipMarker> recap)
{
    introMarker = std::move(intro);
    recapMarker = std::move(recap);
    introDismissed = false;
    recapDismissed = false;
}

void PlayerSkipController::resetSkipState()
{
    introDismissed = false;
    recapDismissed = false;
    if (m_showSkipIntro || m_showSkipRecap) {
        m_showSkipIntro = false;
        m_showSkipRecap = false;
        Q_EMIT chipsChanged();
    }
}

PlayerOverlayController::PlayerOverlayController(QObject *parent) : QObject(parent)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(controlsHideMs);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        m_controlsVisible = false;
        Q_EMIT overlayChanged();
    });
}

void PlayerOverlayController::resetForPage()
{
    m_seekDragging = false;
    m_holdSpeedVisible = false;
    m_seekDirection.clear();
    m_seekSeconds = 0;
    m_hudType = PlayerHudType::none;
    m_hudValue = 0.0;
    for (QString &text : m_hudTexts)
        text.clear();
    m_controlsVisible = true;
    m_hideTimer.start();
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::hideControls()
{
    m_hideTimer.stop();
    m_controlsVisible = false;
    Q_EMIT overlayChanged();
}

void PlayerOverlayController::showHoldSpeed(double rate)
{
    m_holdSpeedVisible = true;
    m_holdSpeedRate = rate;
    hideControls();
}

void PlayerOverlayController::updateHoldSpeed(double rate)
{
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

void PlayerDisplayController::setControlsLocked(bool locked)
{
    if (m_controlsLocked == locked)
        return;
    m_controlsLocked = locked;
    Q_EMIT displayChanged();
}

void PlayerDisplayController::resetPicture()
{
    zoom = 1.0;
    zoomOffset = QPointF();
    brightness = 0.0;
    contrast = 1.0;
    saturation = 1.0;
    m_controlsLocked = false;
    Q_EMIT displayChanged();
}
