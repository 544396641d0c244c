/*
 * Creates, hands out and tears down the controllers behind a player page, all through the shared
 * ControllerRegistry. Registration can be repeated: existing controllers are kept, and the answer
 * is a set of plain pointers to them. Teardown deletes the four lasting controllers first and then
 * the page's own, where the core is released before the registry deletes it. A watch party found
 * in the service locator hears of the player before the core gives it up, and an active party
 * session stops the delayed teardown.
 */
#include "app/features/feature_video_player/presentation/player_registry.h"

#include "app/core/services/seams_watch_party.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_overlay_controller.h"
#include "app/features/feature_video_player/presentation/player_session_controller.h"
#include "app/features/feature_video_player/presentation/player_skip_controller.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QTimer>

PlayerSatellites registerPlayerControllers()
{
    auto &registry = ControllerRegistry::instance();
    // The check keeps a controller that an earlier page registered, so a second call does not
    // replace it and lose its state.
    if (!registry.isRegistered<PlayerOverlayController>())
        registry.putLazy<PlayerOverlayController>([] { return new PlayerOverlayController; });
    if (!registry.isRegistered<PlayerSkipController>())
        registry.putLazy<PlayerSkipController>([] { return new PlayerSkipController; });
    if (!registry.isRegistered<PlayerSessionController>())
        registry.putLazy<PlayerSessionController>([] { return new PlayerSessionController; });
    if (!registry.isRegistered<PlayerDisplayController>())
        registry.putLazy<PlayerDisplayController>([] { return new PlayerDisplayController; });
    PlayerSatellites satellites;
    // The lazy entries are only recipes until here; get is what makes each controller exist.
    satellites.overlay = registry.get<PlayerOverlayController>();
    satellites.skip = registry.get<PlayerSkipController>();
    satellites.session = registry.get<PlayerSessionController>();
    satellites.display = registry.get<PlayerDisplayController>();
    return satellites;
}

void releasePlayer(NewPageVideoPlayerController *controller)
{
    if (!controller)
        return;
    // The party must hear of the player while controller->player() still answers it, so this comes
    // before dispose. Without a player there is nothing to report.
    if (controller->hasPlayer())
        if (WatchPartyPlayback *party = locator().find<WatchPartyPlayback>())
            party->playerReleased(controller->player());
    controller->dispose();
}

void disposeMainPlayerControllers()
{
    auto &registry = ControllerRegistry::instance();
    // find does not create a core just to dispose of it, as get would for a lazy entry.
    if (auto *core = registry.find<NewPageVideoPlayerController>())
        releasePlayer(core);
    registry.forceDelete<VideoSettingsController>();
    registry.forceDelete<NewPageVideoPlayerController>();
    registry.forceDelete<VideoPlayerViewController>();
}

void disposeRegisteredPlayerControllers()
{
    auto &registry = ControllerRegistry::instance();
    registry.forceDelete<PlayerOverlayController>();
    registry.forceDelete<PlayerSkipController>();
    registry.forceDelete<PlayerSessionController>();
    registry.forceDelete<PlayerDisplayController>();
    disposeMainPlayerControllers();
}

void disposeRegisteredPlayerControllersAfterFrame()
{
    // The next frame, then a queued call.
    QTimer::singleShot(16, &Router::instance(), [] {
        // The party is looked up when the timer fires, not when the call is made, so a session
        // that starts within those 16 ms still keeps the controllers.
        WatchPartyPlayback *party = locator().find<WatchPartyPlayback>();
        if (party && party->hasActivePartySession())
            return;
        // The zero delay lets the events already queued run before the controllers they may use
        // are deleted.
        QTimer::singleShot(0, &Router::instance(), [] { disposeRegisteredPlayerControllers(); });
    });
}
