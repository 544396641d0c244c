#pragma once

#include <mpv/client.h>
#include <mpv/render.h>

// The libmpv functions the media engine and its renderer call, found in the
// library loaded at the first play rather than at start: libmpv brings FFmpeg
// with its codecs, outputs and their libraries, most of what the program
// would otherwise load and relocate before its first frame.
struct MpvLibrary
{
    decltype(&::mpv_client_api_version) clientApiVersion = nullptr;
    decltype(&::mpv_error_string) errorString = nullptr;
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_create_client) createClient = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_destroy) destroy = nullptr;
    decltype(&::mpv_set_option_string) setOptionString = nullptr;
    decltype(&::mpv_request_log_messages) requestLogMessages = nullptr;
    decltype(&::mpv_request_event) requestEvent = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_command_async) commandAsync = nullptr;
    decltype(&::mpv_set_property_async) setPropertyAsync = nullptr;
    decltype(&::mpv_get_property_async) getPropertyAsync = nullptr;
    decltype(&::mpv_observe_property) observeProperty = nullptr;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&::mpv_wait_event) waitEvent = nullptr;
    decltype(&::mpv_render_context_create) renderContextCreate = nullptr;
    decltype(&::mpv_render_context_set_update_callback) renderContextSetUpdateCallback = nullptr;
    decltype(&::mpv_render_context_update) renderContextUpdate = nullptr;
    decltype(&::mpv_render_context_render) renderContextRender = nullptr;
    decltype(&::mpv_render_context_report_swap) renderContextReportSwap = nullptr;
    decltype(&::mpv_render_context_free) renderContextFree = nullptr;
};

// The library, loaded by the first call; later calls return it at once, from
// any thread. Throws PlayerEngineError with the loader's reason when the
// library or one of its functions is missing; the next call tries again.
const MpvLibrary &libmpv();
