#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// What the push-to-talk voice uses of a WebRTC stack: one peer connection
// carrying one send-receive audio stream, the microphone feeding it and an
// output playing what the other side sends. Every operation runs on the UI
// event loop; signals arrive there too.
class WebRtcPort : public QObject
{
    Q_OBJECT
public:
    enum class SignalingState { stable, haveLocalOffer, haveRemoteOffer, haveLocalPranswer, haveRemotePranswer, closed };
    Q_ENUM(SignalingState)

    struct Description
    {
        QString type; // "offer", "answer" or "rollback"
        QString sdp;
    };

    struct Candidate
    {
        QString candidate;
        QString sdpMid;
        int sdpMLineIndex = 0;
    };

    struct Receiver
    {
        QString trackId;
        QString kind; // "audio"
    };

    using QObject::QObject;
    ~WebRtcPort() override = default;

    // A peer connection from {"iceServers": [{"urls": ...}], ...}. Throws
    // when the stack refuses the configuration.
    virtual QCoro::Task<> createPeerConnection(QJsonObject configuration) = 0;
    bool hasPeerConnection() const { return m_hasPeerConnection; }

    // Opens the microphone (silent until enabled). Throws when there is no
    // microphone or it cannot be opened.
    virtual QCoro::Task<> captureMicrophone() = 0;
    virtual bool hasMicrophone() const = 0;
    // Sends the captured microphone on the peer connection, and on every one
    // created after it until the microphone is stopped. Throws without a
    // captured microphone.
    virtual void addLocalAudio() = 0;
    // Silence is sent while disabled; the stream stays open.
    virtual void setMicrophoneEnabled(bool enabled) = 0;
    // Stops and releases the captured microphone.
    virtual void stopMicrophone() = 0;
    // Whether the peer connection has an audio sender (the local audio added).
    virtual bool hasAudioSender() const = 0;
    // The microphone's latest level, 0..1 (linear RMS); none before the
    // first measurement.
    virtual std::optional<double> microphoneLevel() const = 0;

    // `iceRestart` asks for new ICE credentials.
    virtual QCoro::Task<Description> createOffer(bool iceRestart) = 0;
    virtual QCoro::Task<Description> createAnswer() = 0;
    virtual QCoro::Task<> setLocalDescription(Description description) = 0;
    virtual QCoro::Task<> setRemoteDescription(Description description) = 0;
    virtual SignalingState signalingState() const = 0;
    virtual bool hasRemoteDescription() const = 0;
    virtual void addRemoteCandidate(const Candidate &candidate) = 0;
    virtual QList<Receiver> receivers() const = 0;

    // The remote audio's playback volume (1.0 is unchanged).
    virtual void setRemoteVolume(double volume) = 0;
    // Prepares the output the remote audio plays on.
    virtual QCoro::Task<> prepareRemoteOutput() = 0;
    // Plays the remote audio on the prepared output; unbinding stops it.
    virtual void bindRemoteOutput() = 0;
    virtual void unbindRemoteOutput() = 0;
    virtual void disposeRemoteOutput() = 0;

    // Ends the peer connection; the microphone and the output stay.
    virtual void closePeerConnection() = 0;

Q_SIGNALS:
    void localCandidate(const WebRtcPort::Candidate &candidate);
    // A remote track arrived; `kind` is "audio" for the voice.
    void remoteTrack(const QString &trackId, const QString &kind);
    // "new", "connecting", "connected", "disconnected", "failed" or "closed".
    void connectionStateChanged(const QString &state);

protected:
    bool m_hasPeerConnection = false;
};

// Where the real stack takes and plays its audio, and the address its ICE
// agent offers on a machine with loopback only (empty: the agent's own).
struct WebRtcAudioSettings
{
    QString sourceElement = QStringLiteral("autoaudiosrc");
    QString sinkElement = QStringLiteral("autoaudiosink");
    QString localAddress;
};

// Makes the port of one voice controller.
class WebRtcPortFactory
{
public:
    virtual ~WebRtcPortFactory() = default;
    virtual std::unique_ptr<WebRtcPort> create() = 0;
};

// The factory of the GStreamer stack.
class GstWebRtcPortFactory : public WebRtcPortFactory
{
public:
    explicit GstWebRtcPortFactory(WebRtcAudioSettings settings) : m_settings(std::move(settings)) {}
    std::unique_ptr<WebRtcPort> create() override;

private:
    WebRtcAudioSettings m_settings;
};
