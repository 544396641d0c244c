#pragma once

#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "app/features/feature_video_player/presentation/player_overlay_controller.h"
#include "app/features/feature_video_player/presentation/player_platform_service.h"
#include "app/features/feature_video_player/presentation/player_quick_pickers.h"
#include "app/features/feature_video_player/presentation/player_satellites.h"
#include "app/features/feature_video_player/presentation/player_session_controller.h"
#include "app/features/feature_video_player/presentation/player_skip_controller.h"
#include "app/features/feature_video_player/presentation/player_wake_lock_session.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/player_engine.h"
#include "toolkit/page_controller.h"

#include "app/core/services/app_lifecycle.h"

#include <QPointer>
#include <QWindow>

#include <memory>
#include <optional>
#include <QtQml/qqml.h>

// The life of one player page: what an earlier player left is cleared, the
// controllers around the page are taken (the lasting ones from the
// registry, reset for this page) or made (the settings and the pickers),
// the core is made from the route arguments with the controllers it needs,
// the window takes the player frame and playback starts; at the end
// everything is torn down in a fixed order, the session stopped and the
// window given back to the desktop frame. The QML page
// (FeatureNewVideoPlayer.qml) creates this and hands it the page; the page's
// destruction runs the disposal.
class FeatureNewVideoPlayerState : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isInline READ isInline WRITE setInline NOTIFY isInlineChanged)
    Q_PROPERTY(NewPageVideoPlayerController *player READ pageVideoPlayerController NOTIFY started)
    Q_PROPERTY(PlayerEngine *engine READ engine NOTIFY started)
    // The player's satellites, for the views over the picture.
    Q_PROPERTY(VideoSettingsController *settings READ videoSettingsController NOTIFY started)
    Q_PROPERTY(PlayerOverlayController *overlay READ overlayController NOTIFY started)
    Q_PROPERTY(PlayerDisplayController *display READ displayController NOTIFY started)
    Q_PROPERTY(PlayerSessionController *session READ sessionController NOTIFY started)
    Q_PROPERTY(PlayerSkipController *skip READ skipController NOTIFY started)
    Q_PROPERTY(PlayerQuickPickers *pickers READ pickers NOTIFY started)
    // Picture-in-picture as the host last answered (none without the service).
    Q_PROPERTY(PlayerPipService *pip READ pipService CONSTANT)
    // The window the page is shown in; minimising it sends the page to the
    // background.
    Q_PROPERTY(QWindow *lifecycleWindow READ lifecycleWindow WRITE setLifecycleWindow NOTIFY lifecycleWindowChanged)

public:
    explicit FeatureNewVideoPlayerState(QObject *parent = nullptr);
    ~FeatureNewVideoPlayerState() override;

    bool isInline() const { return m_isInline; }
    void setInline(bool on);
    NewPageVideoPlayerController *pageVideoPlayerController() const { return m_core; }
    VideoSettingsController *videoSettingsController() const { return m_settings; }
    PlayerOverlayController *overlayController() const { return m_satellites.overlay; }
    PlayerDisplayController *displayController() const { return m_satellites.display; }
    PlayerSessionController *sessionController() const { return m_satellites.session; }
    PlayerSkipController *skipController() const { return m_satellites.skip; }
    PlayerQuickPickers *pickers() const { return m_pickers; }
    PlayerPipService *pipService() const;
    PlayerEngine *engine() const;
    bool isDisposed() const { return m_disposed; }

    // Runs the start-up with these arguments (the route's, else the party's).
    void start(const QVariantMap &routeArguments);
    Q_INVOKABLE void dispose();
    // The page's first frame was drawn.
    Q_INVOKABLE void onFirstFrame();
    // The application moved between foreground and background while the
    // page lives (the page observes this from its start to its disposal).
    void onLifecycleChanged(AppLifecycleState state);
    // True while the application is in the foreground.
    bool isInForeground() const { return m_inForeground; }
    // The page's claim on the screen staying awake (from its start).
    PlayerWakeLockSession *wakeLockSession() const { return m_wakeLockSession.get(); }
    // Whether the 1.5 s check after leaving the front is pending.
    bool hasBackgroundCheck() const { return m_backgroundTimer.isActive(); }
    QWindow *lifecycleWindow() const { return m_lifecycleObserver.window(); }
    void setLifecycleWindow(QWindow *window);

    // How long after the application left the front the page decides
    // whether the screen stays awake in the background.
    static constexpr qint64 backgroundCheckMs = 1500;

Q_SIGNALS:
    void isInlineChanged();
    void lifecycleWindowChanged();
    void started();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    void takeSatellites();
    void makeCore(const QVariantMap &routeArguments);
    PlayerEngine *makeEngine();
    void syncParty();
    void bindWakeLock(PlayerEngine *engine);
    void bindPip(PlayerEngine *engine);
    void scheduleBackgroundCheck();

    bool m_isInline = false;
    bool m_started = false;
    bool m_disposed = false;
    int m_pipGeneration = 0;
    bool m_inForeground = true;
    // Whether the engine played when the application started to leave the
    // foreground; empty while nothing is remembered.
    std::optional<bool> m_wasPlayingBeforeBackground;
    DesktopLifecycleObserver m_lifecycleObserver;
    QMetaObject::Connection m_lifecycle;
    std::shared_ptr<PlayerWakeLockSession> m_wakeLockSession;
    ClockTimer m_backgroundTimer;
    QMetaObject::Connection m_playingSubscription;
    QMetaObject::Connection m_pipWorker;
    PlayerSatellites m_satellites;
    QPointer<NewPageVideoPlayerController> m_core;
    QPointer<VideoSettingsController> m_settings;
    QPointer<PlayerQuickPickers> m_pickers;
};
