#pragma once

#include "app/core/models/video.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/video_player_route_controller.h"
#include "app/features/feature_video_player/presentation/video_surface.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>

class SandboxApp;

// The player's screens mounted as the app's window mounts them, for tests and
// benchmarks that play a title end to end: while it lives, the route "/video/…"
// on top of the router's stack gets its controller, and the player page that
// replaces it is built from its QML file into a window of its own (and
// destroyed when its route leaves the stack).
class PlayerStage : public QObject
{
    Q_OBJECT

public:
    explicit PlayerStage(QSize size = QSize(320, 180));
    ~PlayerStage() override;

    QQuickItem *page() const { return m_page; }
    VideoSurface *surface() const;
    QQuickWindow *window() const { return m_window.get(); }

Q_SIGNALS:
    void pageMounted();

private:
    void mountTop();

    std::unique_ptr<QQmlEngine> m_qml;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<VideoPlayerRouteController> m_route;
    QPointer<QQuickItem> m_page;
    int m_pageRouteId = 0;
    QSize m_size;
};

// The sandbox's demo film, as a title page hands it to the launcher.
Video demoFilm();

// The item named `name` under `root`, among its objects and the items drawn
// in it: a Repeater's rows are children of the drawing only.
QQuickItem *findItemNamed(QQuickItem *root, const QString &name);
// The first object of type T held by `root` or an item under it.
template<typename T>
T *findUnderItem(QQuickItem *root)
{
    if (!root)
        return nullptr;
    if (T *found = root->findChild<T *>())
        return found;
    for (QQuickItem *child : root->childItems())
        if (T *found = findUnderItem<T>(child))
            return found;
    return nullptr;
}

// The real media engine without a sound device (the machine may have none).
class SilentEngineFactory : public PlayerEngineFactory
{
public:
    PlayerEngine *create() override;
    PlayerEngine *createWith(const MediaEngineOptions &options) override;
};

// The local tables in a fresh record store under `dir`, put into the
// registry: a playback start writes the title into the history.
void putTemporaryRecordTables(const QTemporaryDir &dir);

// The world a player test plays in: the demo profile signed in to the
// sandbox, fresh local tables under `records`, the silent engine, no
// controllers left from an earlier test and the app's routes.
void preparePlayerWorld(SandboxApp &app, const QTemporaryDir &records);
