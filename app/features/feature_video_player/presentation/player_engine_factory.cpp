#include "app/features/feature_video_player/presentation/player_engine_factory.h"

#include "platform/media_engine.h"

PlayerEngine *MediaEngineFactory::create()
{
    ensurePlayerEngineInitialized();
    return new MediaEngine();
}
