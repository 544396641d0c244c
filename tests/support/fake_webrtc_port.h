#pragma once

#include "platform/webrtc_port.h"

#include <QPointer>
#include <QStringList>

#include <functional>

// A WebRTC stack that records what is asked of it and answers at once (or
// fails where a test says so). Tests play the remote side by emitting its
// signals: remoteTrack, connectionStateChanged, localCandidate.
class FakeWebRtcPort : public WebRtcPort
{
    Q_OBJECT
public:
    using WebRtcPort::WebRtcPort;

    // Calls in order: "create", "capture", "addLocalAudio", "offer",
    // "offer(restart)", "answer", "local:<type>", "remote:<type>",
    // "candidate:<candidate>", "mic:on", "mic:off", "stopMic", "bind",
    // "unbind", "prepare", "disposeOutput", "close", "volume:<v>".
    QStringList calls;
    QJsonObject lastConfiguration;

    // Failures on demand.
    bool failCapture = false;
    bool failAddLocalAudio = false;
    bool failCreatePeer = false;
    bool refuseRollback = false;
    // Capture waits on this clock delay (ms) when positive.
    qint64 captureDelayMs = 0;
    std::optional<double> level;
    QList<Receiver> receiverList;

    int count(const QString &call) const { return int(calls.count(call)); }

    QCoro::Task<> createPeerConnection(QJsonObject configuration) override;
    QCoro::Task<> captureMicrophone() override;
    bool hasMicrophone() const override { return m_mic; }
    void addLocalAudio() override;
    void setMicrophoneEnabled(bool enabled) override;
    void stopMicrophone() override;
    bool hasAudioSender() const override { return m_micAdded && m_hasPeerConnection; }
    std::optional<double> microphoneLevel() const override { return level; }
    bool microphoneEnabled() const { return m_micEnabled; }

    QCoro::Task<Description> createOffer(bool iceRestart) override;
    QCoro::Task<Description> createAnswer() override;
    QCoro::Task<> setLocalDescription(Description description) override;
    QCoro::Task<> setRemoteDescription(Description description) override;
    SignalingState signalingState() const override { return m_state; }
    bool hasRemoteDescription() const override { return m_remote; }
    void addRemoteCandidate(const Candidate &candidate) override;
    QList<Receiver> receivers() const override { return receiverList; }

    void setRemoteVolume(double volume) override;
    QCoro::Task<> prepareRemoteOutput() override;
    void bindRemoteOutput() override;
    void unbindRemoteOutput() override;
    void disposeRemoteOutput() override;
    void closePeerConnection() override;

private:
    bool m_mic = false;
    bool m_micEnabled = false;
    bool m_micAdded = false;
    bool m_remote = false;
    int m_offers = 0;
    SignalingState m_state = SignalingState::stable;
};

// Every port the factory made, so a test can reach the registered
// controller's.
class RecordingPortFactory : public WebRtcPortFactory
{
public:
    std::unique_ptr<WebRtcPort> create() override
    {
        auto port = std::make_unique<FakeWebRtcPort>();
        made.append(port.get());
        return port;
    }
    QList<QPointer<FakeWebRtcPort>> made;
};
