/*
 * Puts a media engine's frames into a Qt Quick item, picking the OpenGL or the software path at
 * each paint from the window's graphics API. Both paths compare the surface's generation counter
 * with the one they last saw; a difference makes them drop their render context and build another
 * for the current engine. rebind() raises that counter when the engine is replaced or is
 * disposing. News from other threads travels back through post() and noteRenderContext(), which
 * queue the work on the application object's thread and check there that the target still exists.
 */
#include "app/features/feature_video_player/presentation/video_surface.h"

#include "platform/debug_log.h"
#include "platform/media_engine.h"
#include "platform/media_renderer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>

// The OpenGL path: lives on the scene graph's render thread.
class VideoSurfaceRenderer : public QQuickFramebufferObject::Renderer
{
public:
    ~VideoSurfaceRenderer() override { release(); }

protected:
    // The GUI thread is blocked while this runs.
    void synchronize(QQuickFramebufferObject *item) override
    {
        auto *surface = static_cast<VideoSurface *>(item);
        m_surface = surface;
        // The surface starts at generation 1 and the renderer at 0, so the first synchronisation
        // always gets past this test.
        if (surface->m_generation == m_generation)
            return;
        // Must come before m_engine is replaced, because release() reports the detachment to the
        // engine that owned the old context.
        release();
        m_generation = surface->m_generation;
        m_engine = surface->m_engine;
        if (!m_engine || !m_engine->hasNativePlayer())
            return;
        QString error;
        // The update callback holds a weak pointer because it may fire from another thread after
        // the item is gone; post() tests it on the GUI thread.
        const QPointer<VideoSurface> target(surface);
        m_mpv = MediaRenderer::create(
            m_engine, MediaRenderer::Api::OpenGL,
            [target]() { VideoSurface::post(target, [](VideoSurface *s) { s->update(); }); }, &error);
        // The generation is already recorded, so a failed creation is not tried again on each
        // frame; the item stays black until the next rebind().
        if (!m_mpv) {
            debugLog(QStringLiteral("🎬 [mpv] no OpenGL render context: ") + error);
            return;
        }
        VideoSurface::noteRenderContext(m_engine, true);
    }

    void render() override
    {
        // Without a context the framebuffer must still be cleared, or it would show undefined
        // content.
        if (!m_mpv) {
            QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        // The scene graph has bound the item's framebuffer object and set
        // the viewport to its size.
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        // The item draws into its own framebuffer object and not the window's, so the binding is
        // asked for. Entries 2 and 3 of the viewport are its width and height.
        GLint fbo = 0;
        GLint viewport[4] = {0, 0, 0, 0};
        gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        gl->glGetIntegerv(GL_VIEWPORT, viewport);
        // Asked before drawing. A repaint without a new frame, after a resize for instance, still
        // has to draw the picture but must not be counted.
        const bool fresh = m_mpv->takeNewFrame();
        m_mpv->renderOpenGL(GLuint(fbo), QSize(viewport[2], viewport[3]));
        // libmpv leaves its own OpenGL state behind; the scene graph expects
        // its own.
        QQuickOpenGLUtils::resetOpenGLState();
        if (fresh)
            VideoSurface::post(m_surface, [](VideoSurface *s) { s->noteFrameDrawn(); });
    }

private:
    void release()
    {
        // Leaving early without a context means that each attachment is matched by one detachment
        // report, which is sent after the context has been destroyed.
        if (!m_mpv)
            return;
        m_mpv.reset();
        VideoSurface::noteRenderContext(m_engine, false);
    }

    QPointer<VideoSurface> m_surface;
    QPointer<MediaEngine> m_engine;
    quint64 m_generation = 0;
    std::unique_ptr<MediaRenderer> m_mpv;
};

VideoSurface::VideoSurface(QQuickItem *parent) : QQuickFramebufferObject(parent) {}

// Covers the software path only; on the OpenGL path the renderer's own destructor releases the
// context.
VideoSurface::~VideoSurface()
{
    if (m_software) {
        m_software.reset();
        noteRenderContext(m_softwareEngine, false);
    }
}

// m_boundEngine keeps whatever was set, while m_engine is null unless it is a MediaEngine. Signals
// of the old engine are cut first, so its disposal can no longer trigger a rebind here.
void VideoSurface::setEngine(PlayerEngine *engine)
{
    if (m_boundEngine == engine)
        return;
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_boundEngine = engine;
    m_engine = qobject_cast<MediaEngine *>(engine);
    if (m_engine) {
        // The render context is let go when the engine ends its native
        // player, so the core can go too.
        connect(m_engine, &MediaEngine::disposing, this, &VideoSurface::rebind);
    }
    rebind();
    Q_EMIT engineChanged();
}

void VideoSurface::rebind()
{
    // The counter alone does nothing until the next synchronisation, so update() is needed to ask
    // for one.
    ++m_generation;
    update();
}

// The scene graph owns the returned renderer and deletes it.
QQuickFramebufferObject::Renderer *VideoSurface::createRenderer() const { return new VideoSurfaceRenderer; }

QSGNode *VideoSurface::updatePaintNode(QSGNode *node, UpdatePaintNodeData *data)
{
    QQuickWindow *win = window();
    if (!win)
        return node;
    const bool openGL = win->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL;
    const QPointer<VideoSurface> self(this);
    const QString path = openGL ? QStringLiteral("opengl") : QStringLiteral("software");
    // Runs during scene graph synchronisation, so the property change is posted instead of made
    // here. Several paints may post before the first call runs; noteRenderPath() ignores the
    // repeats.
    if (path != m_renderPath)
        post(self, [path](VideoSurface *s) { s->noteRenderPath(path); });
    if (openGL)
        return QQuickFramebufferObject::updatePaintNode(node, data);
    return updateSoftwareNode(node);
}

QSGNode *VideoSurface::updateSoftwareNode(QSGNode *old)
{
    QQuickWindow *win = window();
    // Works in device pixels to keep the picture sharp: 640x360 at a ratio of 1.5 renders at
    // 960x540. With an empty size the old node is deleted and no context is made yet.
    const QSize size = (boundingRect().size() * win->effectiveDevicePixelRatio()).toSize();
    if (size.isEmpty()) {
        delete old;
        return nullptr;
    }
    if (m_softwareGeneration != m_generation) {
        if (m_software) {
            m_software.reset();
            noteRenderContext(m_softwareEngine, false);
        }
        // Recorded before the attempt, so a failure is logged once per generation and not at every
        // paint.
        m_softwareGeneration = m_generation;
        m_softwareEngine = m_engine;
        if (m_softwareEngine && m_softwareEngine->hasNativePlayer()) {
            QString error;
            const QPointer<VideoSurface> target(this);
            m_software = MediaRenderer::create(
                m_softwareEngine, MediaRenderer::Api::Software,
                [target]() { VideoSurface::post(target, [](VideoSurface *s) { s->update(); }); }, &error);
            if (m_software)
                noteRenderContext(m_softwareEngine, true);
            else
                debugLog(QStringLiteral("🎬 [mpv] no software render context: ") + error);
        }
    }

    auto *node = static_cast<QSGImageNode *>(old);
    if (!node) {
        node = win->createImageNode();
        // Each paint sets a new texture; with ownership the node frees the previous one, which
        // would otherwise leak.
        node->setOwnsTexture(true);
    }
    const bool fresh = m_software && m_software->takeNewFrame();
    // Reallocated only when the size changes. The black fill is what shows while there is no
    // render context.
    if (m_image.size() != size) {
        m_image = QImage(size, QImage::Format_RGB32);
        m_image.fill(Qt::black);
    }
    if (m_software)
        m_software->renderSoftware(m_image);
    node->setTexture(win->createTextureFromImage(m_image));
    node->setRect(boundingRect());
    if (fresh)
        post(QPointer<VideoSurface>(this), [](VideoSurface *s) { s->noteFrameDrawn(); });
    return node;
}

// The application object is the receiver, so the call runs on its thread even if the surface has
// died meanwhile; the weak pointer is tested only there, just before use.
void VideoSurface::post(QPointer<VideoSurface> surface, std::function<void(VideoSurface *)> call)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [surface, call]() {
            if (surface)
                call(surface);
        },
        Qt::QueuedConnection);
}

// Reports posted from one thread arrive in order, so a detachment followed by a new attachment
// leaves the engine marked as attached.
void VideoSurface::noteRenderContext(QPointer<MediaEngine> engine, bool attached)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [engine, attached]() {
            if (engine)
                engine->setRenderContextAttached(attached);
        },
        Qt::QueuedConnection);
}

// Counts drawn frames that were new, not repaints of the same picture.
void VideoSurface::noteFrameDrawn()
{
    ++m_framesDrawn;
    Q_EMIT framesDrawnChanged();
    if (m_framesDrawn == 1)
        Q_EMIT firstFrameDrawn();
}

void VideoSurface::noteRenderPath(const QString &path)
{
    if (m_renderPath == path)
        return;
    m_renderPath = path;
    Q_EMIT renderPathChanged();
}
