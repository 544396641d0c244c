/*
 * Models a WebRTC peer connection as a signalling state, some microphone flags and a log, so the
 * order of a negotiation can be checked without media. Operations log themselves before they can
 * throw. Creating an offer or answer leaves the state alone; it moves when a description is set.
 * To answer a peer, a caller therefore sets the remote offer, calls createAnswer() and sets the
 * result locally.
 */
#include "tests/support/fake_webrtc_port.h"

#include "platform/clock.h"

#include <stdexcept>

QCoro::Task<> FakeWebRtcPort::createPeerConnection(QJsonObject configuration)
{
    calls.append(QStringLiteral("create"));
    // A refused creation leaves the previous connection state and configuration untouched.
    if (failCreatePeer)
        throw std::runtime_error("peer connection refused");
    lastConfiguration = configuration;
    m_hasPeerConnection = true;
    m_remote = false;
    m_state = SignalingState::stable;
    co_return;
}

QCoro::Task<> FakeWebRtcPort::captureMicrophone()
{
    calls.append(QStringLiteral("capture"));
    if (captureDelayMs > 0)
        co_await Clock::instance().delay(captureDelayMs);
    if (failCapture)
        throw std::runtime_error("no audio source");
    // Set only after the delay and the failure check, so addLocalAudio() throws while the capture
    // is still pending.
    m_mic = true;
}

void FakeWebRtcPort::addLocalAudio()
{
    calls.append(QStringLiteral("addLocalAudio"));
    if (failAddLocalAudio || !m_mic)
        throw std::runtime_error("cannot add the microphone");
    m_micAdded = true;
}

void FakeWebRtcPort::setMicrophoneEnabled(bool enabled)
{
    calls.append(enabled ? QStringLiteral("mic:on") : QStringLiteral("mic:off"));
    m_micEnabled = enabled;
}

void FakeWebRtcPort::stopMicrophone()
{
    calls.append(QStringLiteral("stopMic"));
    // Clearing m_mic means the microphone must be captured again before addLocalAudio() can
    // succeed.
    m_mic = false;
    m_micEnabled = false;
    m_micAdded = false;
}

QCoro::Task<WebRtcPort::Description> FakeWebRtcPort::createOffer(bool iceRestart)
{
    calls.append(iceRestart ? QStringLiteral("offer(restart)") : QStringLiteral("offer"));
    // The counter makes each offer distinct: "v=0 offer 1", then "v=0 offer 2". A restart shows
    // only in the log.
    co_return Description{QStringLiteral("offer"), QStringLiteral("v=0 offer %1").arg(++m_offers)};
}

QCoro::Task<WebRtcPort::Description> FakeWebRtcPort::createAnswer()
{
    calls.append(QStringLiteral("answer"));
    if (m_state != SignalingState::haveRemoteOffer)
        throw std::runtime_error("no remote offer to answer");
    co_return Description{QStringLiteral("answer"), QStringLiteral("v=0 answer")};
}

QCoro::Task<> FakeWebRtcPort::setLocalDescription(Description description)
{
    calls.append(QStringLiteral("local:") + description.type);
    if (description.type == QStringLiteral("rollback")) {
        // A refused rollback keeps the state, so a local offer remains in force.
        if (refuseRollback)
            throw std::runtime_error("rollback refused");
        m_state = SignalingState::stable;
    } else if (description.type == QStringLiteral("offer")) {
        m_state = SignalingState::haveLocalOffer;
    } else {
        // An answer, like any other remaining type, completes the negotiation.
        m_state = SignalingState::stable;
    }
    co_return;
}

QCoro::Task<> FakeWebRtcPort::setRemoteDescription(Description description)
{
    calls.append(QStringLiteral("remote:") + description.type);
    if (description.type == QStringLiteral("offer")) {
        // Both sides have offered. The caller must roll back its own offer first: haveLocalOffer,
        // rollback to stable, then the remote offer gives haveRemoteOffer.
        if (m_state == SignalingState::haveLocalOffer)
            throw std::runtime_error("offer in have-local-offer");
        m_state = SignalingState::haveRemoteOffer;
    } else {
        m_state = SignalingState::stable;
    }
    // Not reached by a refused offer, which leaves the flag as it was.
    m_remote = true;
    co_return;
}

void FakeWebRtcPort::addRemoteCandidate(const Candidate &candidate)
{
    // Accepted in any state, so the log alone shows whether a candidate came before its remote
    // description.
    calls.append(QStringLiteral("candidate:") + candidate.candidate);
}

void FakeWebRtcPort::setRemoteVolume(double volume) { calls.append(QStringLiteral("volume:%1").arg(volume)); }

QCoro::Task<> FakeWebRtcPort::prepareRemoteOutput()
{
    calls.append(QStringLiteral("prepare"));
    co_return;
}

void FakeWebRtcPort::bindRemoteOutput() { calls.append(QStringLiteral("bind")); }
void FakeWebRtcPort::unbindRemoteOutput() { calls.append(QStringLiteral("unbind")); }
void FakeWebRtcPort::disposeRemoteOutput() { calls.append(QStringLiteral("disposeOutput")); }

void FakeWebRtcPort::closePeerConnection()
{
    calls.append(QStringLiteral("close"));
    // The microphone flags are kept: closing the connection does not release the capture,
    // stopMicrophone() does.
    m_hasPeerConnection = false;
    m_remote = false;
    m_state = SignalingState::closed;
}
