#pragma once

#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "app/features/feature_video_player/presentation/player_overlay_controller.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "tests/support/fake_player_engine.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

// A player page's core over the scriptable engine, with its settings, picture
// and overlay controllers, for the settings panel's tests and renders: the
// demo film, no playback started. The engine's factory is the fake one while
// the world lives.
class PlayerSettingsWorld : public QObject
{
    Q_OBJECT
    Q_PROPERTY(NewPageVideoPlayerController *player READ core CONSTANT)
    Q_PROPERTY(VideoSettingsController *settings READ settings CONSTANT)
    Q_PROPERTY(PlayerDisplayController *display READ display CONSTANT)
    Q_PROPERTY(PlayerOverlayController *overlay READ overlay CONSTANT)

public:
    explicit PlayerSettingsWorld(QObject *parent = nullptr);
    ~PlayerSettingsWorld() override;

    NewPageVideoPlayerController *core() const { return m_core; }
    VideoSettingsController *settings() const { return m_settings; }
    PlayerDisplayController *display() const { return m_display; }
    PlayerOverlayController *overlay() const { return m_overlay; }
    FakePlayerEngine *engine() const;

    // The core's panel opened at a route (a PlayerSettingsRoute value).
    Q_INVOKABLE void open(int route);
    // The engine reports a title's tracks: audio "فارسی" (fa) and an untitled
    // "en", subtitles "فارسی" and an untitled one; the first of each chosen.
    Q_INVOKABLE void reportDemoTracks();
    // The playback session offers "auto", "720p", "480p" and "360p".
    Q_INVOKABLE void offerQualities();
    // The viewer as a premium subscriber, or not.
    Q_INVOKABLE void setPremium(bool premium);
    // An external subtitle recorded in the settings.
    Q_INVOKABLE void recordExternalSubtitle(const QString &name, const QString &path);

private:
    QPointer<VideoSettingsController> m_settings;
    QPointer<PlayerDisplayController> m_display;
    QPointer<PlayerOverlayController> m_overlay;
    QPointer<NewPageVideoPlayerController> m_core;
};
