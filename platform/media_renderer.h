#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

struct mpv_handle;
struct mpv_render_context;
class MediaEngine;

// One libmpv render context: draws the picture of a MediaEngine's core
// either with OpenGL into a framebuffer object or in software into an image.
// It holds a client handle of its own on the core, so the core outlives it
// even when the engine is disposed first; the render context is freed
// before that handle is let go, as libmpv requires.
//
// Every call but the constructor's update callback happens on the thread
// that renders (for OpenGL: with the context current). The callback comes
// from one of libmpv's threads: it must only schedule a redraw.
class MediaRenderer
{
public:
    enum class Api { OpenGL, Software };

    // nullptr (and `error` set) when the engine has no native player, has no
    // surface output, or libmpv refuses the render context. For OpenGL the
    // context the frames go to must be current.
    static std::unique_ptr<MediaRenderer> create(MediaEngine *engine, Api api, std::function<void()> onUpdate,
                                                 QString *error = nullptr);
    ~MediaRenderer();

    MediaRenderer(const MediaRenderer &) = delete;
    MediaRenderer &operator=(const MediaRenderer &) = delete;

    Api api() const { return m_api; }

    // Whether a new frame waits to be drawn (and takes that news).
    bool takeNewFrame();
    // Draws the current frame into the framebuffer object `fbo` of `size`
    // pixels, then tells libmpv the frame was shown.
    void renderOpenGL(unsigned int fbo, const QSize &size);
    // Draws the current frame into `image` (Format_RGB32), opaque, then tells
    // libmpv the frame was shown.
    void renderSoftware(QImage &image);

private:
    MediaRenderer(Api api, mpv_handle *client, std::function<void()> onUpdate);
    static void onUpdate(void *self);

    Api m_api;
    mpv_handle *m_client = nullptr;
    mpv_render_context *m_context = nullptr;
    std::function<void()> m_onUpdate;
};
