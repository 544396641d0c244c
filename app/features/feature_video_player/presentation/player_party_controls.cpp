/*
 * Lets the watch party steer the player without knowing its classes. Each call looks up the page,
 * overlay or settings in the controller registry and does nothing, or returns nullptr, when that
 * controller is not registered. No pointers are kept, so a page may come and go between calls. The
 * seek, the notice and the disposal are passed on to free functions.
 */
#include "app/features/feature_video_player/presentation/player_party_controls.h"

#include "toolkit/controller_registry.h"
#include "app/features/feature_video_player/data/models/playback_failure.h"
#include "app/features/feature_video_player/domain/player_engine_steps.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_overlay_controller.h"
#include "app/features/feature_video_player/presentation/player_party_rules.h"
#include "app/features/feature_video_player/presentation/player_registry.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"

#include <cmath>

PlayerEngine *PlayerPartyControls::registeredPlayer()
{
    auto *page = ControllerRegistry::instance().find<NewPageVideoPlayerController>();
    return page ? page->player() : nullptr;
}

QCoro::Task<bool> PlayerPartyControls::safeSeek(QPointer<PlayerEngine> engine, qint64 positionMs)
{
    // The leading :: is essential: without it the name would resolve to this member and the call
    // would recurse.
    return ::safeSeek(std::move(engine), positionMs);
}

void PlayerPartyControls::showHostOnlySeekNotice() { ::showHostOnlySeekNotice(); }

void PlayerPartyControls::showPartyRate(double rate)
{
    auto *overlay = ControllerRegistry::instance().find<PlayerOverlayController>();
    if (!overlay)
        return;
    // Near 1x the banner would only say "normal speed".
    if (std::abs(rate - 1.0) >= 0.08) {
        // showHoldSpeed also hides the controls, so it is used just for the first appearance. With
        // the banner up, a change from 1.25 to 1.5 updates the figure and leaves the controls
        // alone.
        if (overlay->holdSpeedVisible())
            overlay->updateHoldSpeed(rate);
        else
            overlay->showHoldSpeed(rate);
    } else if (overlay->holdSpeedVisible()) {
        // A rate such as 1.05, only 0.05 away from normal, takes a visible banner down.
        overlay->hideHoldSpeed();
    }
}

void PlayerPartyControls::refreshPlayerControllerViews()
{
    if (auto *page = ControllerRegistry::instance().find<NewPageVideoPlayerController>())
        Q_EMIT page->updated();
}

void PlayerPartyControls::setSettingsVolume(double volume)
{
    if (auto *settings = ControllerRegistry::instance().find<VideoSettingsController>())
        settings->setVolume(volume);
}

QString PlayerPartyControls::playbackFailureMessage(std::exception_ptr error)
{
    return PlaybackFailure::fromError(std::move(error)).message;
}

void PlayerPartyControls::disposePlayerControllersAfterFrame() { disposeRegisteredPlayerControllersAfterFrame(); }
