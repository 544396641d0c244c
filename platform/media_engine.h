#pragma once

#include "platform/player_engine.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QCoro/QCoroTask>

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <map>
#include <memory>

struct mpv_handle;
class QTemporaryDir;

// Prepares the media engine library once per process: numbers formatted the
// C way (libmpv refuses to create a player otherwise) and a library whose
// client interface this build speaks. Later calls return at once. Throws
// PlayerEngineError with the reason when the library cannot be used; the
// next call then tries again.
void ensurePlayerEngineInitialized();

// The version of the libmpv client interface this process runs on ("2.1"),
// "unavailable" when the library cannot be loaded.
QString mediaEngineVersion();

// How a MediaEngine is created.
struct MediaEngineOptions
{
    enum class VideoOutput {
        // The picture goes to a VideoSurface through libmpv's render API.
        Surface,
        // No picture at all (engine-only use).
        None,
    };
    VideoOutput videoOutput = VideoOutput::Surface;
    // Demuxer cache ahead of and behind the play position.
    qint64 bufferSizeBytes = 402653184;
    // libmpv messages from this level up reach the debug log.
    QString logLevel = QStringLiteral("error");
    // The protocols FFmpeg may open for the demuxer, in this order.
    QStringList protocolWhitelist = {
        QStringLiteral("udp"), QStringLiteral("rtp"), QStringLiteral("tcp"),
        QStringLiteral("tls"), QStringLiteral("data"), QStringLiteral("file"),
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("crypto"),
    };
    // Trust anchors of the stream downloads (FFmpeg's TLS): the system bundle
    // unless a test names its own CA.
    QString tlsCaFile = systemCaBundle();
    // libmpv's audio output; empty leaves libmpv's choice ("null" in tests).
    QString audioOutput;
    // How long `open` waits for a video surface to attach its render context.
    int renderContextWaitMs = 3000;

    static QString systemCaBundle();
};

// The media engine over libmpv. Events of the library reach this object on
// the Qt event loop: libmpv's wake-up callback only queues a call here, and
// that call drains the library's event queue.
//
// With VideoOutput::Surface the picture is drawn by a video surface through
// the render API; libmpv needs the surface's render context before a media
// is loaded, so `open` waits (bounded) until a surface has attached one.
class MediaEngine final : public PlayerEngine
{
    Q_OBJECT
    Q_PROPERTY(bool renderContextAttached READ renderContextAttached NOTIFY renderContextAttachedChanged)

public:
    // Creates the native player (after ensurePlayerEngineInitialized).
    // Throws PlayerEngineError when libmpv refuses.
    explicit MediaEngine(MediaEngineOptions options = {}, QObject *parent = nullptr);
    ~MediaEngine() override;

    const MediaEngineOptions &options() const { return m_options; }
    bool hasNativePlayer() const override { return m_handle != nullptr; }

    QCoro::Task<> open(QString url, bool play = true) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> playOrPause() override;
    QCoro::Task<> seek(qint64 positionMs) override;
    QCoro::Task<> setRate(double rate) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> selectVideoTrack(PlayerTrack track) override;
    QCoro::Task<> selectAudioTrack(PlayerTrack track) override;
    QCoro::Task<> selectSubtitleTrack(PlayerTrack track) override;
    QCoro::Task<PlayerTrack> addDataSubtitleTrack(QString text, QString title, QString language) override;
    QCoro::Task<> stop() override;
    QCoro::Task<> dispose() override;
    QCoro::Task<> writeProperty(QString name, QString value) override;
    QCoro::Task<QVariant> readProperty(QString name) override;

    // The video surface's side. A surface renders through a client handle of
    // its own on the same core, which keeps the core alive until the surface
    // has freed its render context (libmpv requires that order), even when
    // this engine is disposed first. The caller destroys the handle with
    // mpv_destroy. nullptr without a native player or without surface output.
    mpv_handle *createRenderClient();
    // Told by the surface when its render context exists or is gone.
    void setRenderContextAttached(bool attached);
    bool renderContextAttached() const { return m_renderContextAttached; }

Q_SIGNALS:
    void renderContextAttachedChanged(bool attached);
    // The native player is about to end; surfaces let go of theirs.
    void disposing();

private:
    struct PendingReply
    {
        bool done = false;
        int error = 0;
        QVariant value;
        std::coroutine_handle<> waiter;
    };
    // Borrows the reply: the awaiting coroutine owns it. (An awaiter that
    // owned a share of it would be destroyed twice by g++ 12, once too many
    // for the share count, and the reply freed while still in use.)
    struct ReplyAwaiter
    {
        PendingReply *reply;
        bool await_ready() const noexcept { return reply->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { reply->waiter = handle; }
        void await_resume() const noexcept {}
    };
    struct DecodedEvent;

    static void onWakeup(void *self);
    void drainEvents();
    void handle(const DecodedEvent &event);
    void handleProperty(uint64_t id, const QVariant &value);
    void updatePlaying();
    void logLibraryMessage(const QString &prefix, const QString &text);

    // Requests issued without blocking; the reply completes the answer.
    std::shared_ptr<PendingReply> sendCommand(const QStringList &args);
    std::shared_ptr<PendingReply> sendSetProperty(const QString &name, const QString &value);
    std::shared_ptr<PendingReply> sendGetProperty(const QString &name, bool asNode);
    std::shared_ptr<PendingReply> refused(int error);
    std::shared_ptr<PendingReply> track(uint64_t id);
    QCoro::Task<QVariant> await(std::shared_ptr<PendingReply> reply);
    QCoro::Task<> runCommand(QStringList args);
    QCoro::Task<> runSetProperty(QString name, QString value);
    void releaseNativePlayer();
    // Ends one wait for a render context (attached, timed out or released).
    static void endContextWait(const std::shared_ptr<PendingReply> &wait);
    QCoro::Task<> restartVideoOutput();

    MediaEngineOptions m_options;
    mpv_handle *m_handle = nullptr;
    std::atomic<bool> m_drainQueued{false};
    uint64_t m_lastRequestId = 0;
    std::map<uint64_t, std::shared_ptr<PendingReply>> m_pending;
    bool m_renderContextAttached = false;
    // Opens waiting for a surface's render context; each is resumed once,
    // directly (a queued signal call could reach a coroutine already gone).
    std::vector<std::shared_ptr<PendingReply>> m_contextWaits;

    bool m_paused = false;
    bool m_coreIdle = true;
    bool m_fileLoaded = false;
    bool m_started = false;
    int m_dataSubtitleCount = 0;
    std::unique_ptr<QTemporaryDir> m_dataSubtitleDir;
};
