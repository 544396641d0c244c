/*
 * Creates the libmpv engines of the player and the options for the engine that plays the custom
 * ad.
 */
#include "app/features/feature_video_player/presentation/player_engine_factory.h"

#include "platform/media_engine.h"

// The base class forwards createWith to create, and here it is the other way round. Both overrides
// must stay together: without this class's createWith the two would call each other endlessly.
PlayerEngine *MediaEngineFactory::create() { return createWith(MediaEngineOptions()); }

PlayerEngine *MediaEngineFactory::createWith(const MediaEngineOptions &options)
{
    // The library has to be initialised before an engine is constructed.
    ensurePlayerEngineInitialized();
    return new MediaEngine(options);
}

MediaEngineOptions adEngineOptions()
{
    MediaEngineOptions options;
    options.bufferSizeBytes = 10485760;
    options.logLevel = QStringLiteral("error");
    options.protocolWhitelist = {QStringLiteral("udp"),  QStringLiteral("rtp"),  QStringLiteral("tcp"),
                                 QStringLiteral("tls"),  QStringLiteral("data"), QStringLiteral("file"),
                                 QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("crypto")};
    return options;
}
