#include "platform/gst_webrtc_port.h"
#include "tests/support/run_task.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <utility>

namespace {
WebRtcAudioSettings toneSettings()
{
    WebRtcAudioSettings settings;
    settings.sourceElement = QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=0.5");
    settings.sinkElement = QStringLiteral("fakesink sync=true");
    // Loopback only: the ICE agent would leave it out of its candidates.
    settings.localAddress = QStringLiteral("127.0.0.1");
    return settings;
}

QJsonObject loopbackConfiguration()
{
    QJsonObject configuration;
    configuration.insert(QStringLiteral("iceServers"), QJsonArray());
    configuration.insert(QStringLiteral("sdpSemantics"), QStringLiteral("unified-plan"));
    return configuration;
}

// Candidates go to the other side as the party channel carries them; the
// receiver keeps those that come before its remote description, as the
// voice controller does, and adds them once it has one (flushCandidates).
struct CandidateRelay
{
    QList<WebRtcPort::Candidate> pending;
};

void crossCandidates(GstWebRtcPort &from, GstWebRtcPort &to, CandidateRelay &relay)
{
    QObject::connect(&from, &WebRtcPort::localCandidate, &to, [&to, &relay](const WebRtcPort::Candidate &candidate) {
        if (to.hasPeerConnection() && to.hasRemoteDescription())
            to.addRemoteCandidate(candidate);
        else
            relay.pending.append(candidate);
    });
}

void flushCandidates(GstWebRtcPort &to, CandidateRelay &relay)
{
    for (const WebRtcPort::Candidate &candidate : std::exchange(relay.pending, {}))
        to.addRemoteCandidate(candidate);
}

// Waits on the port's own events (levels, states) until `done` holds.
bool waitUntil(GstWebRtcPort &port, const std::function<bool()> &done, int events = 400)
{
    QSignalSpy levels(&port, &GstWebRtcPort::levelsMeasured);
    for (int i = 0; i < events && !done(); ++i)
        levels.wait(2000);
    return done();
}
}

// Two voice pipelines on this machine talking over loopback: the real
// webrtcbin, a tone as the microphone and fake sinks behind level meters.
class TestGstWebRtcPort : public QObject
{
    Q_OBJECT

    void connectPair(GstWebRtcPort &a, GstWebRtcPort &b)
    {
        runTask(a.createPeerConnection(loopbackConfiguration()));
        runTask(b.createPeerConnection(loopbackConfiguration()));
        for (GstWebRtcPort *port : {&a, &b}) {
            runTask(port->prepareRemoteOutput());
            runTask(port->captureMicrophone());
            port->setMicrophoneEnabled(false);
            port->addLocalAudio();
            QObject::connect(port, &WebRtcPort::remoteTrack, port, [port] { port->bindRemoteOutput(); });
        }
        CandidateRelay toA;
        CandidateRelay toB;
        crossCandidates(a, b, toB);
        crossCandidates(b, a, toA);
        const WebRtcPort::Description offer = runTask(a.createOffer(false));
        QVERIFY(offer.sdp.contains(QStringLiteral("OPUS/48000")) || offer.sdp.contains(QStringLiteral("opus/48000")));
        QVERIFY(offer.sdp.contains(QStringLiteral("a=group:BUNDLE")));
        runTask(a.setLocalDescription(offer));
        QCOMPARE(a.signalingState(), WebRtcPort::SignalingState::haveLocalOffer);
        runTask(b.setRemoteDescription(offer));
        QVERIFY(b.hasRemoteDescription());
        flushCandidates(b, toB);
        const WebRtcPort::Description answer = runTask(b.createAnswer());
        runTask(b.setLocalDescription(answer));
        runTask(a.setRemoteDescription(answer));
        flushCandidates(a, toA);
        QVERIFY(waitUntil(a, [&] { return a.connectionState() == "connected" && b.connectionState() == "connected"; }));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!GstWebRtcPort::ensureGstreamer())
            QFAIL("GStreamer with webrtcbin is needed (scripts/install-deps)");
    }

    // One side talks, the other hears it; the muted side sends silence.
    void talkOneWayThenTheOther()
    {
        GstWebRtcPort a(toneSettings());
        GstWebRtcPort b(toneSettings());
        connectPair(a, b);
        QVERIFY(a.hasAudioSender());

        const auto heard = [](const GstWebRtcPort &port) { return port.remoteLevelDb().value_or(-200) > -40; };
        const auto quiet = [](const GstWebRtcPort &port) { return port.remoteLevelDb().value_or(-200) < -60; };
        a.setMicrophoneEnabled(true);
        QVERIFY(waitUntil(b, [&] { return heard(b); }));
        QVERIFY(quiet(a));
        QVERIFY(a.microphoneLevel().value_or(0) > 0.1);

        a.setMicrophoneEnabled(false);
        QVERIFY(waitUntil(b, [&] { return quiet(b); }, 100));
        b.setMicrophoneEnabled(true);
        QVERIFY(waitUntil(a, [&] { return heard(a); }));
        QVERIFY(quiet(b));

        // Unbound output plays nothing.
        a.unbindRemoteOutput();
        QVERIFY(waitUntil(a, [&] { return quiet(a); }, 100));

        a.closePeerConnection();
        QVERIFY(!a.hasPipeline());
        QVERIFY(!a.hasPeerConnection());
    }

    // Offers crossing: the side that rolls its offer back answers the other's,
    // and the two connect.
    void crossingOffersRollBack()
    {
        GstWebRtcPort a(toneSettings());
        GstWebRtcPort b(toneSettings());
        for (GstWebRtcPort *port : {&a, &b}) {
            runTask(port->createPeerConnection(loopbackConfiguration()));
            runTask(port->captureMicrophone());
            port->addLocalAudio();
        }
        CandidateRelay toA;
        CandidateRelay toB;
        crossCandidates(a, b, toB);
        crossCandidates(b, a, toA);
        const WebRtcPort::Description offerA = runTask(a.createOffer(false));
        runTask(a.setLocalDescription(offerA));
        const WebRtcPort::Description offerB = runTask(b.createOffer(false));
        runTask(b.setLocalDescription(offerB));

        runTask(a.setLocalDescription(WebRtcPort::Description{QStringLiteral("rollback"), QString()}));
        QCOMPARE(a.signalingState(), WebRtcPort::SignalingState::stable);
        QVERIFY(a.hasAudioSender());
        runTask(a.setRemoteDescription(offerB));
        flushCandidates(a, toA);
        const WebRtcPort::Description answer = runTask(a.createAnswer());
        runTask(a.setLocalDescription(answer));
        runTask(b.setRemoteDescription(answer));
        flushCandidates(b, toB);
        QVERIFY(waitUntil(a, [&] { return a.connectionState() == "connected" && b.connectionState() == "connected"; }));
    }

    // Without a device to open, the capture fails and nothing is kept.
    void captureFailsWithoutASource()
    {
        WebRtcAudioSettings settings = toneSettings();
        settings.sourceElement = QStringLiteral("alsasrc device=voice-no-such-device");
        GstWebRtcPort port(settings);
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(port.captureMicrophone()));
        QVERIFY(!port.hasMicrophone());
    }
};

QTEST_GUILESS_MAIN(TestGstWebRtcPort)
#include "tst_gst_webrtc_port.moc"
