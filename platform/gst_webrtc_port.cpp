// GStreamer's headers (GLib's) come first: they use names that Qt defines as
// macros. The WebRTC library's interface is marked unstable; 1.22's is the
// one used here.
#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include "platform/gst_webrtc_port.h"

#include "platform/debug_log.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <utility>
#include <mutex>
#include <stdexcept>

namespace {
// These names tie the pipeline descriptions below to the code that finds the elements again: the
// volume names are looked up with gst_bin_get_by_name, the level names arrive as the source of bus
// messages. The remote level name is a prefix, since onPadAdded appends a number to it and
// onBusMessage matches it with startsWith.
const char *const micLevelName = "voice_mic_level";
const char *const micVolumeName = "voice_mic_volume";
const char *const remoteVolumeName = "voice_remote_volume";
const char *const remoteLevelName = "voice_remote_level";
// The receive-only transceiver in makeDescription spells the same 96 out in its caps string, so
// the two must change together.
constexpr int opusPayloadType = 96;

void gstLog(const QString &text) { logInfo(QStringLiteral("[WatchPartyVoice] ") + text); }

// Takes ownership: the error is freed here, so the caller must not touch it afterwards. Null is
// accepted and gives a fixed text.
QString takeGError(GError *error)
{
    if (!error)
        return QStringLiteral("unknown error");
    const QString text = QString::fromUtf8(error->message);
    g_error_free(error);
    return text;
}

// "stun:host:port" and "turn:host:port" (with "username" and "credential")
// in webrtcbin's URI forms.
QString gstIceUri(const QString &url, const QJsonObject &server)
{
    if (url.startsWith(QStringLiteral("stun:")))
        return QStringLiteral("stun://") + url.mid(5);
    if (url.startsWith(QStringLiteral("turn:")) || url.startsWith(QStringLiteral("turns:"))) {
        const int colon = url.indexOf(QLatin1Char(':'));
        const QString scheme = url.left(colon);
        const QString user = QString::fromUtf8(QUrl::toPercentEncoding(server.value(QStringLiteral("username")).toString()));
        const QString pass = QString::fromUtf8(QUrl::toPercentEncoding(server.value(QStringLiteral("credential")).toString()));
        return scheme + QStringLiteral("://") + user + QLatin1Char(':') + pass + QLatin1Char('@') + url.mid(colon + 1);
    }
    // Other schemes give an empty string, which buildPipeline skips.
    return QString();
}

// The names are compared as strings elsewhere: checkRemoteMedia and onConnectionStateNotify both
// test for "connected", so a spelling changed here must change there too.
const char *connectionStateName(GstWebRTCPeerConnectionState state)
{
    switch (state) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return "new";
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return "connecting";
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return "connected";
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return "disconnected";
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return "failed";
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return "closed";
    }
    // Reached for a value outside the enumeration; the switch has no default case.
    return "new";
}

// Unlinks the source pad of `element` from its peer.
void unlinkSource(GstElement *element)
{
    // gst_element_get_static_pad and gst_pad_get_peer both return a new reference, so each pad is
    // released again below. An element without a "src" pad, or a pad without a peer, is left as it
    // is.
    GstPad *source = gst_element_get_static_pad(element, "src");
    if (!source)
        return;
    if (GstPad *peer = gst_pad_get_peer(source)) {
        gst_pad_unlink(source, peer);
        gst_object_unref(peer);
    }
    gst_object_unref(source);
}

// The loudest channel's value of a level message's "rms" (dBFS).
std::optional<double> loudestRms(const GstStructure *structure)
{
    // Returns nothing when the field is absent or holds no usable channel, which onBusSync takes
    // as a message to drop.
    const GValue *list = gst_structure_get_value(structure, "rms");
    if (!list)
        return std::nullopt;
    std::optional<double> loudest;
    if (GST_VALUE_HOLDS_LIST(list) || GST_VALUE_HOLDS_ARRAY(list)) {
        const guint n = GST_VALUE_HOLDS_LIST(list) ? gst_value_list_get_size(list) : gst_value_array_get_size(list);
        for (guint i = 0; i < n; ++i) {
            const GValue *v = GST_VALUE_HOLDS_LIST(list) ? gst_value_list_get_value(list, i)
                                                         : gst_value_array_get_value(list, i);
            // The -1000 stands in until a first channel is read, and lies far below real levels.
            // Channels of -30 and -20 give max(-1000, -30) = -30, then max(-30, -20) = -20. A
            // first value of minus infinity becomes -1000, so the result stays finite.
            if (G_VALUE_HOLDS_DOUBLE(v))
                loudest = std::max(loudest.value_or(-1000.0), g_value_get_double(v));
        }
        return loudest;
    }
    // The level element delivers its channel values as a GValueArray, a type GLib has deprecated
    // but which must still be read here; the macros silence the warning for this block alone.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (G_VALUE_HOLDS(list, g_value_array_get_type())) {
        auto *array = static_cast<GValueArray *>(g_value_get_boxed(list));
        for (guint i = 0; array && i < array->n_values; ++i)
            loudest = std::max(loudest.value_or(-1000.0), g_value_get_double(g_value_array_get_nth(array, i)));
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return loudest;
}
}

// One answer of webrtcbin, awaited on the Qt event loop: the queued call
// that carries it resumes the waiting coroutine.
struct GstWebRtcPort::Promise
{
    // Written by the queued call on the port's thread, just before finish(), and read by the
    // coroutine after it resumes. An empty error means success.
    QString sdp;
    QString error;
    bool done = false;
    std::coroutine_handle<> waiter;

    void finish()
    {
        // Set before the waiter runs, so that awaiting the same promise again returns at once
        // instead of suspending.
        done = true;
        // The handle is taken out before it is resumed: the coroutine may run to its end inside
        // resume(), and a second finish() must not resume it again. With nobody waiting yet, done
        // alone carries the news.
        if (auto handle = std::exchange(waiter, {}))
            handle.resume();
    }
    // The awaiter points here: QCoro copies what it awaits.
    struct Awaiter
    {
        // Not owned. The waiting coroutine keeps the Promise alive through the shared_ptr in its
        // own frame.
        Promise *promise;
        bool await_ready() const noexcept { return promise->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { promise->waiter = handle; }
        void await_resume() const noexcept {}
    };
    Awaiter next() { return Awaiter{this}; }
};

bool GstWebRtcPort::ensureGstreamer()
{
    // The first call decides for the life of the process: a failed start or an absent webrtcbin is
    // remembered and not tried again.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        GError *error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            gstLog(QStringLiteral("gstreamer init failed: ") + takeGError(error));
            return;
        }
        // GStreamer can start without the plugin that supplies webrtcbin, so the factory is looked
        // up as well. The lookup returns a reference, released once it has answered the question.
        GstElementFactory *factory = gst_element_factory_find("webrtcbin");
        ready = factory != nullptr;
        if (factory)
            gst_object_unref(factory);
    });
    return ready;
}

GstWebRtcPort::GstWebRtcPort(WebRtcAudioSettings settings, QObject *parent)
    : WebRtcPort(parent), m_settings(std::move(settings))
{
    // The watch ticks once a second, so a silent peer is noticed up to about a second after
    // remoteMediaLostMs has passed.
    m_remoteMediaWatch.setInterval(1000);
    connect(&m_remoteMediaWatch, &QTimer::timeout, this, &GstWebRtcPort::checkRemoteMedia);
}

GstWebRtcPort::~GstWebRtcPort()
{
    // The pipeline goes first: releasePipeline takes the microphone branch out of it and clears
    // m_micInPipeline, so stopMicrophone then just stops a detached branch and drops the port's
    // reference.
    releasePipeline();
    stopMicrophone();
}

// ---- pipeline ---------------------------------------------------------------

void GstWebRtcPort::buildPipeline()
{
    // Expects that no pipeline stands: the callers run releasePipeline first, and set
    // m_hasPeerConnection themselves once this returns. Everything it needs from the last
    // connection is in m_configuration and the microphone fields, which releasePipeline leaves
    // alone.
    if (!ensureGstreamer())
        throw std::runtime_error("webrtcbin is not available");
    m_pipeline = gst_pipeline_new("voice");
    m_webrtc = gst_element_factory_make("webrtcbin", "webrtc");
    if (!m_pipeline || !m_webrtc) {
        if (m_pipeline)
            gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        m_webrtc = nullptr;
        throw std::runtime_error("webrtcbin is not available");
    }
    // The pipeline owns webrtcbin from here on. m_webrtc is a borrowed pointer, valid as long as
    // m_pipeline is, which is why the two are cleared together.
    gst_bin_add(GST_BIN(m_pipeline), m_webrtc);
    g_object_set(m_webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);

    // webrtcbin has a single "stun-server" property, so the first STUN address wins and later ones
    // are passed over. TURN servers are added one by one and all count.
    bool stunSet = false;
    for (const QJsonValue &entry : m_configuration.value(QStringLiteral("iceServers")).toArray()) {
        const QJsonObject server = entry.toObject();
        QStringList urls;
        const QJsonValue value = server.value(QStringLiteral("urls"));
        // "urls" may be one string or an array of strings; both end up in the same list.
        if (value.isArray()) {
            for (const QJsonValue &url : value.toArray())
                urls.append(url.toString());
        } else {
            urls.append(value.toString());
        }
        for (const QString &url : std::as_const(urls)) {
            const QByteArray uri = gstIceUri(url, server).toUtf8();
            if (uri.isEmpty())
                continue;
            if (uri.startsWith("stun://")) {
                if (!stunSet)
                    g_object_set(m_webrtc, "stun-server", uri.constData(), nullptr);
                stunSet = true;
            } else {
                gboolean added = FALSE;
                g_signal_emit_by_name(m_webrtc, "add-turn-server", uri.constData(), &added);
            }
        }
    }
    // A given address replaces the ICE agent's own search for local interfaces when it gathers
    // candidates; with an empty setting the agent finds them by itself.
    if (!m_settings.localAddress.isEmpty()) {
        GObject *agent = nullptr;
        g_object_get(m_webrtc, "ice-agent", &agent, nullptr);
        if (agent) {
            gboolean added = FALSE;
            const QByteArray address = m_settings.localAddress.toUtf8();
            g_signal_emit_by_name(agent, "add-local-ip-address", address.constData(), &added);
            g_object_unref(agent);
        }
    }

    // The handlers get this port as a plain pointer and run on GStreamer's threads.
    // releasePipeline disconnects them by that same pointer, so the data argument must stay
    // `this`.
    g_signal_connect(m_webrtc, "on-ice-candidate", G_CALLBACK(&GstWebRtcPort::onIceCandidate), this);
    g_signal_connect(m_webrtc, "pad-added", G_CALLBACK(&GstWebRtcPort::onPadAdded), this);
    g_signal_connect(m_webrtc, "notify::connection-state", G_CALLBACK(&GstWebRtcPort::onConnectionStateNotify), this);

    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_set_sync_handler(bus, reinterpret_cast<GstBusSyncHandler>(&GstWebRtcPort::onBusSync), this, nullptr);
    gst_object_unref(bus);

    // A microphone added to an earlier connection, or before there was one, joins here. It is
    // linked before the pipeline plays and before an offer is made, so webrtcbin already has its
    // audio line by then.
    if (m_micAdded && m_micBin)
        linkMicrophone();
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        // The pipeline is already wired to this port, so it is taken down in full before the
        // exception leaves.
        releasePipeline();
        throw std::runtime_error("the voice pipeline would not start");
    }
    // Assigned directly, not through setConnectionState, so a new connection starts at "new"
    // without a connectionStateChanged signal.
    m_connectionState = QStringLiteral("new");
    m_transportState = m_connectionState;
    m_remoteMediaLost = false;
    // An invalid timer tells checkRemoteMedia that this connection has not carried any peer audio
    // yet, so a slow start is not taken for a loss.
    m_sinceRemoteMedia.invalidate();
    m_remoteMediaWatch.start();
}

void GstWebRtcPort::releasePipeline()
{
    if (!m_pipeline)
        return;
    // Calls queued from GStreamer's threads carry the number they were queued under and do nothing
    // if it has changed. A call queued at 3 finds 4 after this line and is dropped, so it cannot
    // report on, or touch elements of, a pipeline that is gone.
    ++*m_pipelineGeneration;
    GstElement *pipeline = m_pipeline;
    // Done before the pipeline stops, so the state changes of the shutdown do not reach this
    // port's handlers.
    g_signal_handlers_disconnect_by_data(m_webrtc, this);
    // The whole pipeline stops first: webrtcbin holds the microphone's data
    // until the connection is negotiated, and only its own stop lets go.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    // A microphone that outlives the connection leaves the pipeline.
    if (m_micBin && m_micInPipeline) {
        unlinkSource(m_micBin);
        // Removal drops the pipeline's reference to the branch; the one captureMicrophone took
        // keeps it alive. m_micAdded stays set, which lets the next buildPipeline link the same
        // microphone again.
        gst_bin_remove(GST_BIN(pipeline), m_micBin);
        m_micInPipeline = false;
    }
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    // The bus handler holds a plain pointer to this port, so it is removed before the pipeline is
    // let go.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    m_pipeline = nullptr;
    m_webrtc = nullptr;
    // The remote branches belong to the pipeline and went with it. These are borrowed pointers, so
    // they are forgotten and not released.
    m_remoteBins.clear();
    m_remoteTracks.clear();
    m_remoteLevelDb.reset();
    m_hasPeerConnection = false;
    m_remoteMediaWatch.stop();
}

QCoro::Task<> GstWebRtcPort::createPeerConnection(QJsonObject configuration)
{
    // A connection that already stands is replaced, not reused. If buildPipeline throws, the
    // exception reaches whoever awaits the task and m_hasPeerConnection stays false.
    releasePipeline();
    m_configuration = configuration;
    buildPipeline();
    m_hasPeerConnection = true;
    co_return;
}

void GstWebRtcPort::closePeerConnection()
{
    // Set directly, so closing from this side emits no connectionStateChanged. Without a pipeline
    // the last state is kept.
    if (m_pipeline && m_connectionState != QStringLiteral("closed"))
        m_connectionState = QStringLiteral("closed");
    releasePipeline();
}

// ---- microphone -------------------------------------------------------------

QCoro::Task<> GstWebRtcPort::captureMicrophone()
{
    // A second capture keeps the microphone already open, together with its mute state.
    if (m_micBin)
        co_return;
    if (!ensureGstreamer())
        throw std::runtime_error("webrtcbin is not available");
    // The interval is in nanoseconds: 50000000 is 50 ms, about 20 level messages a second. The
    // level stands before the volume element, so the microphone is measured even while it is
    // muted. The branch starts muted, in step with m_micEnabled below.
    const QString description =
        QStringLiteral("%1 ! audioconvert ! audioresample ! level name=%2 interval=50000000 post-messages=true ! "
                       "volume name=%3 mute=true ! opusenc ! rtpopuspay pt=%4 ! "
                       "capsfilter caps=\"application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=48000,payload=%4\"")
            .arg(m_settings.sourceElement, QLatin1String(micLevelName), QLatin1String(micVolumeName))
            .arg(opusPayloadType);
    GError *error = nullptr;
    // TRUE gives the bin ghost pads for its unlinked ends; that is the "src" pad linkMicrophone
    // and stopMicrophone ask for.
    GstElement *bin = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    if (!bin)
        throw std::runtime_error(("microphone branch refused: " + takeGError(error)).toStdString());
    // The parser can return a bin and still report an error; the bin is used and the error just
    // freed.
    if (error)
        g_error_free(error);
    // Turns the new bin's floating reference into one this port owns. Without it, gst_bin_add
    // would take that reference over and removing the branch from a pipeline would destroy it.
    gst_object_ref_sink(bin);
    // Opening the device: a machine without a microphone fails here.
    if (gst_element_set_state(bin, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(bin, GST_STATE_NULL);
        gst_object_unref(bin);
        throw std::runtime_error("no microphone could be opened");
    }
    m_micBin = bin;
    // Each capture starts disabled, so setMicrophoneEnabled(true) has to come after it to have an
    // effect.
    m_micEnabled = false;
    m_micLevel.reset();
    co_return;
}

void GstWebRtcPort::linkMicrophone()
{
    // Does nothing until both halves exist, or when they are already joined. Without a pipeline,
    // addLocalAudio therefore leaves just its m_micAdded mark, and buildPipeline links later.
    if (!m_pipeline || !m_micBin || m_micInPipeline)
        return;
    gst_bin_add(GST_BIN(m_pipeline), m_micBin);
    // The pipeline holds it now; this port's own reference stays.
    m_micInPipeline = true;
    GstPad *source = gst_element_get_static_pad(m_micBin, "src");
    // Requesting a sink pad also makes webrtcbin create the transceiver for it, so a linked
    // microphone brings its own audio line into the offer.
    GstPad *sink = gst_element_request_pad_simple(m_webrtc, "sink_%u");
    const bool linked = source && sink && gst_pad_link(source, sink) == GST_PAD_LINK_OK;
    if (source)
        gst_object_unref(source);
    if (sink)
        gst_object_unref(sink);
    if (!linked)
        throw std::runtime_error("the microphone could not join the connection");
    setMicrophoneEnabled(m_micEnabled);
    // An element added to a pipeline does not take over its state by itself; without this call a
    // microphone added to a running connection would send nothing.
    gst_element_sync_state_with_parent(m_micBin);
}

void GstWebRtcPort::addLocalAudio()
{
    // captureMicrophone must have finished first.
    if (!m_micBin)
        throw std::runtime_error("no microphone captured");
    m_micAdded = true;
    linkMicrophone();
}

void GstWebRtcPort::setMicrophoneEnabled(bool enabled)
{
    // Kept apart from the element so that linkMicrophone can apply it again when the branch joins
    // a new pipeline.
    m_micEnabled = enabled;
    if (!m_micBin)
        return;
    if (GstElement *volume = gst_bin_get_by_name(GST_BIN(m_micBin), micVolumeName)) {
        // Muting keeps the branch running and sends silence instead of stopping the flow. The
        // other side relies on that: its checkRemoteMedia would take a stopped flow for a lost
        // peer.
        g_object_set(volume, "mute", enabled ? FALSE : TRUE, nullptr);
        gst_object_unref(volume);
    }
}

void GstWebRtcPort::stopMicrophone()
{
    if (!m_micBin)
        return;
    GstElement *bin = m_micBin;
    // The fields are cleared first, and the local pointer carries the branch and its reference
    // through the rest of the method.
    m_micBin = nullptr;
    m_micAdded = false;
    m_micEnabled = false;
    m_micLevel.reset();
    if (m_micInPipeline && m_pipeline) {
        // Held data is let go (flushing) before the branch stops.
        if (GstPad *source = gst_element_get_static_pad(bin, "src")) {
            if (GstPad *peer = gst_pad_get_peer(source)) {
                // Setting the branch to NULL waits for its streaming thread, which may be blocked
                // pushing into webrtcbin. The flush makes that push return, so the state change
                // below does not hang.
                gst_pad_send_event(peer, gst_event_new_flush_start());
                gst_object_unref(peer);
            }
            gst_object_unref(source);
        }
        gst_element_set_state(bin, GST_STATE_NULL);
        unlinkSource(bin);
        gst_bin_remove(GST_BIN(m_pipeline), bin);
    } else {
        // The branch is in no pipeline, so there is nothing to flush, unlink or remove.
        gst_element_set_state(bin, GST_STATE_NULL);
    }
    m_micInPipeline = false;
    // Gives back the reference captureMicrophone took, the last one this port holds.
    gst_object_unref(bin);
}

// True for a muted microphone as well: it asks whether the branch is part of the connection, not
// whether it is enabled.
bool GstWebRtcPort::hasAudioSender() const { return m_micInPipeline && m_pipeline; }

std::optional<double> GstWebRtcPort::microphoneLevel() const
{
    if (!m_micLevel)
        return std::nullopt;
    // Turns dBFS into a linear amplitude: 0 dB gives 1.0, -20 dB gives 0.1 and -40 dB gives 0.01.
    return std::pow(10.0, *m_micLevel / 20.0);
}

// ---- descriptions -----------------------------------------------------------

QCoro::Task<WebRtcPort::Description> GstWebRtcPort::createOffer(bool iceRestart)
{
    if (iceRestart && m_pipeline) {
        // webrtcbin cannot restart ICE on a running connection: a new
        // connection makes the new offer, which the other side takes like
        // any offer.
        const QJsonObject configuration = m_configuration;
        // The old connection's remote tracks and signaling state end here. The microphone is
        // linked again by buildPipeline through m_micAdded, and remote tracks return through
        // onPadAdded once the new connection is negotiated.
        releasePipeline();
        m_configuration = configuration;
        buildPipeline();
        m_hasPeerConnection = true;
    }
    co_return co_await makeDescription(true, iceRestart);
}

QCoro::Task<WebRtcPort::Description> GstWebRtcPort::createAnswer() { return makeDescription(false, false); }

QCoro::Task<WebRtcPort::Description> GstWebRtcPort::makeDescription(bool offer, bool iceRestart)
{
    // The restart has already happened in createOffer, which replaced the connection; webrtcbin is
    // asked for a plain offer either way.
    Q_UNUSED(iceRestart);
    if (!m_webrtc)
        throw std::runtime_error("no peer connection");
    if (offer && !m_micInPipeline) {
        // Listen-only: still one audio line to receive on.
        GArray *transceivers = nullptr;
        g_signal_emit_by_name(m_webrtc, "get-transceivers", &transceivers);
        // An earlier offer or a remote description may already have made a transceiver. Adding one
        // each time would put a further audio line into every new offer.
        const bool none = !transceivers || transceivers->len == 0;
        if (transceivers)
            g_array_unref(transceivers);
        if (none) {
            GstCaps *caps = gst_caps_from_string(
                "application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=48000,payload=96");
            GstWebRTCRTPTransceiver *added = nullptr;
            g_signal_emit_by_name(m_webrtc, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps,
                                  &added);
            gst_caps_unref(caps);
            if (added)
                gst_object_unref(added);
        }
    }
    // Shared by this coroutine, the holder given to GStreamer and the queued call, so it outlives
    // whichever of them ends first.
    auto state = std::make_shared<Promise>();
    // The QPointer becomes null if the port is deleted while webrtcbin is still working. The
    // holder belongs to the GstPromise, whose destroy callback below deletes it.
    auto *holder = new std::pair<std::shared_ptr<Promise>, QPointer<GstWebRtcPort>>(state, this);
    const bool isOffer = offer;
    GstPromise *promise = gst_promise_new_with_change_func(
        [](GstPromise *done, gpointer data) {
            // Copies: the last unref of the promise frees `data`.
            const auto [shared, port] = *static_cast<std::pair<std::shared_ptr<Promise>, QPointer<GstWebRtcPort>> *>(data);
            QString sdp;
            QString error;
            // The reply belongs to the promise, so everything needed is copied out of it before
            // gst_promise_unref. It can be null when the promise was not answered.
            const GstStructure *reply = gst_promise_get_reply(done);
            GstWebRTCSessionDescription *description = nullptr;
            if (reply && gst_structure_has_field(reply, "offer"))
                gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
            else if (reply && gst_structure_has_field(reply, "answer"))
                gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
            if (description) {
                gchar *text = gst_sdp_message_as_text(description->sdp);
                sdp = QString::fromUtf8(text);
                g_free(text);
                gst_webrtc_session_description_free(description);
            } else {
                // A failure always leaves a non-empty text, because the coroutine tells success
                // from failure by the error string alone.
                GError *failure = nullptr;
                if (reply && gst_structure_get(reply, "error", G_TYPE_ERROR, &failure, nullptr))
                    error = takeGError(failure);
                else
                    error = QStringLiteral("no description");
            }
            gst_promise_unref(done);
            // Dropped with the port, and the coroutine that waits with it.
            QMetaObject::invokeMethod(
                port.data(),
                [promised = shared, sdp, error] {
                    promised->sdp = sdp;
                    promised->error = error;
                    promised->finish();
                },
                Qt::QueuedConnection);
        },
        holder, [](gpointer data) {
            delete static_cast<std::pair<std::shared_ptr<Promise>, QPointer<GstWebRtcPort>> *>(data);
        });
    g_signal_emit_by_name(m_webrtc, isOffer ? "create-offer" : "create-answer", nullptr, promise);
    // Suspends until the queued call runs finish(); what follows runs inside that call, on the
    // port's thread.
    co_await state->next();
    if (!state->error.isEmpty())
        throw std::runtime_error(state->error.toStdString());
    co_return Description{isOffer ? QStringLiteral("offer") : QStringLiteral("answer"), state->sdp};
}

QCoro::Task<> GstWebRtcPort::setLocalDescription(Description description)
{
    // Without a connection a rollback goes to the last line instead, where applyDescription throws
    // "no peer connection".
    if (description.type == QStringLiteral("rollback") && m_webrtc) {
        try {
            co_await applyDescription(true, description);
        } catch (const std::exception &refused) {
            // webrtcbin refuses to roll back: a fresh connection stands in the
            // stable state the rollback wanted.
            gstLog(QStringLiteral("rollback refused, connection recreated: ") + QString::fromUtf8(refused.what()));
            const QJsonObject configuration = m_configuration;
            // Recreating drops more than the pending offer: negotiated state and remote tracks go
            // too, and the connection state starts again at "new".
            releasePipeline();
            m_configuration = configuration;
            buildPipeline();
            m_hasPeerConnection = true;
        }
        co_return;
    }
    co_await applyDescription(true, description);
}

QCoro::Task<> GstWebRtcPort::setRemoteDescription(Description description)
{
    return applyDescription(false, description);
}

QCoro::Task<> GstWebRtcPort::applyDescription(bool local, Description description)
{
    if (!m_webrtc)
        throw std::runtime_error("no peer connection");
    // Accepts "offer", "answer" and "rollback". The type is checked before the SDP message is
    // allocated, so this throw has nothing to free.
    GstWebRTCSDPType type = GST_WEBRTC_SDP_TYPE_OFFER;
    if (description.type == QStringLiteral("answer"))
        type = GST_WEBRTC_SDP_TYPE_ANSWER;
    else if (description.type == QStringLiteral("rollback"))
        type = GST_WEBRTC_SDP_TYPE_ROLLBACK;
    else if (description.type != QStringLiteral("offer"))
        throw std::runtime_error("unknown description type");
    GstSDPMessage *sdp = nullptr;
    gst_sdp_message_new(&sdp);
    // A rollback may come without text; an empty message is then passed on.
    if (!description.sdp.isEmpty()) {
        const QByteArray text = description.sdp.toUtf8();
        if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8 *>(text.constData()), guint(text.size()), sdp)
            != GST_SDP_OK) {
            gst_sdp_message_free(sdp);
            throw std::runtime_error("unreadable session description");
        }
    }
    // Takes the SDP message over: from here on, freeing the description frees both, where the
    // parse failure above had to free the message itself.
    GstWebRTCSessionDescription *gstDescription = gst_webrtc_session_description_new(type, sdp);
    auto state = std::make_shared<Promise>();
    auto *holder = new std::pair<std::shared_ptr<Promise>, QPointer<GstWebRtcPort>>(state, this);
    GstPromise *promise = gst_promise_new_with_change_func(
        [](GstPromise *done, gpointer data) {
            // Copies: the last unref of the promise frees `data`.
            const auto [shared, port] = *static_cast<std::pair<std::shared_ptr<Promise>, QPointer<GstWebRtcPort>> *>(data);
            QString error;
            const GstStructure *reply = gst_promise_get_reply(done);
            GError *failure = nullptr;
            // Success leaves no "error" field, so the string stays empty and the awaiting
            // coroutine goes on without throwing.
            if (reply && gst_structure_get(reply, "error", G_TYPE_ERROR, &failure, nullptr))
                error = takeGError(failure);
            gst_promise_unref(done);
            QMetaObject::invokeMethod(
                port.data(),
                [promised = shared, error] {
                    promised->error = error;
                    promised->finish();
                },
                Qt::QueuedConnection);
        },
        holder, [](gpointer data) {
            delete static_cast<std::pair<std::shared_ptr<Promise>, QPointer<GstWebRtcPort>> *>(data);
        });
    g_signal_emit_by_name(m_webrtc, local ? "set-local-description" : "set-remote-description", gstDescription,
                          promise);
    gst_webrtc_session_description_free(gstDescription);
    // The same path as in makeDescription: the answer comes on a GStreamer thread, is queued to
    // the port's thread and resumes here.
    co_await state->next();
    if (!state->error.isEmpty())
        throw std::runtime_error(state->error.toStdString());
}

WebRtcPort::SignalingState GstWebRtcPort::signalingState() const
{
    // Before the first connection and after releasePipeline the port counts as closed. Otherwise
    // webrtcbin is asked each time, and no copy is kept that could go stale.
    if (!m_webrtc)
        return SignalingState::closed;
    GstWebRTCSignalingState state = GST_WEBRTC_SIGNALING_STATE_STABLE;
    g_object_get(m_webrtc, "signaling-state", &state, nullptr);
    switch (state) {
    case GST_WEBRTC_SIGNALING_STATE_STABLE: return SignalingState::stable;
    case GST_WEBRTC_SIGNALING_STATE_CLOSED: return SignalingState::closed;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER: return SignalingState::haveLocalOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER: return SignalingState::haveRemoteOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_PRANSWER: return SignalingState::haveLocalPranswer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_PRANSWER: return SignalingState::haveRemotePranswer;
    }
    return SignalingState::stable;
}

bool GstWebRtcPort::hasRemoteDescription() const
{
    if (!m_webrtc)
        return false;
    // The property hands out a copy that the caller owns, so it is freed even though just its
    // presence matters.
    GstWebRTCSessionDescription *description = nullptr;
    g_object_get(m_webrtc, "remote-description", &description, nullptr);
    if (!description)
        return false;
    gst_webrtc_session_description_free(description);
    return true;
}

void GstWebRtcPort::addRemoteCandidate(const Candidate &candidate)
{
    if (!m_webrtc)
        throw std::runtime_error("no peer connection");
    const QByteArray text = candidate.candidate.toUtf8();
    g_signal_emit_by_name(m_webrtc, "add-ice-candidate", guint(std::max(0, candidate.sdpMLineIndex)),
                          text.constData());
}

QString GstWebRtcPort::midOf(int mlineIndex) const
{
    QString mid;
    GArray *transceivers = nullptr;
    if (m_webrtc)
        g_signal_emit_by_name(m_webrtc, "get-transceivers", &transceivers);
    // Looks through the transceivers for the one on this media line. The result is empty if none
    // matches or the match has no mid yet. The string g_object_get returns is a copy and is freed
    // on each pass, matching or not.
    for (guint i = 0; transceivers && i < transceivers->len; ++i) {
        GstWebRTCRTPTransceiver *transceiver = g_array_index(transceivers, GstWebRTCRTPTransceiver *, i);
        guint mline = 0;
        gchar *value = nullptr;
        g_object_get(transceiver, "mlineindex", &mline, "mid", &value, nullptr);
        if (int(mline) == mlineIndex && value)
            mid = QString::fromUtf8(value);
        g_free(value);
    }
    if (transceivers)
        g_array_unref(transceivers);
    return mid;
}

QList<WebRtcPort::Receiver> GstWebRtcPort::receivers() const
{
    QList<Receiver> list;
    GArray *transceivers = nullptr;
    if (m_webrtc)
        g_signal_emit_by_name(m_webrtc, "get-transceivers", &transceivers);
    for (guint i = 0; transceivers && i < transceivers->len; ++i) {
        GstWebRTCRTPTransceiver *transceiver = g_array_index(transceivers, GstWebRTCRTPTransceiver *, i);
        guint mline = 0;
        GstWebRTCKind kind = GST_WEBRTC_KIND_UNKNOWN;
        g_object_get(transceiver, "mlineindex", &mline, "kind", &kind, nullptr);
        const QString track = QStringLiteral("audio-%1").arg(mline);
        // A receiver counts once its remote pad arrived.
        if (m_remoteTracks.contains(track))
            list.append(Receiver{track, kind == GST_WEBRTC_KIND_VIDEO ? QStringLiteral("video") : QStringLiteral("audio")});
    }
    if (transceivers)
        g_array_unref(transceivers);
    return list;
}

// ---- remote audio -----------------------------------------------------------

void GstWebRtcPort::applyRemoteVolume()
{
    for (GstElement *bin : std::as_const(m_remoteBins)) {
        // Every remote branch has a volume element of the same name. That is no conflict, because
        // names have to be unique just within their own bin and the search starts at the branch.
        if (GstElement *volume = gst_bin_get_by_name(GST_BIN(bin), remoteVolumeName)) {
            g_object_set(volume, "volume", m_remoteVolume, "mute", m_outputBound ? FALSE : TRUE, nullptr);
            gst_object_unref(volume);
        }
    }
}

void GstWebRtcPort::setRemoteVolume(double volume)
{
    // The volume element takes 0 to 10, where 1 leaves the sound unchanged; a request for 12
    // becomes 10. The value is stored, so branches that arrive later get it as well.
    m_remoteVolume = std::clamp(volume, 0.0, 10.0);
    applyRemoteVolume();
}

QCoro::Task<> GstWebRtcPort::prepareRemoteOutput()
{
    if (!ensureGstreamer())
        throw std::runtime_error("webrtcbin is not available");
    // Marks the output as allowed and creates nothing; the sink elements come with the remote
    // branches in onPadAdded.
    m_outputPrepared = true;
    co_return;
}

void GstWebRtcPort::bindRemoteOutput()
{
    // Without a prior prepareRemoteOutput, or after disposeRemoteOutput, the call is ignored and
    // the branches stay muted.
    if (!m_outputPrepared)
        return;
    m_outputBound = true;
    applyRemoteVolume();
}

void GstWebRtcPort::unbindRemoteOutput()
{
    // Muting leaves the branches running, so level messages keep coming and checkRemoteMedia does
    // not mistake an unbound output for a lost peer.
    m_outputBound = false;
    applyRemoteVolume();
}

void GstWebRtcPort::disposeRemoteOutput()
{
    // Unlike unbindRemoteOutput, this also requires prepareRemoteOutput to be called again before
    // the next bind.
    m_outputBound = false;
    m_outputPrepared = false;
    applyRemoteVolume();
}

std::optional<double> GstWebRtcPort::remoteLevelDb() const { return m_remoteLevelDb; }

// ---- GStreamer's threads ----------------------------------------------------

int GstWebRtcPort::onBusSync(_GstBus *, _GstMessage *message, void *self)
{
    // Runs on whichever thread posted the message, so it does no more than copy values out and
    // queue them. Every message is dropped in the end, since nothing reads the bus and undropped
    // messages would pile up in it.
    auto *port = static_cast<GstWebRtcPort *>(self);
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type != GST_MESSAGE_ELEMENT && type != GST_MESSAGE_ERROR)
        return GST_BUS_DROP;
    const QString source = QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message)));
    QString name;
    double peak = 0;
    QString errorText;
    const bool isError = type == GST_MESSAGE_ERROR;
    if (isError) {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        errorText = takeGError(error);
    } else if (const GstStructure *structure = gst_message_get_structure(message)) {
        name = QString::fromUtf8(gst_structure_get_name(structure));
        if (name != QStringLiteral("level"))
            return GST_BUS_DROP;
        const std::optional<double> rms = loudestRms(structure);
        if (!rms)
            return GST_BUS_DROP;
        // Despite its name, the value is the RMS of the loudest channel.
        peak = *rms;
    }
    const auto generation = port->m_pipelineGeneration;
    // The number is read now, while the message's pipeline is still the current one, and compared
    // when the queued call runs; releasePipeline raises it in between if the pipeline is gone.
    const int expected = generation->load();
    QMetaObject::invokeMethod(
        port,
        [port, generation, expected, source, name, peak, isError, errorText] {
            if (generation->load() == expected)
                port->onBusMessage(source, name, peak, isError, errorText);
        },
        Qt::QueuedConnection);
    return GST_BUS_DROP;
}

void GstWebRtcPort::onBusMessage(const QString &source, const QString &name, double peakDb, bool isError,
                                 const QString &errorText)
{
    // An error is logged and nothing more: the connection state follows webrtcbin's own reports
    // and the audio watch.
    if (isError) {
        gstLog(QStringLiteral("pipeline error in ") + source + QStringLiteral(": ") + errorText);
        return;
    }
    Q_UNUSED(name);
    if (source == QLatin1String(micLevelName))
        m_micLevel = peakDb;
    else if (source.startsWith(QLatin1String(remoteLevelName))) {
        // Matches "voice_remote_level_0", "voice_remote_level_1" and so on. All branches share
        // this one value, so with several of them the latest message counts.
        m_remoteLevelDb = peakDb;
        // Each remote level message restarts the clock; the first one also makes it valid and
        // thereby arms checkRemoteMedia.
        m_sinceRemoteMedia.start();
        if (m_remoteMediaLost) {
            m_remoteMediaLost = false;
            // The mark is set just while the transport is "connected", and any other transport
            // state clears it, so this brings the reported state back to "connected".
            setConnectionState(m_transportState);
        }
    }
    Q_EMIT levelsMeasured();
}

// webrtcbin's ICE agent runs no consent checks, so a peer whose pipeline
// stopped stays "connected" for good. The peer sends audio all the time (a
// muted microphone sends silence): once its audio has flowed, a gap of
// `remoteMediaLostMs` reports the connection "disconnected" until the audio
// comes back.
void GstWebRtcPort::checkRemoteMedia()
{
    // The first condition keeps one gap from being reported on every tick. The second leaves
    // states that webrtcbin reports itself alone.
    if (m_remoteMediaLost || m_transportState != QLatin1String("connected") || !m_sinceRemoteMedia.isValid()
        || !m_sinceRemoteMedia.hasExpired(remoteMediaLostMs))
        return;
    m_remoteMediaLost = true;
    gstLog(QStringLiteral("no audio from the peer for %1 ms").arg(remoteMediaLostMs));
    // Changes the reported state and leaves m_transportState at "connected", which is what
    // onBusMessage returns to when audio comes back.
    setConnectionState(QStringLiteral("disconnected"));
}

void GstWebRtcPort::setConnectionState(const QString &state)
{
    if (m_connectionState == state)
        return;
    // Stored before the signals go out, so a slot that asks the port sees the new state. Setting
    // the same state again emits nothing.
    m_connectionState = state;
    Q_EMIT connectionStateChanged(state);
    Q_EMIT levelsMeasured();
}

void GstWebRtcPort::onIceCandidate(_GstElement *, unsigned mline, char *candidate, void *self)
{
    auto *port = static_cast<GstWebRtcPort *>(self);
    // The candidate text belongs to the signal's caller, so it is copied before the handler
    // returns.
    const QString text = QString::fromUtf8(candidate);
    const auto generation = port->m_pipelineGeneration;
    const int expected = generation->load();
    QMetaObject::invokeMethod(
        port,
        [port, generation, expected, text, mline] {
            if (generation->load() != expected)
                return;
            // The mid is looked up here, on the port's thread, because midOf uses m_webrtc, which
            // that thread may clear at any time.
            QString mid = port->midOf(int(mline));
            Q_EMIT port->localCandidate(Candidate{text, mid, int(mline)});
        },
        Qt::QueuedConnection);
}

void GstWebRtcPort::onPadAdded(_GstElement *, _GstPad *pad, void *self)
{
    auto *port = static_cast<GstWebRtcPort *>(self);
    // webrtcbin also reports the sink pad that linkMicrophone requests; source pads alone carry
    // audio from the peer.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    // Linked here, on the streaming thread, before data flows; muted until
    // the output is bound.
    static std::atomic<int> serial{0};
    // Gives each branch its own level name. The counter is shared by all ports and may be raised
    // from several streaming threads, hence atomic.
    const int n = serial++;
    const QString levelName = QStringLiteral("%1_%2").arg(QLatin1String(remoteLevelName)).arg(n);
    // The level stands behind the volume element here, unlike in the microphone branch, so the
    // remote level is measured after volume and mute.
    const QString description =
        QStringLiteral("rtpopusdepay ! opusdec ! audioconvert ! audioresample ! volume name=%1 mute=true ! "
                       "level name=%2 interval=50000000 post-messages=true ! %3")
            .arg(QLatin1String(remoteVolumeName), levelName, port->m_settings.sinkElement);
    GError *error = nullptr;
    GstElement *bin = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    if (!bin) {
        gstLog(QStringLiteral("remote branch refused: ") + takeGError(error));
        return;
    }
    if (error)
        g_error_free(error);
    // The pipeline is found by way of the pad, not through m_pipeline, which belongs to the port's
    // thread. Both lookups return references, released once the branch is in place.
    GstElement *webrtc = GST_ELEMENT(gst_pad_get_parent(pad));
    GstElement *pipeline = webrtc ? GST_ELEMENT(gst_element_get_parent(webrtc)) : nullptr;
    // webrtcbin has no parent any more. The new bin was never added anywhere, so it is released
    // here.
    if (!pipeline) {
        gst_object_unref(bin);
        if (webrtc)
            gst_object_unref(webrtc);
        return;
    }
    gst_bin_add(GST_BIN(pipeline), bin);
    GstPad *sink = gst_element_get_static_pad(bin, "sink");
    gst_pad_link(pad, sink);
    gst_object_unref(sink);
    // Brings the new branch from its initial state up to the running pipeline's.
    gst_element_sync_state_with_parent(bin);
    gst_object_unref(pipeline);
    gst_object_unref(webrtc);

    const QString padName = QString::fromUtf8(GST_PAD_NAME(pad));
    // The number after the last underscore is taken as the media line: "src_0" gives 0, and a name
    // without a number gives 0 too.
    const int mline = padName.section(QLatin1Char('_'), -1).toInt();
    const auto generation = port->m_pipelineGeneration;
    const int expected = generation->load();
    QMetaObject::invokeMethod(
        port,
        [port, generation, expected, bin, mline] {
            // This check also guards `bin`, a plain pointer the pipeline owns: after a release it
            // may point to freed memory, so it must not be used before the numbers are compared.
            if (generation->load() != expected)
                return;
            port->m_remoteBins.append(bin);
            const QString track = QStringLiteral("audio-%1").arg(mline);
            if (!port->m_remoteTracks.contains(track))
                port->m_remoteTracks.append(track);
            // The branch was built muted at default volume; here it gets the stored volume and is
            // unmuted if the output is already bound.
            port->applyRemoteVolume();
            Q_EMIT port->remoteTrack(track, QStringLiteral("audio"));
        },
        Qt::QueuedConnection);
}

void GstWebRtcPort::onConnectionStateNotify(void *object, void *, void *self)
{
    auto *port = static_cast<GstWebRtcPort *>(self);
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    // Read on the notifying thread, so the queued call carries the state that was current then,
    // and the calls arrive in order.
    g_object_get(object, "connection-state", &state, nullptr);
    const QString name = QString::fromUtf8(connectionStateName(state));
    const auto generation = port->m_pipelineGeneration;
    const int expected = generation->load();
    QMetaObject::invokeMethod(
        port,
        [port, generation, expected, name] {
            if (generation->load() != expected)
                return;
            port->m_transportState = name;
            // Any other transport state ends the "lost audio" mark, since the transport itself now
            // tells how the connection stands. While the mark is set, a repeated "connected" is
            // recorded but not shown, so the reported state stays "disconnected" until audio
            // returns.
            if (name != QLatin1String("connected"))
                port->m_remoteMediaLost = false;
            if (!port->m_remoteMediaLost)
                port->setConnectionState(name);
        },
        Qt::QueuedConnection);
}

// The entry the voice library's loader (platform/gst_voice_library.cpp)
// looks up: GStreamer and the libraries under it load with this library, at
// the first voice connection, not with the program.
extern "C" Q_DECL_EXPORT WebRtcPort *lunaveoCreateGstWebRtcPort(const WebRtcAudioSettings &settings)
{
    // The port has no parent, so the caller owns it. Creating it does not start GStreamer; that
    // waits for the first call that needs ensureGstreamer. The C linkage keeps the exported name
    // unmangled, so it must match the string the loader looks up.
    return new GstWebRtcPort(settings);
}
