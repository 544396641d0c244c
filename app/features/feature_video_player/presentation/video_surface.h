#pragma once

#include "platform/player_engine.h"

#include <QImage>
#include <QPointer>
#include <QQuickFramebufferObject>
#include <QString>
#include <QtQml/qqml.h>

#include <functional>
#include <memory>

class MediaEngine;
class MediaRenderer;

// The picture of a media engine. Where the scene graph runs OpenGL (a
// desktop, Xvfb) libmpv draws into the item's framebuffer object on the
// render thread; anywhere else (Qt's software scene graph, as under the
// offscreen platform) libmpv draws in software into an image that becomes
// the item's texture. The render context is created as soon as the item is
// drawn with an engine bound, and the engine is told, so its `open` can go
// ahead (libmpv loads no picture without one).
//
// An engine that is not a MediaEngine (a test's fake) shows black.
class VideoSurface : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayerEngine *engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)
    Q_PROPERTY(QString renderPath READ renderPath NOTIFY renderPathChanged)

public:
    explicit VideoSurface(QQuickItem *parent = nullptr);
    ~VideoSurface() override;

    PlayerEngine *engine() const { return m_boundEngine; }
    void setEngine(PlayerEngine *engine);
    // Frames of the engine drawn so far.
    int framesDrawn() const { return m_framesDrawn; }
    // "opengl" or "software" once the item was drawn; empty before.
    QString renderPath() const { return m_renderPath; }

    Renderer *createRenderer() const override;

Q_SIGNALS:
    void engineChanged();
    void framesDrawnChanged();
    // The first frame of the engine was drawn.
    void firstFrameDrawn();
    void renderPathChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;

private:
    friend class VideoSurfaceRenderer;

    // Posted to the GUI thread from the render thread or libmpv's threads.
    static void post(QPointer<VideoSurface> surface, std::function<void(VideoSurface *)> call);
    static void noteRenderContext(QPointer<MediaEngine> engine, bool attached);
    void noteFrameDrawn();
    void noteRenderPath(const QString &path);
    void rebind();
    QSGNode *updateSoftwareNode(QSGNode *node);

    QPointer<PlayerEngine> m_boundEngine;
    QPointer<MediaEngine> m_engine;
    // Bumped whenever the render context must be made again (another engine,
    // or the engine ending its native player).
    quint64 m_generation = 1;
    int m_framesDrawn = 0;
    QString m_renderPath;

    // The software path; used only while the scene graph synchronises.
    std::unique_ptr<MediaRenderer> m_software;
    quint64 m_softwareGeneration = 0;
    QPointer<MediaEngine> m_softwareEngine;
    QImage m_image;
};
