#include "app/features/feature_video_player/presentation/feature_new_video_player.h"

#include "app/core/review/review_prompt_service.h"
#include "app/core/services/seams_watch_party.h"
#include "app/features/feature_video_player/data/repository/video_player_repository.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_party_rules.h"
#include "app/features/feature_video_player/presentation/player_platform_service.h"
#include "app/features/feature_video_player/presentation/player_registry.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/debug_log.h"
#include "platform/media_engine.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QGuiApplication>

FeatureNewVideoPlayerState::FeatureNewVideoPlayerState(QObject *parent) : PageController(parent) {}

FeatureNewVideoPlayerState::~FeatureNewVideoPlayerState() { dispose(); }

void FeatureNewVideoPlayerState::setInline(bool on)
{
    if (m_isInline == on)
        return;
    m_isInline = on;
    Q_EMIT isInlineChanged();
}

void FeatureNewVideoPlayerState::setLifecycleWindow(QWindow *window)
{
    if (m_lifecycleObserver.window() == window)
        return;
    m_lifecycleObserver.setWindow(window);
    Q_EMIT lifecycleWindowChanged();
}

PlayerPipService *FeatureNewVideoPlayerState::pipService() const { return locator().find<PlayerPipService>(); }

PlayerEngine *FeatureNewVideoPlayerState::engine() const
{
    return m_core && m_core->hasPlayer() ? m_core->player() : nullptr;
}

void FeatureNewVideoPlayerState::onRoute(const RouteEntry &route)
{
    const QVariantMap args = route.arguments.typeId() == QMetaType::QVariantMap ? route.arguments.toMap() : QVariantMap();
    start(args);
}

void FeatureNewVideoPlayerState::start(const QVariantMap &routeArguments)
{
    if (m_started)
        return;
    m_started = true;
    try {
        ensurePlayerEngineInitialized();
    } catch (...) {
        debugLog(QStringLiteral("🎬 [Playback] media engine unavailable: ") + describeException(std::current_exception()));
    }
    // An earlier player goes first: its session's stop is posted now, before
    // this page starts one.
    disposeMainPlayerControllers();
    takeSatellites();
    makeCore(routeArguments);
    // The review prompt waits while the player is open.
    if (auto review = locator().find<ReviewPromptService>())
        review->beginSuppression();
    m_lifecycle = connect(&m_lifecycleObserver, &DesktopLifecycleObserver::changed, this,
                          &FeatureNewVideoPlayerState::onLifecycleChanged);
    // Inline, the party's lobby keeps its own window frame.
    if (!m_isInline)
        startDetached(PlayerPlatformService::applyPlayerFrame(), QStringLiteral("player frame"));

    PlayerEngine *engine = makeEngine();
    bindWakeLock(engine);
    bindPip(engine);
    if (engine) {
        m_settings->attachPlayer(engine);
        m_pickers->setEngine(engine);
    }
    syncParty();
    Q_EMIT started();
    if (engine)
        startDetached(m_core->prepareAndStartPlayback(), QStringLiteral("playback start"));
}

void FeatureNewVideoPlayerState::takeSatellites()
{
    // A display controller made just now keeps the picture settings it
    // loaded from the store; one left by an earlier page goes back to a
    // neutral picture (its aspect mode stays). The page starts with the
    // controls hidden.
    const bool displayExisted = ControllerRegistry::instance().find<PlayerDisplayController>() != nullptr;
    m_satellites = registerPlayerControllers();
    if (m_satellites.overlay)
        m_satellites.overlay->resetForPage();
    if (m_satellites.session)
        m_satellites.session->resetForPage();
    if (m_satellites.display && displayExisted)
        m_satellites.display->resetPicture();
    if (m_satellites.overlay)
        m_satellites.overlay->hideControls();
}

void FeatureNewVideoPlayerState::makeCore(const QVariantMap &routeArguments)
{
    auto &registry = ControllerRegistry::instance();
    // Registered too for the subtitle files loaded into the page.
    m_settings = registry.putDetached(new VideoSettingsController);
    m_satellites.settings = m_settings;
    std::shared_ptr<VideoPlayerUseCase> useCase;
    if (locator().isRegistered<VideoPlayerUseCase>())
        useCase = locator().getShared<VideoPlayerUseCase>();
    m_core = registry.putDetached(
        new NewPageVideoPlayerController(useCase, partyOrRouteArguments(routeArguments), m_satellites));
    m_pickers = new PlayerQuickPickers(&m_core->stream(), m_settings, m_satellites.overlay, this);
    connect(m_core, &NewPageVideoPlayerController::updated, m_pickers, &PlayerQuickPickers::refresh);
    connect(m_settings, &VideoSettingsController::changed, m_pickers, &PlayerQuickPickers::refresh);
}

PlayerEngine *FeatureNewVideoPlayerState::makeEngine()
{
    try {
        PlayerEngine *engine = m_core->player();
        auto &registry = ControllerRegistry::instance();
        registry.putDetached(m_core->controller());
        m_core->controller()->setParent(nullptr);
        return engine;
    } catch (...) {
        debugLog(QStringLiteral("🎬 [Playback] the player could not be created: ")
                 + describeException(std::current_exception()));
        return nullptr;
    }
}

void FeatureNewVideoPlayerState::bindPip(PlayerEngine *engine)
{
    auto *pip = locator().find<PlayerPipService>();
    if (!pip || !engine)
        return;
    m_pipGeneration = pip->attach(engine);
    // The host leaves full screen for the mini window, which comes back as a
    // window: the page's full-screen flag follows, or the next F would only
    // "leave" a full screen that is no longer there.
    connect(pip, &PlayerPipService::isActiveChanged, this, [this, pip] {
        if (!m_disposed && m_core && pip->isActive() && pip->generation() == m_pipGeneration)
            m_core->setDesktopFullscreen(false);
    });
}

void FeatureNewVideoPlayerState::syncParty()
{
    WatchPartyPlayback *party = locator().find<WatchPartyPlayback>();
    if (!party || !m_core)
        return;
    if (party->isInWatchPartyPlayback(m_core->content().arguments)) {
        if (m_core->hasPlayer())
            party->attachWatchPartySync(m_core->player());
    } else if (!m_isInline) {
        party->detachWatchPartySync();
    }
}

void FeatureNewVideoPlayerState::onFirstFrame()
{
    // The party may have settled on its playback while the page was drawn.
    if (!m_disposed)
        syncParty();
}

void FeatureNewVideoPlayerState::bindWakeLock(PlayerEngine *engine)
{
    if (locator().isRegistered<PlayerWakeLockRegistry>())
        m_wakeLockSession = locator().getShared<PlayerWakeLockRegistry>()->open();
    if (!m_wakeLockSession)
        return;
    startDetached(m_wakeLockSession->ensureAwake(), QStringLiteral("PlayerWakeLockSession.ensureAwake"));
    // Every playing event asserts the lock again; picture-in-picture decides
    // whether it holds once the application is in the background.
    if (engine) {
        m_playingSubscription = connect(engine, &PlayerEngine::playingChanged, this, [this] {
            if (!m_disposed && m_wakeLockSession)
                startDetached(m_wakeLockSession->ensureAwake(), QStringLiteral("PlayerWakeLockSession.ensureAwake"));
        });
    } else {
        debugLog(QStringLiteral("Wakelock play bind failed: the page has no engine"));
    }
    if (PlayerPipService *pip = locator().find<PlayerPipService>()) {
        m_pipWorker = connect(pip, &PlayerPipService::isActiveChanged, this, [this, pip] {
            if (m_disposed || !m_wakeLockSession)
                return;
            if (pip->isActive())
                startDetached(m_wakeLockSession->markBackground(true), QStringLiteral("PlayerWakeLockSession.markBackground"));
            else if (!m_inForeground)
                startDetached(m_wakeLockSession->markBackground(false), QStringLiteral("PlayerWakeLockSession.markBackground"));
        });
    }
    // Once more, in case a playing event came before the binding.
    if (!m_disposed)
        startDetached(m_wakeLockSession->ensureAwake(), QStringLiteral("PlayerWakeLockSession.ensureAwake"));
}

void FeatureNewVideoPlayerState::onLifecycleChanged(AppLifecycleState state)
{
    // A closing page no longer follows the application.
    if (m_disposed || !m_started)
        return;
    PlayerEngine *player = engine();
    switch (state) {
    case AppLifecycleState::resumed:
        m_inForeground = true;
        m_wasPlayingBeforeBackground.reset();
        m_backgroundTimer.stop();
        if (m_wakeLockSession)
            startDetached(m_wakeLockSession->markForeground(), QStringLiteral("PlayerWakeLockSession.markForeground"));
        break;
    case AppLifecycleState::inactive:
        if (player)
            m_wasPlayingBeforeBackground = player->playing();
        break;
    case AppLifecycleState::hidden:
        if (player && !m_wasPlayingBeforeBackground)
            m_wasPlayingBeforeBackground = player->playing();
        break;
    case AppLifecycleState::paused: {
        m_inForeground = false;
        // In picture-in-picture a stream that was playing goes on playing.
        PlayerPipService *pip = locator().find<PlayerPipService>();
        if (pip && pip->isActive() && player && !player->playing()) {
            const bool wasPlaying = m_wasPlayingBeforeBackground.value_or(pip->wasPlaying());
            if (wasPlaying)
                startDetached(player->play(), QStringLiteral("resume in picture-in-picture"));
        }
        scheduleBackgroundCheck();
        break;
    }
    case AppLifecycleState::detached:
        m_wasPlayingBeforeBackground.reset();
        m_backgroundTimer.stop();
        if (m_wakeLockSession)
            startDetached(m_wakeLockSession->disposeAsync(), QStringLiteral("PlayerWakeLockSession.disposeAsync"));
        break;
    }
}

void FeatureNewVideoPlayerState::scheduleBackgroundCheck()
{
    // Decided only a moment after leaving the front: a quick return cancels
    // it, and until then the screen stays awake as it was.
    m_backgroundTimer.start(backgroundCheckMs, [this] {
        if (m_disposed || m_inForeground || !m_wakeLockSession)
            return;
        const PlayerPipService *pip = locator().find<PlayerPipService>();
        startDetached(m_wakeLockSession->markBackground(pip && pip->isActive()),
                      QStringLiteral("PlayerWakeLockSession.markBackground"));
    });
}

void FeatureNewVideoPlayerState::dispose()
{
    if (m_disposed || !m_started)
        return;
    m_disposed = true;
    if (auto review = locator().find<ReviewPromptService>())
        review->endSuppression();
    // Inline, the party's lobby keeps its sync running.
    if (!m_isInline)
        if (WatchPartyPlayback *party = locator().find<WatchPartyPlayback>())
            party->detachWatchPartySync();
    // A closing page no longer follows the application or the engine.
    disconnect(m_lifecycle);
    m_wasPlayingBeforeBackground.reset();
    m_backgroundTimer.stop();
    disconnect(m_pipWorker);
    disconnect(m_playingSubscription);
    // The engine's shutdown starts here, before the screen may sleep again.
    try {
        if (m_core)
            m_core->dispose();
    } catch (...) {
    }
    if (m_wakeLockSession)
        m_wakeLockSession->releaseSync();
    if (m_core)
        m_core->setDesktopFullscreen(false);
    PlayerPipService *pip = locator().find<PlayerPipService>();
    const bool newerPlayer = pip && m_pipGeneration != 0 && pip->generation() != m_pipGeneration;
    if (pip)
        pip->dispose(m_pipGeneration);
    // Not when a newer player page has taken the window meanwhile.
    if (!m_isInline && !newerPlayer)
        startDetached(PlayerPlatformService::restoreDesktopWindow(), QStringLiteral("desktop frame"));
    // This page's controllers only (a newer page may have put its own); the
    // core's close step posts the stop.
    auto &registry = ControllerRegistry::instance();
    if (m_settings && registry.find<VideoSettingsController>() == m_settings)
        registry.forceDelete<VideoSettingsController>();
    if (m_core && registry.find<NewPageVideoPlayerController>() == m_core) {
        registry.forceDelete<NewPageVideoPlayerController>();
        registry.forceDelete<VideoPlayerViewController>();
    }
    // Inline, the lasting controllers go with the party's playback.
    if (m_isInline) {
        WatchPartyPlayback *party = locator().find<WatchPartyPlayback>();
        if (!(party && party->isWatchPartyInlinePlayback()))
            disposeRegisteredPlayerControllersAfterFrame();
    }
}
