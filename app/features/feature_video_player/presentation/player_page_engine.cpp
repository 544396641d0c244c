/*
 * Creates the page's engine and picture on demand and starts the engine's shutdown once, either by
 * request or from the destructor.
 */
#include "app/features/feature_video_player/presentation/player_page_engine.h"

#include "app/features/feature_video_player/domain/player_engine_steps.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

PlayerPageEngine::~PlayerPageEngine() { shutDown(); }

PlayerEngine *PlayerPageEngine::engine()
{
    if (!m_engine) {
        PlayerEngineFactory *factory = locator().find<PlayerEngineFactory>();
        MediaEngineFactory fallback;
        // A registered factory wins; the local one stands in when none is registered and is needed
        // just for this call.
        m_engine = (factory ? factory : &fallback)->create();
        // The engine outlives the page until its shutdown has finished.
        m_engine->setParent(nullptr);
    }
    return m_engine;
}

VideoPlayerViewController *PlayerPageEngine::view(QObject *parent)
{
    // Asking for the picture also makes the engine. Later calls return the same object and ignore
    // their `parent`.
    if (!m_view)
        m_view = new VideoPlayerViewController(engine(), parent);
    return m_view;
}

void PlayerPageEngine::shutDown()
{
    if (m_shutDown)
        return;
    // Set before the work starts, so the destructor does not begin a second shutdown after an
    // explicit one.
    m_shutDown = true;
    if (m_engine)
        startDetached(_disposePlayerSafely(m_engine), QStringLiteral("engine shutdown"));
}
