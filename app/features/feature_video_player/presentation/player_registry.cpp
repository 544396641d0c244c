#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"

#include "app/core/services/seams.h"
#include "app/features/feature_video_player/presentation/player_satellites.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QTimer>

void registerPlayerControllers()
{
    auto &registry = ControllerRegistry::instance();
    if (!registry.isRegistered<PlayerOverlayController>())
        registry.putLazy<PlayerOverlayController>([] { return new PlayerOverlayController; });
    if (!registry.isRegistered<PlayerSkipController>())
        registry.putLazy<PlayerSkipController>([] { return new PlayerSkipController; });
    if (!registry.isRegistered<PlayerSessionController>())
        registry.putLazy<PlayerSessionController>([] { return new PlayerSessionController; });
    if (!registry.isRegistered<PlayerDisplayController>())
        registry.putLazy<PlayerDisplayController>([] { return new PlayerDisplayController; });
    registry.get<PlayerOverlayController>();
    registry.get<PlayerSkipController>();
    registry.get<PlayerSessionController>();
    registry.get<PlayerDisplayController>();
}

void releasePlayer(NewPageVideoPlayerController *controller)
{
    if (controller)
        controller->dispose();
}

void disposeMainPlayerControllers()
{
    auto &registry = ControllerRegistry::instance();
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
        WatchPartyPlayback *party = locator().find<WatchPartyPlayback>();
        if (party && party->hasActivePartySession())
            return;
        QTimer::singleShot(0, &Router::instance(), [] { disposeRegisteredPlayerControllers(); });
    });
}
