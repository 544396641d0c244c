/*
 * Draws the engine's picture through libmpv's render API, into an OpenGL framebuffer object or a
 * QImage. create() checks its preconditions, takes a client handle from the engine, builds the
 * render context on it and registers the update callback. That callback passes the news on to the
 * owner's function; the rendering thread then asks takeNewFrame() and calls the render method that
 * matches the chosen Api, as the other one returns without drawing. The destructor undoes create()
 * in reverse order.
 */
#include "platform/media_renderer.h"

#include "platform/media_engine.h"
#include "platform/mpv_library.h"
#include "platform/process_memory.h"

#include <QOpenGLContext>

#include <mpv/render_gl.h>

namespace {
void *glProcAddress(void *, const char *name)
{
    // Without a current context there is nothing to look a function up in, so libmpv gets null for
    // it.
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}
}

MediaRenderer::MediaRenderer(Api api, mpv_handle *client, std::function<void()> onUpdate)
    : m_api(api), m_client(client), m_onUpdate(std::move(onUpdate))
{
}

std::unique_ptr<MediaRenderer> MediaRenderer::create(MediaEngine *engine, Api api, std::function<void()> onUpdate,
                                                     QString *error)
{
    // Fills `error` when the caller gave one and yields the null pointer, so a refusal below is a
    // single return.
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::unique_ptr<MediaRenderer>();
    };
    if (!engine)
        return fail(QStringLiteral("no engine"));
    if (api == Api::OpenGL && !QOpenGLContext::currentContext())
        return fail(QStringLiteral("no current OpenGL context"));
    mpv_handle *client = engine->createRenderClient();
    if (!client)
        return fail(QStringLiteral("the engine has no native player with a surface output"));
    // From here the renderer owns the client handle: a failure below destroys it through the
    // destructor.
    std::unique_ptr<MediaRenderer> renderer(new MediaRenderer(api, client, std::move(onUpdate)));

    // For software the second entry of `params` gets the type MPV_RENDER_PARAM_INVALID, which ends
    // the list there, so libmpv does not read glInit.
    mpv_opengl_init_params glInit{&glProcAddress, nullptr};
    // No advanced control: that would oblige us to drive
    // mpv_render_context_update after every update callback.
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE,
         const_cast<char *>(api == Api::OpenGL ? MPV_RENDER_API_TYPE_OPENGL : MPV_RENDER_API_TYPE_SW)},
        {api == Api::OpenGL ? MPV_RENDER_PARAM_OPENGL_INIT_PARAMS : MPV_RENDER_PARAM_INVALID, &glInit},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const int result = libmpv().renderContextCreate(&renderer->m_context, client, params);
    if (result < 0) {
        // Keeps the destructor from freeing a context that was not created.
        renderer->m_context = nullptr;
        return fail(QString::fromUtf8(libmpv().errorString(result)));
    }
    // libmpv keeps the raw pointer; it stays valid because the object sits on the heap and frees
    // the context before it goes.
    libmpv().renderContextSetUpdateCallback(renderer->m_context, &MediaRenderer::onUpdate, renderer.get());
    return renderer;
}

MediaRenderer::~MediaRenderer()
{
    // The render context goes first: freeing it after the core would be
    // undefined behaviour. No update callback runs once it is freed.
    if (m_context)
        libmpv().renderContextFree(m_context);
    if (m_client) {
        libmpv().destroy(m_client);
        // The core goes with its last handle, which may be this one.
        ProcessMemory::returnFreed();
    }
}

void MediaRenderer::onUpdate(void *self)
{
    auto *renderer = static_cast<MediaRenderer *>(self);
    if (renderer->m_onUpdate)
        renderer->m_onUpdate();
}

bool MediaRenderer::takeNewFrame()
{
    return m_context && (libmpv().renderContextUpdate(m_context) & MPV_RENDER_UPDATE_FRAME);
}

void MediaRenderer::renderOpenGL(unsigned int fbo, const QSize &size)
{
    if (!m_context || m_api != Api::OpenGL || size.isEmpty())
        return;
    // The final 0 is the internal format, left as unknown.
    mpv_opengl_fbo target{int(fbo), size.width(), size.height(), 0};
    int flipY = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    libmpv().renderContextRender(m_context, params);
    libmpv().renderContextReportSwap(m_context);
}

void MediaRenderer::renderSoftware(QImage &image)
{
    if (!m_context || m_api != Api::Software || image.isNull())
        return;
    Q_ASSERT(image.format() == QImage::Format_RGB32);
    int size[2] = {image.width(), image.height()};
    // Format_RGB32 is the 32-bit word 0xffRRGGBB in the machine's byte order.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    char format[] = "bgr0";
#else
    char format[] = "0rgb";
#endif
    // Bytes from one row to the next, padding included, which libmpv needs to place the rows.
    size_t stride = size_t(image.bytesPerLine());
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    libmpv().renderContextRender(m_context, params);
    // libmpv leaves the fourth byte undefined (often 0); Qt would take the
    // picture as transparent and show black.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        // Sets the top byte and keeps the colour: 0x00112233 becomes 0xff112233.
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xff000000u;
    }
    libmpv().renderContextReportSwap(m_context);
}
