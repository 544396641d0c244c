/*
 * Loads libmpv with dlopen at the first call and hands out a table of its functions. A fast path
 * reads the published pointer without a lock; the slow path takes a mutex, looks again, opens the
 * library and resolves the functions one by one. The pointer is published after the last of them
 * is found, so a reader never sees a half-filled table.
 */
#include "platform/mpv_library.h"

#include "platform/player_engine.h"

#include <QString>

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace {

std::atomic<const MpvLibrary *> g_loadedMpv{nullptr};
std::mutex g_mpvLoading;

// The cast takes its type from the field passed in, so a field declared with decltype of the
// libmpv function gets the matching signature. A missing name throws with that name in the text,
// such as "libmpv lacks mpv_create".
template <typename Function>
void resolveMpvFunction(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function)
        throw PlayerEngineError(QStringLiteral("libmpv lacks %1").arg(QString::fromLatin1(name)));
}

} // namespace

const MpvLibrary &libmpv()
{
    // Acquire pairs with the release store at the end: a thread that sees the pointer also sees
    // the filled table.
    if (const MpvLibrary *loaded = g_loadedMpv.load(std::memory_order_acquire))
        return *loaded;
    const std::lock_guard<std::mutex> lock(g_mpvLoading);
    // Another thread may have finished loading while this one waited for the lock; the mutex
    // already orders the memory, so relaxed is enough.
    if (const MpvLibrary *loaded = g_loadedMpv.load(std::memory_order_relaxed))
        return *loaded;
    // Kept loaded for the rest of the run: its threads and atexit handlers
    // outlive any one player.
    void *library = dlopen(LUNAVEO_MPV_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw PlayerEngineError(QStringLiteral("libmpv could not be loaded: ") + QString::fromLocal8Bit(dlerror()));
    // Static, so the returned reference stays valid after the call.
    static MpvLibrary functions;
    try {
        resolveMpvFunction(library, "mpv_client_api_version", functions.clientApiVersion);
        resolveMpvFunction(library, "mpv_error_string", functions.errorString);
        resolveMpvFunction(library, "mpv_create", functions.create);
        resolveMpvFunction(library, "mpv_create_client", functions.createClient);
        resolveMpvFunction(library, "mpv_initialize", functions.initialize);
        resolveMpvFunction(library, "mpv_destroy", functions.destroy);
        resolveMpvFunction(library, "mpv_set_option_string", functions.setOptionString);
        resolveMpvFunction(library, "mpv_request_log_messages", functions.requestLogMessages);
        resolveMpvFunction(library, "mpv_request_event", functions.requestEvent);
        resolveMpvFunction(library, "mpv_command", functions.command);
        resolveMpvFunction(library, "mpv_command_async", functions.commandAsync);
        resolveMpvFunction(library, "mpv_set_property_async", functions.setPropertyAsync);
        resolveMpvFunction(library, "mpv_get_property_async", functions.getPropertyAsync);
        resolveMpvFunction(library, "mpv_observe_property", functions.observeProperty);
        resolveMpvFunction(library, "mpv_set_wakeup_callback", functions.setWakeupCallback);
        resolveMpvFunction(library, "mpv_wait_event", functions.waitEvent);
        resolveMpvFunction(library, "mpv_render_context_create", functions.renderContextCreate);
        resolveMpvFunction(library, "mpv_render_context_set_update_callback", functions.renderContextSetUpdateCallback);
        resolveMpvFunction(library, "mpv_render_context_update", functions.renderContextUpdate);
        resolveMpvFunction(library, "mpv_render_context_render", functions.renderContextRender);
        resolveMpvFunction(library, "mpv_render_context_report_swap", functions.renderContextReportSwap);
        resolveMpvFunction(library, "mpv_render_context_free", functions.renderContextFree);
    } catch (...) {
        // g_loadedMpv is still null here, so the next call opens the library afresh and overwrites
        // whatever was resolved.
        dlclose(library);
        throw;
    }
    g_loadedMpv.store(&functions, std::memory_order_release);
    return functions;
}
