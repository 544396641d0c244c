/*
 * Decides from the playback position which skip chip is visible, at most one after each position
 * update. Markers and dismissals are only inputs: they take effect in updateSkipChips, and
 * chipsChanged is sent only when visibility really changes.
 */
#include "app/features/feature_video_player/presentation/player_skip_controller.h"

void PlayerSkipController::setMarkers(std::optional<SkipMarker> intro, std::optional<SkipMarker> recap)
{
    introMarker = std::move(intro);
    recapMarker = std::move(recap);
    introDismissed = false;
    recapDismissed = false;
}

void PlayerSkipController::updateSkipChips(qint64 s)
{
    const auto inside = [s](const std::optional<SkipMarker> &marker) {
        return marker && marker->start <= s && s < marker->end;
    };
    bool recap = false;
    bool intro = false;
    // With a recap of 0 to 60 and an intro of 30 to 90, second 40 shows the recap and second 60
    // the intro. Once the recap is dismissed, second 40 shows the intro.
    if (!recapDismissed && inside(recapMarker))
        recap = true;
    else if (!introDismissed && inside(introMarker))
        intro = true;
    if (recap == m_showSkipRecap && intro == m_showSkipIntro)
        return;
    m_showSkipRecap = recap;
    m_showSkipIntro = intro;
    Q_EMIT chipsChanged();
}

void PlayerSkipController::dismissIntro()
{
    introDismissed = true;
    if (m_showSkipIntro) {
        m_showSkipIntro = false;
        Q_EMIT chipsChanged();
    }
}

void PlayerSkipController::dismissRecap()
{
    recapDismissed = true;
    if (m_showSkipRecap) {
        m_showSkipRecap = false;
        Q_EMIT chipsChanged();
    }
}

// The markers stay, so a later position inside a window shows its chip again.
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
