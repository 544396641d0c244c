#pragma once

#include "platform/webrtc_port.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <memory>

struct _GstElement;
struct _GstBus;
struct _GstMessage;
struct _GstPad;

// The voice's WebRTC stack over GStreamer's webrtcbin: one pipeline per
// port. The microphone branch (source, convert, resample, level, volume
// muted while not talking, Opus, RTP) feeds one send-receive audio
// transceiver; each remote audio pad gets a branch (RTP depay, Opus decode,
// convert, volume, level, sink). The peer connection is the pipeline: it is
// made by createPeerConnection and ended by closePeerConnection, and a
// microphone once added is linked to every connection made after it.
//
// webrtcbin answers on GStreamer's threads; every answer and signal is
// handed to the Qt event loop by a queued call, bus messages by a sync
// handler that queues the same way.
class GstWebRtcPort : public WebRtcPort
{
    Q_OBJECT
public:
    explicit GstWebRtcPort(WebRtcAudioSettings settings, QObject *parent = nullptr);
    ~GstWebRtcPort() override;

    QCoro::Task<> createPeerConnection(QJsonObject configuration) override;
    QCoro::Task<> captureMicrophone() override;
    bool hasMicrophone() const override { return m_micBin != nullptr; }
    void addLocalAudio() override;
    void setMicrophoneEnabled(bool enabled) override;
    void stopMicrophone() override;
    bool hasAudioSender() const override;
    std::optional<double> microphoneLevel() const override;

    QCoro::Task<Description> createOffer(bool iceRestart) override;
    QCoro::Task<Description> createAnswer() override;
    QCoro::Task<> setLocalDescription(Description description) override;
    QCoro::Task<> setRemoteDescription(Description description) override;
    SignalingState signalingState() const override;
    bool hasRemoteDescription() const override;
    void addRemoteCandidate(const Candidate &candidate) override;
    QList<Receiver> receivers() const override;

    void setRemoteVolume(double volume) override;
    QCoro::Task<> prepareRemoteOutput() override;
    void bindRemoteOutput() override;
    void unbindRemoteOutput() override;
    void disposeRemoteOutput() override;
    void closePeerConnection() override;

    // The remote audio's latest level after its volume, in dBFS (none before
    // the first measurement or without remote audio).
    std::optional<double> remoteLevelDb() const;
    // The pipeline exists (it is released when the connection closes).
    bool hasPipeline() const { return m_pipeline != nullptr; }
    QString connectionState() const { return m_connectionState; }

    // Runs gst_init once; false when GStreamer or webrtcbin is missing.
    static bool ensureGstreamer();

    // The peer's audio missing this long counts as the peer gone.
    static constexpr int remoteMediaLostMs = 5000;

Q_SIGNALS:
    // A level was measured or the connection's state changed.
    void levelsMeasured();

private:
    struct Promise;
    QCoro::Task<Description> makeDescription(bool offer, bool iceRestart);
    QCoro::Task<> applyDescription(bool local, Description description);
    void buildPipeline();
    void releasePipeline();
    void linkMicrophone();
    void applyRemoteVolume();
    void onBusMessage(const QString &source, const QString &name, double peakDb, bool isError,
                      const QString &errorText);
    QString midOf(int mlineIndex) const;
    void setConnectionState(const QString &state);
    void checkRemoteMedia();

    static int onBusSync(_GstBus *bus, _GstMessage *message, void *self);
    static void onIceCandidate(_GstElement *webrtc, unsigned mline, char *candidate, void *self);
    static void onPadAdded(_GstElement *webrtc, _GstPad *pad, void *self);
    static void onConnectionStateNotify(void *object, void *spec, void *self);

    WebRtcAudioSettings m_settings;
    QJsonObject m_configuration;
    _GstElement *m_pipeline = nullptr;
    _GstElement *m_webrtc = nullptr;
    _GstElement *m_micBin = nullptr;
    bool m_micInPipeline = false;
    bool m_micAdded = false;
    bool m_micEnabled = false;
    QList<_GstElement *> m_remoteBins;
    QStringList m_remoteTracks;
    bool m_outputPrepared = false;
    bool m_outputBound = false;
    double m_remoteVolume = 1.0;
    QString m_connectionState = QStringLiteral("new");
    // webrtcbin's own state; the reported one is "disconnected" instead of
    // "connected" while the peer's audio is missing.
    QString m_transportState = QStringLiteral("new");
    QElapsedTimer m_sinceRemoteMedia;
    bool m_remoteMediaLost = false;
    QTimer m_remoteMediaWatch;
    std::optional<double> m_micLevel;
    std::optional<double> m_remoteLevelDb;
    // Tells queued calls from GStreamer's threads that the pipeline they came
    // from is gone.
    std::shared_ptr<std::atomic<int>> m_pipelineGeneration = std::make_shared<std::atomic<int>>(0);
};
