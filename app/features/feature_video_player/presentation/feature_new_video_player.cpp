#include "app/features/feature_video_player/presentation/feature_new_video_player.h"

#include "app/core/review/review_prompt_service.h"
#include "app/core/services/seams.h"
#include "app/features/feature_video_player/data/repository/video_player_repository.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_platform_service.h"
#include "app/features/feature_video_player/presentation/player_satellites.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/debug_log.h"
#include "platform/media_engine.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QGuiApplication>

DesktopLifecycleObserver::DesktopLifecycleObserver(QObject *parent) : QObject(parent)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, &DesktopLifecycleObserver::onApplicationState);
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { Q_EMIT changed(AppLifecycleState::detached); });
    }
}

void DesktopLifecycleObserver::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    disconnect(m_visibility);
    m_window = window;
    m_minimised = window && (window->visibility() == QWindow::Minimized || window->visibility() == QWindow::Hidden);
    if (window)
        m_visibility = connect(window, &QWindow::visibilityChanged, this, &DesktopLifecycleObserver::onVisibility);
}

void DesktopLifecycleObserver::onApplicationState(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        // A click on the task bar entry activates a window still minimised
        // for a moment: it is back in front once it is shown.
        if (!m_minimised)
            Q_EMIT changed(AppLifecycleState::resumed);
        break;
    case Qt::ApplicationInactive:
        Q_EMIT changed(AppLifecycleState::inactive);
        break;
    case Qt::ApplicationHidden:
        Q_EMIT changed(AppLifecycleState::hidden);
        break;
    case Qt::ApplicationSuspended:
        Q_EMIT changed(AppLifecycleState::paused);
        break;
    }
}

void DesktopLifecycleObserver::onVisibility(QWindow::Visibility visibility)
{
    const bool minimised = visibility == QWindow::Minimized || visibility == QWindow::Hidden;
    if (minimised == m_minimised)
        return;
    m_minimised = minimised;
    if (minimised) {
        Q_EMIT changed(AppLifecycleState::hidden);
        Q_EMIT changed(AppLifecycleState::paused);
    } else {
        Q_EMIT changed(AppLifecycleState::resumed);
    }
}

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

PlayerDisplayController *FeatureNewVideoPlayerState::displayController() const
{
    return m_started ? ControllerRegistry::instance().find<PlayerDisplayController>() : nullptr;
}

PlayerSessionController *FeatureNewVideoPlayerState::sessionController() const
{
    return m_started ? ControllerRegistry::instance().find<PlayerSessionController>() : nullptr;
}

PlayerSkipController *FeatureNewVideoPlayerState::skipController() const
{
    return m_started ? ControllerRegistry::instance().find<PlayerSkipController>() : nullptr;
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
    // 1. The engine library.
    try {
        ensurePlayerEngineInitialized();
    } catch (...) {
        debugLog(QStringLiteral("🎬 [Playback] media engine unavailable: ") + describeException(std::current_exception()));
    }
    // 2. What an earlier player left behind (its stop is posted now).
    disposeMainPlayerControllers();
    // 4-8. The satellites, reset for this page; controls start hidden. A
    // display controller made just now keeps the picture settings it loaded
    // from the store; one left by an earlier page goes back to a neutral
    // picture (its aspect mode stays).
    auto &registry = ControllerRegistry::instance();
    const bool displayExisted = registry.find<PlayerDisplayController>() != nullptr;
    registerPlayerControllers();
    m_overlay = registry.get<PlayerOverlayController>();
    if (m_overlay)
        m_overlay->resetForPage();
    if (auto *session = registry.get<PlayerSessionController>())
        session->resetForPage();
    if (auto *display = registry.get<PlayerDisplayController>(); display && displayExisted)
        display->resetPicture();
    if (m_overlay)
        m_overlay->hideControls();

    // 9. The core controller over the route's (or the party's) arguments.
    QVariantMap arguments = routeArguments;
    WatchPartyPlayback *party = locator().find<WatchPartyPlayback>();
    if (party)
        if (auto stored = party->partyArguments())
            arguments = *stored;
    std::shared_ptr<VideoPlayerUseCase> useCase;
    if (locator().isRegistered<VideoPlayerUseCase>())
        useCase = locator().getShared<VideoPlayerUseCase>();
    m_core = registry.putDetached(new NewPageVideoPlayerController(useCase, arguments));

    // 10. The review prompt waits while the player is open.
    if (auto review = locator().find<ReviewPromptService>())
        review->beginSuppression();

    // 11. The page follows the application's lifecycle.
    m_lifecycle = connect(&m_lifecycleObserver, &DesktopLifecycleObserver::changed, this,
                          &FeatureNewVideoPlayerState::onLifecycleChanged);

    // 12. The player frame.
    if (!m_isInline)
        startDetached(PlayerPlatformService::applyPlayerFrame(), QStringLiteral("player frame"));

    PlayerEngine *engine = nullptr;
    try {
        engine = m_core->player();
        registry.putDetached(m_core->controller());
        m_core->controller()->setParent(nullptr);
    } catch (...) {
        debugLog(QStringLiteral("🎬 [Playback] the player could not be created: ")
                 + describeException(std::current_exception()));
    }
    // 13-15. The screen stays awake while the page is in front or in
    // picture-in-picture.
    bindWakeLock(engine);
    // 16. Picture-in-picture follows this page's engine.
    if (auto *pip = locator().find<PlayerPipService>(); pip && engine) {
        m_pipGeneration = pip->attach(engine);
        // The host leaves full screen for the mini window, which comes back
        // as a window: the page's full-screen flag follows, or the next F
        // would only "leave" a full screen that is no longer there.
        connect(pip, &PlayerPipService::isActiveChanged, this, [this, pip] {
            if (!m_disposed && m_core && pip->isActive() && pip->generation() == m_pipGeneration)
                m_core->setDesktopFullscreen(false);
        });
    }
    // 17. The settings, applied to the engine.
    m_settings = registry.putDetached(new VideoSettingsController);
    if (engine)
        m_settings->attachPlayer(engine);
    // 18. Party sync.
    syncParty();
    Q_EMIT started();
    // 19. Playback.
    if (engine)
        startDetached(m_core->prepareAndStartPlayback(), QStringLiteral("playback start"));
}

void FeatureNewVideoPlayerState::syncParty()
{
    WatchPartyPlayback *party = locator().find<WatchPartyPlayback>();
    if (!party || !m_core)
        return;
    if (party->isInWatchPartyPlayback(m_core->arguments)) {
        if (m_core->hasPlayer())
            party->attachWatchPartySync(m_core->player());
    } else if (!m_isInline) {
        party->detachWatchPartySync();
    }
}

void FeatureNewVideoPlayerState::onFirstFrame()
{
    // 20. After the first frame, the party sync once more.
    if (!m_disposed)
        syncParty();
}

void FeatureNewVideoPlayerState::bindWakeLock(PlayerEngine *engine)
{
    // 13.
    if (locator().isRegistered<PlayerWakeLockRegistry>())
        m_wakeLockSession = locator().getShared<PlayerWakeLockRegistry>()->open();
    if (!m_wakeLockSession)
        return;
    startDetached(m_wakeLockSession->ensureAwake(), QStringLiteral("PlayerWakeLockSession.ensureAwake"));
    // 14. Every playing event asserts the lock again; picture-in-picture
    // decides whether it holds once the application is in the background.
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
    // 15.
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
    // 1.
    m_disposed = true;
    // 2.
    if (auto review = locator().find<ReviewPromptService>())
        review->endSuppression();
    // 3.
    if (!m_isInline)
        if (WatchPartyPlayback *party = locator().find<WatchPartyPlayback>())
            party->detachWatchPartySync();
    // 4.
    disconnect(m_lifecycle);
    m_wasPlayingBeforeBackground.reset();
    // 5.
    m_backgroundTimer.stop();
    disconnect(m_pipWorker);
    disconnect(m_playingSubscription);
    // 7. The core controller (its engine's shutdown starts here).
    try {
        if (m_core)
            m_core->dispose();
    } catch (...) {
    }
    // 8.
    if (m_wakeLockSession)
        m_wakeLockSession->releaseSync();
    // 9.
    if (m_core)
        m_core->setDesktopFullscreen(false);
    // 10.
    PlayerPipService *pip = locator().find<PlayerPipService>();
    const bool newerPlayer = pip && m_pipGeneration != 0 && pip->generation() != m_pipGeneration;
    if (pip)
        pip->dispose(m_pipGeneration);
    // 11. Not when a newer player page has taken the window meanwhile.
    if (!m_isInline && !newerPlayer)
        startDetached(PlayerPlatformService::restoreDesktopWindow(), QStringLiteral("desktop frame"));
    // 12. This page's controllers; the core's close step posts the stop.
    auto &registry = ControllerRegistry::instance();
    if (m_settings && registry.find<VideoSettingsController>() == m_settings)
        registry.forceDelete<VideoSettingsController>();
    if (m_core && registry.find<NewPageVideoPlayerController>() == m_core) {
        registry.forceDelete<NewPageVideoPlayerController>();
        registry.forceDelete<VideoPlayerViewController>();
    }
    // 13.
    if (m_isInline) {
        WatchPartyPlayback *party = locator().find<WatchPartyPlayback>();
        if (!(party && party->isWatchPartyInlinePlayback()))
            disposeRegisteredPlayerControllersAfterFrame();
    }
}
