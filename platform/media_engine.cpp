#include "platform/media_engine.h"

#include "platform/debug_log.h"
#include "platform/mpv_library.h"
#include "platform/process_memory.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QCoroTimer>

#include <chrono>
#include <clocale>
#include <variant>
#include <vector>

namespace {
bool g_playerEngineReady = false;

// Observed properties, by the id their change events carry.
enum Observed : uint64_t {
    TimePos = 1,
    Duration,
    Pause,
    CoreIdle,
    PausedForCache,
    DemuxerCacheTime,
    EofReached,
    TrackList,
    SubText,
    VideoHeight,
    Speed,
    Volume,
};

struct ObservedProperty
{
    Observed id;
    const char *name;
};

constexpr ObservedProperty kObserved[] = {
    {TimePos, "time-pos"},
    {Duration, "duration"},
    {Pause, "pause"},
    {CoreIdle, "core-idle"},
    {PausedForCache, "paused-for-cache"},
    {DemuxerCacheTime, "demuxer-cache-time"},
    {EofReached, "eof-reached"},
    {TrackList, "track-list"},
    {SubText, "sub-text"},
    {VideoHeight, "video-params/h"},
    {Speed, "speed"},
    {Volume, "volume"},
};

QVariant fromNode(const mpv_node &node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return node.u.flag != 0;
    case MPV_FORMAT_INT64:
        return qint64(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node.u.list->num; ++i)
            list.append(fromNode(node.u.list->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node.u.list->num; ++i)
            map.insert(QString::fromUtf8(node.u.list->keys[i]), fromNode(node.u.list->values[i]));
        return map;
    }
    default:
        return QVariant();
    }
}

QVariant fromProperty(const mpv_event_property &property)
{
    if (property.format == MPV_FORMAT_NODE && property.data)
        return fromNode(*static_cast<mpv_node *>(property.data));
    if (property.format == MPV_FORMAT_STRING && property.data)
        return QString::fromUtf8(*static_cast<char **>(property.data));
    return QVariant();
}

qint64 secondsToMs(const QVariant &value)
{
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    return ok && seconds > 0 ? qRound64(seconds * 1000.0) : 0;
}

QString errorString(int error) { return QString::fromUtf8(libmpv().errorString(error)); }

// Stream addresses carry their session tokens in the query; libmpv's messages
// may quote an address, so the query is cut before a line reaches the log.
QString withoutQueries(const QString &text)
{
    static const QRegularExpression query(QStringLiteral(R"(([a-zA-Z][a-zA-Z0-9+.-]*://[^\s?#'"]*)[?#][^\s'"]*)"));
    QString out = text;
    out.replace(query, QStringLiteral("\\1?…"));
    return out;
}

PlayerTrack trackFrom(const QVariantMap &entry)
{
    PlayerTrack track;
    track.id = QString::number(entry.value(QStringLiteral("id")).toLongLong());
    track.title = entry.value(QStringLiteral("title")).toString();
    track.language = entry.value(QStringLiteral("lang")).toString();
    track.external = entry.value(QStringLiteral("external")).toBool();
    return track;
}

QString subtitleSuffix(const QString &text)
{
    const QString start = text.trimmed().left(16);
    if (start.startsWith(QLatin1String("WEBVTT")))
        return QStringLiteral("vtt");
    if (start.startsWith(QLatin1String("[Script Info]")))
        return QStringLiteral("ass");
    return QStringLiteral("srt");
}
}

// One libmpv event, copied out of the library's memory before anything
// reacts to it (a reaction may dispose the engine).
struct MediaEngine::DecodedEvent
{
    mpv_event_id id = MPV_EVENT_NONE;
    uint64_t replyId = 0;
    int error = 0;
    QVariant value;
    QString prefix;
    QString text;
    int endReason = 0;
};

void ensurePlayerEngineInitialized()
{
    if (g_playerEngineReady)
        return;
    // libmpv formats and parses numbers itself and refuses to create a
    // player under a locale that writes "1,5".
    if (!std::setlocale(LC_NUMERIC, "C"))
        throw PlayerEngineError(QStringLiteral("the numeric locale cannot be set to \"C\""));
    const unsigned long version = libmpv().clientApiVersion();
    if ((version >> 16) != (MPV_CLIENT_API_VERSION >> 16)
        || (version & 0xffff) < (MPV_CLIENT_API_VERSION & 0xffff)) {
        throw PlayerEngineError(QStringLiteral("libmpv client API %1.%2 found, %3.%4 needed")
                                    .arg(version >> 16)
                                    .arg(version & 0xffff)
                                    .arg(MPV_CLIENT_API_VERSION >> 16)
                                    .arg(MPV_CLIENT_API_VERSION & 0xffff));
    }
    g_playerEngineReady = true;
}

QString mediaEngineVersion()
{
    try {
        const unsigned long version = libmpv().clientApiVersion();
        return QStringLiteral("%1.%2").arg(version >> 16).arg(version & 0xffff);
    } catch (const PlayerEngineError &) {
        return QStringLiteral("unavailable");
    }
}

QString MediaEngineOptions::systemCaBundle()
{
    static const char *const candidates[] = {
        "/etc/ssl/certs/ca-certificates.crt",
        "/etc/pki/tls/certs/ca-bundle.crt",
        "/etc/ssl/cert.pem",
    };
    for (const char *path : candidates) {
        if (QFile::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    return QString();
}

MediaEngine::MediaEngine(MediaEngineOptions options, QObject *parent)
    : PlayerEngine(parent), m_options(std::move(options))
{
    ensurePlayerEngineInitialized();
    mpv_handle *handle = libmpv().create();
    if (!handle)
        throw PlayerEngineError(QStringLiteral("libmpv could not create a player"));

    const bool surface = m_options.videoOutput == MediaEngineOptions::VideoOutput::Surface;
    const QByteArray buffer = QByteArray::number(m_options.bufferSizeBytes);
    const QList<std::pair<const char *, QByteArray>> settings = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"osc", "no"},
        {"ytdl", "no"},
        {"terminal", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"idle", "yes"},
        // Without a render context the libmpv output cannot start, and
        // libmpv would then end the whole media; the fallback plays it
        // without a picture instead.
        {"vo", surface ? "libmpv,null" : "null"},
        // Frames are handed over as soon as they are decoded, so rendering
        // does not block until each frame's display time.
        {"video-timing-offset", "0"},
        {"demuxer-max-bytes", buffer},
        {"demuxer-max-back-bytes", buffer},
        // A finished title stays loaded, so a replay can seek in it.
        {"keep-open", "yes"},
        {"tls-verify", "yes"},
        // Subtitle lines are drawn by the app from sub-text.
        {"sub-visibility", "no"},
        // What the picture does not cover stays transparent, so the page's
        // black shows there and the colour filter leaves it alone.
        {"background", "#00000000"},
    };
    for (const auto &[name, value] : settings) {
        const int error = libmpv().setOptionString(handle, name, value.constData());
        if (error < 0)
            debugLog(QStringLiteral("🎬 [mpv] option %1 refused: %2").arg(QString::fromLatin1(name), errorString(error)));
    }
    if (!m_options.tlsCaFile.isEmpty())
        libmpv().setOptionString(handle, "tls-ca-file", m_options.tlsCaFile.toUtf8().constData());
    if (!m_options.audioOutput.isEmpty())
        libmpv().setOptionString(handle, "ao", m_options.audioOutput.toUtf8().constData());

    libmpv().requestLogMessages(handle, m_options.logLevel.toUtf8().constData());
    const int initError = libmpv().initialize(handle);
    if (initError < 0) {
        libmpv().destroy(handle);
        throw PlayerEngineError(QStringLiteral("libmpv could not start: ") + errorString(initError));
    }

    // Options for FFmpeg's demuxer go as key=value pairs; the whitelist's
    // value holds commas, so each pair is appended as a single entry (the
    // option's list syntax would split it). Experimental formats stay off:
    // FFmpeg's HLS reader would offer a stream's WebVTT renditions, which
    // stay silent when chosen after the start and otherwise show their cues
    // early by the segments' timestamp offset. The player loads a session's
    // subtitle files as tracks of their own instead.
    const QList<QByteArray> lavfEntries = {
        "protocol_whitelist=" + m_options.protocolWhitelist.join(QLatin1Char(',')).toUtf8(),
    };
    for (const QByteArray &entry : lavfEntries) {
        const char *args[] = {"change-list", "demuxer-lavf-o", "append", entry.constData(), nullptr};
        const int error = libmpv().command(handle, args);
        if (error < 0)
            debugLog(QStringLiteral("🎬 [mpv] demuxer option refused: ") + errorString(error));
    }

    for (const ObservedProperty &property : kObserved)
        libmpv().observeProperty(handle, property.id, property.name, MPV_FORMAT_NODE);
    m_handle = handle;
    libmpv().setWakeupCallback(handle, &MediaEngine::onWakeup, this);
}

MediaEngine::~MediaEngine() { releaseNativePlayer(); }

void MediaEngine::onWakeup(void *self)
{
    // Called on one of libmpv's threads: only queue the drain.
    auto *engine = static_cast<MediaEngine *>(self);
    if (engine->m_drainQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(engine, &MediaEngine::drainEvents, Qt::QueuedConnection);
}

void MediaEngine::drainEvents()
{
    m_drainQueued = false;
    if (!m_handle)
        return;
    std::vector<DecodedEvent> events;
    for (;;) {
        const mpv_event *event = libmpv().waitEvent(m_handle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        DecodedEvent decoded;
        decoded.id = event->event_id;
        decoded.replyId = event->reply_userdata;
        decoded.error = event->error;
        switch (event->event_id) {
        case MPV_EVENT_PROPERTY_CHANGE:
            decoded.value = fromProperty(*static_cast<mpv_event_property *>(event->data));
            break;
        case MPV_EVENT_GET_PROPERTY_REPLY:
            if (event->error >= 0)
                decoded.value = fromProperty(*static_cast<mpv_event_property *>(event->data));
            break;
        case MPV_EVENT_COMMAND_REPLY:
            if (event->error >= 0)
                decoded.value = fromNode(static_cast<mpv_event_command *>(event->data)->result);
            break;
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *message = static_cast<mpv_event_log_message *>(event->data);
            decoded.prefix = QString::fromUtf8(message->prefix);
            decoded.text = QString::fromUtf8(message->text);
            break;
        }
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<mpv_event_end_file *>(event->data);
            decoded.endReason = end->reason;
            decoded.error = end->error;
            break;
        }
        default:
            break;
        }
        events.push_back(std::move(decoded));
        if (event->event_id == MPV_EVENT_SHUTDOWN)
            break;
    }
    const QPointer<MediaEngine> self(this);
    for (const DecodedEvent &event : events) {
        if (!self)
            return;
        handle(event);
    }
}

void MediaEngine::handle(const DecodedEvent &event)
{
    switch (event.id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        handleProperty(event.replyId, event.value);
        break;
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        const auto it = m_pending.find(event.replyId);
        if (it == m_pending.end())
            break;
        const std::shared_ptr<PendingReply> reply = it->second;
        m_pending.erase(it);
        reply->done = true;
        reply->error = event.error;
        reply->value = event.value;
        if (reply->waiter)
            std::exchange(reply->waiter, nullptr).resume();
        break;
    }
    case MPV_EVENT_LOG_MESSAGE:
        logLibraryMessage(event.prefix, event.text);
        break;
    case MPV_EVENT_START_FILE:
        m_fileLoaded = false;
        m_started = false;
        updatePlaying();
        break;
    case MPV_EVENT_FILE_LOADED:
        m_fileLoaded = true;
        m_started = !m_coreIdle;
        updatePlaying();
        break;
    case MPV_EVENT_END_FILE:
        m_fileLoaded = false;
        m_started = false;
        updatePlaying();
        if (event.endReason == MPV_END_FILE_REASON_ERROR)
            Q_EMIT playbackError(errorString(event.error));
        break;
    case MPV_EVENT_SHUTDOWN:
        // Something made the core quit; this handle is of no use any more.
        releaseNativePlayer();
        break;
    default:
        break;
    }
}

void MediaEngine::handleProperty(uint64_t id, const QVariant &value)
{
    switch (Observed(id)) {
    case TimePos:
        reportPosition(secondsToMs(value));
        break;
    case Duration:
        reportDuration(secondsToMs(value));
        break;
    case Pause:
        m_paused = value.toBool();
        updatePlaying();
        break;
    case CoreIdle:
        // The core runs once a loaded media really plays; from then on only
        // a pause (or the end of the media) stops "playing", not a seek or a
        // wait for the buffer.
        m_coreIdle = !value.isValid() || value.toBool();
        if (!m_coreIdle && m_fileLoaded)
            m_started = true;
        updatePlaying();
        break;
    case PausedForCache:
        reportBuffering(value.toBool());
        break;
    case DemuxerCacheTime:
        reportBufferEnd(secondsToMs(value));
        break;
    case EofReached:
        reportCompleted(value.toBool());
        break;
    case TrackList: {
        PlayerTracks tracks;
        for (QList<PlayerTrack> *list : {&tracks.video, &tracks.audio, &tracks.subtitle})
            *list = {PlayerTrack::autoTrack(), PlayerTrack::noTrack()};
        PlayerSelectedTracks selected;
        for (const QVariant &item : value.toList()) {
            const QVariantMap entry = item.toMap();
            const QString type = entry.value(QStringLiteral("type")).toString();
            const PlayerTrack track = trackFrom(entry);
            const bool isSelected = entry.value(QStringLiteral("selected")).toBool();
            if (type == QLatin1String("video")) {
                tracks.video.append(track);
                if (isSelected)
                    selected.video = track;
            } else if (type == QLatin1String("audio")) {
                tracks.audio.append(track);
                if (isSelected)
                    selected.audio = track;
            } else if (type == QLatin1String("sub")) {
                tracks.subtitle.append(track);
                if (isSelected)
                    selected.subtitle = track;
            }
        }
        const QPointer<MediaEngine> self(this);
        reportTracks(tracks);
        if (self)
            reportSelectedTracks(selected);
        break;
    }
    case SubText:
        reportSubtitleText(value.toString());
        break;
    case VideoHeight:
        reportVideoHeight(int(value.toLongLong()));
        break;
    case Speed:
        if (value.isValid())
            reportRate(value.toDouble());
        break;
    case Volume:
        if (value.isValid())
            reportVolume(value.toDouble());
        break;
    }
}

void MediaEngine::updatePlaying() { reportPlaying(m_fileLoaded && m_started && !m_paused); }

void MediaEngine::logLibraryMessage(const QString &prefix, const QString &text)
{
    debugLog(QStringLiteral("🎬 [mpv] ") + prefix + QStringLiteral(": ") + withoutQueries(text.trimmed()));
}

std::shared_ptr<MediaEngine::PendingReply> MediaEngine::track(uint64_t id)
{
    auto reply = std::make_shared<PendingReply>();
    m_pending.emplace(id, reply);
    return reply;
}

std::shared_ptr<MediaEngine::PendingReply> MediaEngine::refused(int error)
{
    auto reply = std::make_shared<PendingReply>();
    reply->done = true;
    reply->error = error;
    return reply;
}

std::shared_ptr<MediaEngine::PendingReply> MediaEngine::sendCommand(const QStringList &args)
{
    if (!m_handle)
        return refused(MPV_ERROR_UNINITIALIZED);
    std::vector<QByteArray> bytes;
    bytes.reserve(args.size());
    for (const QString &arg : args)
        bytes.push_back(arg.toUtf8());
    std::vector<const char *> argv;
    for (const QByteArray &arg : bytes)
        argv.push_back(arg.constData());
    argv.push_back(nullptr);
    const uint64_t id = ++m_lastRequestId;
    const int error = libmpv().commandAsync(m_handle, id, argv.data());
    return error < 0 ? refused(error) : track(id);
}

std::shared_ptr<MediaEngine::PendingReply> MediaEngine::sendSetProperty(const QString &name, const QString &value)
{
    if (!m_handle)
        return refused(MPV_ERROR_UNINITIALIZED);
    const QByteArray nameBytes = name.toUtf8();
    const QByteArray valueBytes = value.toUtf8();
    const char *text = valueBytes.constData();
    const uint64_t id = ++m_lastRequestId;
    const int error = libmpv().setPropertyAsync(m_handle, id, nameBytes.constData(), MPV_FORMAT_STRING, &text);
    return error < 0 ? refused(error) : track(id);
}

std::shared_ptr<MediaEngine::PendingReply> MediaEngine::sendGetProperty(const QString &name, bool asNode)
{
    if (!m_handle)
        return refused(MPV_ERROR_UNINITIALIZED);
    const QByteArray nameBytes = name.toUtf8();
    const uint64_t id = ++m_lastRequestId;
    const int error = libmpv().getPropertyAsync(m_handle, id, nameBytes.constData(),
                                             asNode ? MPV_FORMAT_NODE : MPV_FORMAT_STRING);
    return error < 0 ? refused(error) : track(id);
}

QCoro::Task<QVariant> MediaEngine::await(std::shared_ptr<PendingReply> reply)
{
    // Nothing of `this` is touched after the wait: the engine may be gone.
    ReplyAwaiter answered{reply.get()};
    co_await answered;
    if (reply->error < 0)
        throw PlayerEngineError(errorString(reply->error));
    const QVariant value = reply->value;
    co_return value;
}

QCoro::Task<> MediaEngine::runCommand(QStringList args)
{
    if (!m_handle)
        co_return;
    co_await await(sendCommand(args));
}

QCoro::Task<> MediaEngine::runSetProperty(QString name, QString value)
{
    if (!m_handle)
        co_return;
    co_await await(sendSetProperty(name, value));
}

QCoro::Task<> MediaEngine::open(QString url, bool play)
{
    if (!m_handle)
        throw PlayerEngineError(QStringLiteral("the player has no native player"));
    const QPointer<MediaEngine> self(this);
    if (m_options.videoOutput == MediaEngineOptions::VideoOutput::Surface && !m_renderContextAttached) {
        const auto wait = std::make_shared<PendingReply>();
        m_contextWaits.push_back(wait);
        QTimer::singleShot(m_options.renderContextWaitMs, this, [this, wait] {
            std::erase(m_contextWaits, wait);
            endContextWait(wait);
        });
        ReplyAwaiter attached{wait.get()};
        co_await attached;
        if (!self || !m_handle)
            throw PlayerEngineError(QStringLiteral("the player was disposed while opening"));
        if (!m_renderContextAttached)
            debugLog(QStringLiteral("🎬 [mpv] no video surface attached; opening without a picture"));
    }
    reportCompleted(false);
    // The new media has no known duration yet: a caller waiting for one must
    // not take the previous media's.
    reportDuration(0);
    // Both go out before either is answered, so libmpv takes them in order
    // and the media starts in the wanted state.
    auto paused = sendSetProperty(QStringLiteral("pause"), play ? QStringLiteral("no") : QStringLiteral("yes"));
    auto loaded = sendCommand({QStringLiteral("loadfile"), url, QStringLiteral("replace")});
    co_await await(paused);
    co_await await(loaded);
}

QCoro::Task<> MediaEngine::play()
{
    if (!m_handle)
        co_return;
    // A finished media stays loaded at its end; playing it again starts over.
    if (completed()) {
        auto rewind = sendCommand({QStringLiteral("seek"), QStringLiteral("0"), QStringLiteral("absolute")});
        auto resume = sendSetProperty(QStringLiteral("pause"), QStringLiteral("no"));
        co_await await(rewind);
        co_await await(resume);
        co_return;
    }
    co_await runSetProperty(QStringLiteral("pause"), QStringLiteral("no"));
}

QCoro::Task<> MediaEngine::pause() { return runSetProperty(QStringLiteral("pause"), QStringLiteral("yes")); }

QCoro::Task<> MediaEngine::playOrPause()
{
    if (!m_handle)
        co_return;
    if (m_paused || completed())
        co_await play();
    else
        co_await pause();
}

QCoro::Task<> MediaEngine::seek(qint64 positionMs)
{
    const QString seconds = QString::number(double(qMax<qint64>(0, positionMs)) / 1000.0, 'f', 3);
    return runCommand({QStringLiteral("seek"), seconds, QStringLiteral("absolute")});
}

QCoro::Task<> MediaEngine::setRate(double rate) { return runSetProperty(QStringLiteral("speed"), QString::number(rate)); }

QCoro::Task<> MediaEngine::setVolume(double volume)
{
    return runSetProperty(QStringLiteral("volume"), QString::number(qBound(0.0, volume, 100.0)));
}

QCoro::Task<> MediaEngine::selectVideoTrack(PlayerTrack track) { return runSetProperty(QStringLiteral("vid"), track.id); }

QCoro::Task<> MediaEngine::selectAudioTrack(PlayerTrack track) { return runSetProperty(QStringLiteral("aid"), track.id); }

QCoro::Task<> MediaEngine::selectSubtitleTrack(PlayerTrack track) { return runSetProperty(QStringLiteral("sid"), track.id); }

QCoro::Task<PlayerTrack> MediaEngine::addDataSubtitleTrack(QString text, QString title, QString language)
{
    if (!m_handle)
        throw PlayerEngineError(QStringLiteral("the player has no native player"));
    // The text goes to a file of our own (a private folder, gone with the
    // engine); the engine then knows the track by its id and its file, never
    // by the text itself.
    if (!m_dataSubtitleDir) {
        m_dataSubtitleDir = std::make_unique<QTemporaryDir>();
        if (!m_dataSubtitleDir->isValid()) {
            m_dataSubtitleDir.reset();
            throw PlayerEngineError(QStringLiteral("no folder for subtitle files"));
        }
    }
    const QString path = m_dataSubtitleDir->filePath(
        QStringLiteral("subtitle-%1.%2").arg(++m_dataSubtitleCount).arg(subtitleSuffix(text)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        throw PlayerEngineError(QStringLiteral("the subtitle file could not be written"));
    file.close();

    // "auto": add without selecting. libmpv loads the file on a thread of
    // its own and answers other requests meanwhile, so the track list is
    // read only once the command has been answered; it then holds the track.
    const QPointer<MediaEngine> self(this);
    // (A braced list inside co_await trips g++ 12, hence the local.)
    const QStringList command = {QStringLiteral("sub-add"), path, QStringLiteral("auto"), title, language};
    co_await await(sendCommand(command));
    if (!self)
        throw PlayerEngineError(QStringLiteral("the player is gone"));
    const QVariant list = co_await await(sendGetProperty(QStringLiteral("track-list"), true));
    for (const QVariant &item : list.toList()) {
        const QVariantMap entry = item.toMap();
        if (entry.value(QStringLiteral("type")).toString() == QLatin1String("sub")
            && entry.value(QStringLiteral("external-filename")).toString() == path) {
            const PlayerTrack track = trackFrom(entry);
            co_return track;
        }
    }
    throw PlayerEngineError(QStringLiteral("the added subtitle track is not in the track list"));
}

QCoro::Task<> MediaEngine::stop() { return runCommand({QStringLiteral("stop")}); }

QCoro::Task<> MediaEngine::dispose()
{
    releaseNativePlayer();
    co_return;
}

QCoro::Task<> MediaEngine::writeProperty(QString name, QString value)
{
    if (!m_handle)
        throw PlayerEngineError(QStringLiteral("the player has no native player"));
    co_await await(sendSetProperty(name, value));
}

QCoro::Task<QVariant> MediaEngine::readProperty(QString name)
{
    if (!m_handle)
        throw PlayerEngineError(QStringLiteral("the player has no native player"));
    const QVariant value = co_await await(sendGetProperty(name, false));
    co_return value;
}

mpv_handle *MediaEngine::createRenderClient()
{
    if (!m_handle || m_options.videoOutput != MediaEngineOptions::VideoOutput::Surface)
        return nullptr;
    mpv_handle *client = libmpv().createClient(m_handle, "video_surface");
    if (!client)
        return nullptr;
    // The surface reads nothing from its handle; unread events would only
    // pile up in its queue.
    for (int event = MPV_EVENT_SHUTDOWN; event <= MPV_EVENT_HOOK; ++event)
        libmpv().requestEvent(client, mpv_event_id(event), 0);
    return client;
}

void MediaEngine::setRenderContextAttached(bool attached)
{
    if (m_renderContextAttached == attached)
        return;
    m_renderContextAttached = attached;
    const QPointer<MediaEngine> self(this);
    Q_EMIT renderContextAttachedChanged(attached);
    if (!self || !attached)
        return;
    if (m_handle && m_fileLoaded)
        restartVideoOutput();
    for (const auto &wait : std::exchange(m_contextWaits, {}))
        endContextWait(wait);
}

void MediaEngine::endContextWait(const std::shared_ptr<PendingReply> &wait)
{
    if (wait->done)
        return;
    wait->done = true;
    if (wait->waiter)
        std::exchange(wait->waiter, nullptr).resume();
}

QCoro::Task<> MediaEngine::restartVideoOutput()
{
    // A media opened before any surface was there plays on the null output;
    // choosing its picture again brings the libmpv output up.
    const QPointer<MediaEngine> self(this);
    try {
        const QVariant output = co_await await(sendGetProperty(QStringLiteral("current-vo"), false));
        if (!self || !m_handle || output.toString() == QLatin1String("libmpv"))
            co_return;
        // The picture to choose again, read before it is deselected.
        const PlayerTrack video = selectedTracks().video;
        if (video.isNo())
            co_return;
        debugLog(QStringLiteral("🎬 [mpv] video surface attached late; restarting the picture"));
        co_await await(sendSetProperty(QStringLiteral("vid"), QStringLiteral("no")));
        // The old output must be gone before the picture is chosen again,
        // or libmpv sees no change and keeps it.
        for (int tries = 0; tries < 40; ++tries) {
            if (!self || !m_handle)
                co_return;
            bool gone = false;
            try {
                gone = (co_await await(sendGetProperty(QStringLiteral("current-vo"), false))).toString().isEmpty();
            } catch (const PlayerEngineError &) {
                gone = true;  // unavailable: no output at all
            }
            if (gone)
                break;
            co_await QCoro::sleepFor(std::chrono::milliseconds(25));
        }
        if (!self || !m_handle)
            co_return;
        // The demuxer kept no packets of the deselected picture; a seek to
        // where playback is makes it read them again.
        const QStringList seekHere = {QStringLiteral("seek"), QString::number(double(position()) / 1000.0, 'f', 3),
                                      QStringLiteral("absolute"), QStringLiteral("exact")};
        auto chosen = sendSetProperty(QStringLiteral("vid"), video.id);
        auto reread = sendCommand(seekHere);
        co_await await(chosen);
        co_await await(reread);
    } catch (const PlayerEngineError &error) {
        debugLog(QStringLiteral("🎬 [mpv] picture restart failed: ") + error.message());
    }
}

void MediaEngine::releaseNativePlayer()
{
    if (!m_handle)
        return;
    const QPointer<MediaEngine> self(this);
    Q_EMIT disposing();
    if (!self || !m_handle)
        return;
    mpv_handle *handle = std::exchange(m_handle, nullptr);
    // After this no callback runs; a drain already queued finds no handle.
    libmpv().setWakeupCallback(handle, nullptr, nullptr);
    // A surface's handle may keep the core alive a little longer (until it
    // has freed its render context); nothing plays meanwhile.
    const char *stopCommand[] = {"stop", nullptr};
    libmpv().commandAsync(handle, 0, stopCommand);
    libmpv().destroy(handle);
    // When this was the core's last handle its threads have ended here.
    ProcessMemory::returnFreed();
    m_dataSubtitleDir.reset();

    // Requests still waiting for their answer are refused, from the event
    // loop (never from inside a destructor).
    auto pending = std::exchange(m_pending, {});
    if (!m_contextWaits.empty()) {
        QTimer::singleShot(0, QCoreApplication::instance(), [waits = std::exchange(m_contextWaits, {})]() {
            for (const auto &wait : waits)
                endContextWait(wait);
        });
    }
    if (!pending.empty()) {
        QTimer::singleShot(0, QCoreApplication::instance(), [pending]() {
            for (const auto &[id, reply] : pending) {
                reply->done = true;
                reply->error = MPV_ERROR_UNINITIALIZED;
                if (reply->waiter)
                    std::exchange(reply->waiter, nullptr).resume();
            }
        });
    }
    m_fileLoaded = false;
    m_started = false;
    updatePlaying();
    reportBuffering(false);
}
