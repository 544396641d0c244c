#pragma once

#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_satellites.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/player_engine.h"
#include "toolkit/page_controller.h"

#include <QPointer>

#include <optional>
#include <QtQml/qqml.h>



// The life of one player page: what an earlier player left is cleared, the
// player's controllers are registered, the core controller is made from the
// route arguments, the window takes the player frame and playback starts;
// at the end everything is torn down in a fixed order, the session stopped
// and the window given back to the desktop frame. The QML page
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

public:
    explicit FeatureNewVideoPlayerState(QObject *parent = nullptr);
    ~FeatureNewVideoPlayerState() override;

    bool isInline() const { return m_isInline; }
    void setInline(bool on);
    NewPageVideoPlayerController *pageVideoPlayerController() const { return m_core; }
    VideoSettingsController *videoSettingsController() const { return m_settings; }
    PlayerOverlayController *overlayController() const { return m_overlay; }
    PlayerDisplayController *displayController() const;
    PlayerSessionController *sessionController() const;
    PlayerSkipController *skipController() const;
    PlayerEngine *engine() const;
    bool isDisposed() const { return m_disposed; }

    // Runs the start-up with these arguments (the route's, else the party's).
    void start(const QVariantMap &routeArguments);
    Q_INVOKABLE void dispose();
    // The page's first frame was drawn.
    Q_INVOKABLE void onFirstFrame();
    // The application moved between foreground and background while the
    // page lives (the page observes this from its start to its disposal).
    void onApplicationStateChanged(Qt::ApplicationState state);
    // True while the application is in the foreground.
    bool isInForeground() const { return m_inForeground; }

Q_SIGNALS:
    void isInlineChanged();
    void started();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    void syncParty();

    bool m_isInline = false;
    bool m_started = false;
    bool m_disposed = false;
    int m_pipGeneration = 0;
    bool m_inForeground = true;
    // Whether the engine played when the application started to leave the
    // foreground; empty while nothing is remembered.
    std::optional<bool> m_wasPlayingBeforeBackground;
    QMetaObject::Connection m_lifecycle;
    QPointer<NewPageVideoPlayerController> m_core;
    QPointer<VideoSettingsController> m_settings;
    QPointer<PlayerOverlayController> m_overlay;
};
