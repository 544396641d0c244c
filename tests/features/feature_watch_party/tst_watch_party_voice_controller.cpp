/*
 * Drives the push-to-talk voice controller through fakes and checks what it sends, what it does to
 * the connection and what it shows. A test usually sets up the fake session, builds a controller
 * over a fake port, then feeds in signals, presses, floor announcements or clock steps. The
 * results are read back from the port's ordered call list, the session's sent signals and
 * counters, and the captured log. Time passes through the fake clock, so a test advances it and
 * then lets the event loop run before checking. The fixture is rebuilt around each test, since the
 * controller and session live in a process-wide registry.
 */
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_controller.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_watch_party_voice_session.h"
#include "tests/support/fake_webrtc_port.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

#include <QTest>

namespace {
// "id:role" entries, role "host" or "member".
QList<WatchPartyMemberModel> voiceMembers(const QStringList &entries)
{
    // The order of the entries is kept, and peer choice depends on it: among several guests the
    // host pairs with the one listed first.
    QList<WatchPartyMemberModel> list;
    for (const QString &entry : entries) {
        WatchPartyMemberModel member;
        // "9:host" splits at the colon into id "9" and role "host". An entry without a colon would
        // give an empty role.
        member.profileId = entry.section(QLatin1Char(':'), 0, 0);
        member.role = entry.section(QLatin1Char(':'), 1, 1);
        member.name = QStringLiteral("عضو ") + member.profileId;
        list.append(member);
    }
    return list;
}

// Expected in two places: when the server answers a press with VOICE_FLOOR_BUSY, and when the
// controller already knows of another speaker and refuses without asking.
const QString busyText = QStringLiteral("نفر دیگر در حال صحبت است.");
// Expected when the microphone works but there is no connection to send it over. A microphone
// failure takes precedence over this text.
const QString peerNotReadyText =
    QStringLiteral("اتصال صدا هنوز برقرار نشده. صبر کنید هر دو نفر در اتاق باشند و دوباره امتحان کنید.");
}

// The push-to-talk voice controller over a fake WebRTC stack, a fake party
// session and a fake clock.
class TestWatchPartyVoiceController : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    // Owned by the controller registry, as the party's session is.
    QPointer<FakeWatchPartyVoiceSession> m_session;
    // Holds the profile id that the ensureVoice test writes; the other tests hand the profile id
    // to the constructor.
    std::unique_ptr<TempKeyValueStore> m_store;
    // Shared with the service locator. Only ensureVoice needs it, as the other tests pass their
    // port in directly; its `made` list shows how many ports were asked for.
    std::shared_ptr<RecordingPortFactory> m_factory;
    // A plain owning pointer: init() creates it and cleanup() deletes it, after the registry has
    // been cleared.
    LogCapture *m_log = nullptr;

    // A controller for `self` in the session's room, its init hook run.
    WatchPartyVoiceController *voiceFor(const QString &self, FakeWebRtcPort **port)
    {
        // The raw pointer is taken before the port is moved into the controller. The test only
        // borrows it, so it must not be used once the controller is gone.
        auto fake = std::make_unique<FakeWebRtcPort>();
        *port = fake.get();
        // The session may have no party, in which case the controller gets an empty room id.
        auto *controller = new WatchPartyVoiceController(m_session->party ? m_session->party->id : QString(), self,
                                                         m_session.data(), std::move(fake));
        // Registered as permanent before onInit() runs, so the controller is already in the
        // registry when its first bootstrap starts. From here on the registry holds it, and the
        // tests don't delete it.
        ControllerRegistry::instance().put<WatchPartyVoiceController>(controller, true);
        controller->onInit();
        // onInit() may start a bootstrap that finishes over the event loop. Without this the
        // caller would look at a half-built connection.
        settle();
        return controller;
    }

    void settle()
    {
        // Several rounds, because handling one event can post the next. It moves no fake time: a
        // step that waits on the clock stays pending until the test advances it.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QStringList snacks() const
    {
        // Snacks are read from the log, where a shown one leaves a line with this prefix and the
        // controller's title. Comparing the whole list also catches a message shown twice or one
        // that was not expected.
        QStringList texts;
        const QString prefix = QStringLiteral("[Snack] ") + WatchPartyVoiceController::snackTitle + QStringLiteral(": ");
        for (const QString &line : m_log->lines()) {
            const int at = line.indexOf(prefix);
            if (at >= 0)
                texts.append(line.mid(at + prefix.size()));
        }
        // Texts come out in the order they were logged, without prefix and title; the list is
        // empty if nothing was shown.
        return texts;
    }

    // Builds a signal as it arrives from another member. It carries no "to_profile_id", and the
    // tests rely on such a signal being accepted; one that needs an addressee adds the key itself.
    QVariantMap signalFrom(const QString &from, const QString &type, const QString &sdp = QString(),
                           const QVariantMap &candidate = {})
    {
        // The sender and type are set in every signal, while "sdp" and "candidate" are left out
        // when empty, so an "ice" signal has no blank description.
        QVariantMap map{{QStringLiteral("from_profile_id"), from}, {QStringLiteral("type"), type}};
        if (!sdp.isEmpty())
            map.insert(QStringLiteral("sdp"), sdp);
        if (!candidate.isEmpty())
            map.insert(QStringLiteral("candidate"), candidate);
        return map;
    }

    static QVariantMap candidateMap(const QString &text)
    {
        // The three fields of an ICE candidate in their usual WebRTC names, here for the first
        // media section. The tests tell candidates apart by the text alone.
        return {{QStringLiteral("candidate"), text}, {QStringLiteral("sdpMid"), QStringLiteral("0")},
                {QStringLiteral("sdpMLineIndex"), 0}};
    }

private Q_SLOTS:
    void init()
    {
        // Starts from an empty registry, so a controller or session left from elsewhere can't be
        // found by the code under test.
        ControllerRegistry::instance().clear();
        m_clock = std::make_unique<FakeClock>();
        m_store = std::make_unique<TempKeyValueStore>();
        // The registry takes the session over in the next line. The QPointer member goes null by
        // itself when the session is deleted.
        m_session = new FakeWatchPartyVoiceSession();
        ControllerRegistry::instance().put<WatchPartyVoiceSession>(m_session.data(), true);
        // The default room has members "7" and "8". As "7" sorts before "8", a controller for "7"
        // offers and one for "8" answers, which is why most tests use "7".
        m_session->setRoom(QStringLiteral("wp_1"), {QStringLiteral("7"), QStringLiteral("8")});
        m_factory = std::make_shared<RecordingPortFactory>();
        locator().put<WebRtcPortFactory>(m_factory);
        m_log = new LogCapture();
    }

    void cleanup()
    {
        // The controller and session go first, while the log capture, the store and the clock
        // still exist, since their destruction may still use them.
        ControllerRegistry::instance().clear();
        delete m_log;
        m_log = nullptr;
        m_store.reset();
        m_clock.reset();
    }

    void peerChoice_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("self");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("offerer");
        // Ids are compared as text, not as numbers: "10" sorts before "9", so member 10 makes the
        // offer. Comparing as numbers would turn this row and the next around.
        QTest::newRow("10 and 9: 10 offers") << QStringList{"9:host", "10:member"} << "10" << "9" << true;
        QTest::newRow("9 and 10: 9 answers") << QStringList{"9:host", "10:member"} << "9" << "10" << false;
        // The first guest means first in list order: "5" is chosen although "3" is the smaller id.
        QTest::newRow("host of three: the first guest")
            << QStringList{"5:member", "1:host", "3:member"} << "1" << "5" << true;
        QTest::newRow("guest: the host") << QStringList{"5:member", "1:host", "3:member"} << "3" << "1" << false;
        QTest::newRow("no host: the first other") << QStringList{"4:member", "2:member"} << "2" << "4" << true;
        // An empty peer stands for no peer at all. Without one the member is not the offerer
        // either.
        QTest::newRow("alone") << QStringList{"1:host"} << "1" << "" << false;
        QTest::newRow("not in the list: the host") << QStringList{"4:member", "6:host"} << "2" << "6" << true;
    }

    void peerChoice()
    {
        // Checks which member is paired with `self` and which side offers. Both sides must reach
        // opposite answers from the same list, or both or neither would send an offer.
        QFETCH(QStringList, members);
        QFETCH(QString, self);
        QFETCH(QString, peer);
        QFETCH(bool, offerer);
        m_session->members = voiceMembers(members);
        // The list is set on the session and on its party alike, so the two can't disagree about
        // who is in the room.
        m_session->party->members = m_session->members;
        FakeWebRtcPort *port = nullptr;
        m_session->active = false; // no bootstrap at init
        WatchPartyVoiceController *voice = voiceFor(self, &port);
        m_session->active = true;
        QCOMPARE(voice->remotePeerId().value_or(QString()), peer);
        // value_or() alone would let a present but empty id pass as "no peer"; this line requires
        // the optional itself to be empty.
        QCOMPARE(voice->remotePeerId().has_value(), !peer.isEmpty());
        QCOMPARE(voice->isOfferer(), offerer);
    }

    // Registration bootstraps with two members: the offerer sends its offer
    // to the peer, with the ICE servers of the room; candidates follow it.
    void bootstrapOffersToThePeer()
    {
        m_session->iceAnswer = {{QStringLiteral("ice_servers"),
                                 QVariantList{QVariantMap{{QStringLiteral("urls"), QStringLiteral("stun:127.0.0.1:3478")}}}}};
        FakeWebRtcPort *port = nullptr;
        WatchPartyVoiceController *voice = voiceFor(QStringLiteral("7"), &port);
        // The microphone is captured during registration, before any press, so that a later press
        // has only to switch it on.
        QVERIFY(voice->isMicReady());
        // The order matters: the microphone is switched off between capture and adding it, so no
        // sound goes out before a floor grant, and the audio is added before the offer, so the
        // offer describes it.
        QCOMPARE(port->calls.mid(0, 6), (QStringList{"prepare", "create", "capture", "mic:off", "addLocalAudio", "offer"}));
        QCOMPARE(port->lastConfiguration.value("sdpSemantics").toString(), QStringLiteral("unified-plan"));
        QCOMPARE(port->lastConfiguration.value("iceServers").toArray().at(0).toObject().value("urls").toString(),
                 QStringLiteral("stun:127.0.0.1:3478"));
        QCOMPARE(m_session->sentOfType("offer").size(), 1);
        QCOMPARE(m_session->sentOfType("offer").at(0).to, QStringLiteral("8"));
        QVERIFY(!port->microphoneEnabled());

        // The port reports its own candidate as a signal, and the controller passes it on to the
        // paired member as an "ice" message.
        Q_EMIT port->localCandidate(WebRtcPort::Candidate{QStringLiteral("candidate:1"), QStringLiteral("0"), 0});
        QCOMPARE(m_session->sentOfType("ice").size(), 1);
        QCOMPARE(m_session->sentOfType("ice").at(0).to, QStringLiteral("8"));
        QCOMPARE(m_session->sentOfType("ice").at(0).candidate.value("candidate").toString(), QStringLiteral("candidate:1"));

        // A second bootstrap with the same peer sends no second offer.
        runTask(voice->bootstrap());
        QCOMPARE(m_session->sentOfType("offer").size(), 1);
        // The second bootstrap reuses the connection as well: "create" was recorded once for both
        // runs.
        QCOMPARE(port->count("create"), 1);
    }

    // The peer's voice may start after the offer went out: an unanswered
    // offer goes again with its candidates, the wait doubling, until the
    // answer comes.
    void unansweredOfferGoesAgain()
    {
        FakeWebRtcPort *port = nullptr;
        WatchPartyVoiceController *voice = voiceFor(QStringLiteral("7"), &port);
        QCOMPARE(m_session->sentOfType("offer").size(), 1);
        const QString sdp = m_session->sentOfType("offer").at(0).sdp;
        Q_EMIT port->localCandidate(WebRtcPort::Candidate{QStringLiteral("candidate:1"), QStringLiteral("0"), 0});
        // Cleared so that the counts below start at zero and cover the repeats alone, not the
        // first offer and candidate.
        m_session->sent.clear();

        m_clock->advance(WatchPartyVoiceController::offerResendFirstMs);
        settle();
        // One repeat is two messages, the offer and then the candidate gathered earlier. The
        // description is the stored one, word for word, not a newly created offer.
        QCOMPARE(m_session->sent.size(), 2);
        QCOMPARE(m_session->sent.at(0).type, QStringLiteral("offer"));
        QCOMPARE(m_session->sent.at(0).sdp, sdp);
        QCOMPARE(m_session->sent.at(0).to, QStringLiteral("8"));
        QCOMPARE(m_session->sent.at(1).candidate.value("candidate").toString(), QStringLiteral("candidate:1"));
        // With a first wait of W the repeats fall at W and 3W. At 2W the count is still 1, because
        // the second wait is 2W long; one more W brings the second repeat.
        m_clock->advance(WatchPartyVoiceController::offerResendFirstMs);
        settle();
        QCOMPARE(m_session->sentOfType("offer").size(), 1);
        m_clock->advance(WatchPartyVoiceController::offerResendFirstMs);
        settle();
        QCOMPARE(m_session->sentOfType("offer").size(), 2);

        runTask(voice->_handleRemoteSignal(signalFrom("8", "answer", "v=0 answer")));
        // The answer must end the repeats: the count stays at 2 even after a jump of twice the
        // longest wait.
        m_clock->advance(WatchPartyVoiceController::offerResendLongestMs * 2);
        settle();
        QCOMPARE(m_session->sentOfType("offer").size(), 2);
    }

    void fallbackIceServers_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<qint64>("delayMs");
        QTest::addColumn<bool>("fails");
        // Three ways to end up without usable servers. An empty list is a valid answer and needs
        // no failure line in the log; a late or failed fetch must leave one.
        QTest::newRow("empty list") << true << qint64(0) << false;
        QTest::newRow("slower than 8 s") << false << qint64(9000) << false;
        QTest::newRow("failed") << false << qint64(0) << true;
    }

    void fallbackIceServers()
    {
        QFETCH(bool, empty);
        QFETCH(qint64, delayMs);
        QFETCH(bool, fails);
        // For the late and failed rows the fake holds a usable list, so finding the fallback
        // servers below shows that it was not waited for or used.
        m_session->iceAnswer = empty ? QVariantMap{{QStringLiteral("ice_servers"), QVariantList{}}}
                                     : QVariantMap{{QStringLiteral("ice_servers"),
                                                    QVariantList{QVariantMap{{"urls", "stun:127.0.0.1:3478"}}}}};
        m_session->iceDelayMs = delayMs;
        m_session->iceFails = fails;
        FakeWebRtcPort *port = nullptr;
        voiceFor(QStringLiteral("7"), &port);
        if (delayMs > 0) {
            // The connection needs its servers when it is created, so nothing is created while the
            // fetch is pending. The answer would come at 9000 ms; the wait ends at 8000 and the
            // fallback is taken.
            QCOMPARE(port->count("create"), 0);
            m_clock->advance(8000);
            settle();
        }
        const QJsonArray servers = port->lastConfiguration.value("iceServers").toArray();
        QCOMPARE(servers.size(), 2);
        QCOMPARE(servers.at(0).toObject().value("urls").toString(), QStringLiteral("stun:stun1.orvanta.test:19302"));
        QCOMPARE(servers.at(1).toObject().value("urls").toString(), QStringLiteral("stun:stun2.orvanta.test:19302"));
        if (!empty)
            QCOMPARE(m_log->matching("[WatchPartyVoice] ice-config fetch failed, using fallback: ").size(), 1);
    }

    // A candidate before the offer waits for the remote description and is
    // added right after it, in arrival order; the answer goes to the sender.
    void candidatesBeforeTheOffer()
    {
        FakeWebRtcPort *port = nullptr;
        WatchPartyVoiceController *voice = voiceFor(QStringLiteral("8"), &port); // "8" > "7": answers
        QVERIFY(!voice->isOfferer());
        QCOMPARE(m_session->sentOfType("offer").size(), 0);
        runTask(voice->_handleRemoteSignal(signalFrom("7", "ice", {}, candidateMap("candidate:a"))));
        runTask(voice->_handleRemoteSignal(signalFrom("7", "ice", {}, candidateMap("candidate:b"))));
        // The port records a candidate as "candidate:" plus its text, and the text here is itself
        // "candidate:a", hence the doubled word. A count of 0 shows the candidate is being held
        // back.
        QCOMPARE(port->count("candidate:candidate:a"), 0);
        runTask(voice->_handleRemoteSignal(signalFrom("7", "offer", "v=0 remote")));
        const int remote = int(port->calls.indexOf("remote:offer"));
        QVERIFY(remote >= 0);
        // A WebRTC connection can't take a candidate before it has a remote description. The held
        // ones therefore go in directly after it, a before b, and ahead of the answer.
        QCOMPARE(port->calls.mid(remote, 4),
                 (QStringList{"remote:offer", "candidate:candidate:a", "candidate:candidate:b", "answer"}));
        QCOMPARE(m_session->sentOfType("answer").size(), 1);
        QCOMPARE(m_session->sentOfType("answer").at(0).to, QStringLiteral("7"));
        // Later candidates go in at once.
        runTask(voice->_handleRemoteSignal(signalFrom("7", "ice", {}, candidateMap("candidate:c"))));
        QCOMPARE(port->count("candidate:candidate:c"), 1);
    }

    // Offers crossing: the side holding its own offer rolls it back and
    // answers the other's.
    void crossingOffersRollBack()
    {
        FakeWebRtcPort *port = nullptr;
        WatchPartyVoiceController *voice = voiceFor(QStringLiteral("7"), &port);
        // Registration has already sent an offer that nobody answered, so the port is in the state
        // where a remote offer collides with its own.
        QCOMPARE(port->signalingState(), WebRtcPort::SignalingState::haveLocalOffer);
        runTask(voice->_handleRemoteSignal(signalFrom("8", "offer", "v=0 theirs")));
        const int rollback = int(port->calls.indexOf("local:rollback"));
        QVERIFY(rollback >= 0);
        // The rollback has to come first: a connection holding a local offer must return to stable
        // before it can take the other side's offer and create an answer.
        QCOMPARE(port->calls.mid(rollback, 4), (QStringList{"local:rollback", "remote:offer", "answer", "local:answer"}));
        QCOMPARE(m_session->sentOfType("answer").size(), 1);
    }

    // Signals that are not for this member, or not from its peer, change
    // nothing. In a room of host H and guests G1 and G2, G2 (sorting before H)
    // offers to H; H keeps its connection with G1.
    void signalsFromOthersAreDropped()
    {
        m_session->members = voiceMembers({"50:host", "60:member", "40:member"});
        m_session->party->members = m_session->members;
        FakeWebRtcPort *port = nullptr;
        WatchPartyVoiceController *voice = voiceFor(QStringLiteral("50"), &port);
        QCOMPARE(voice->remotePeerId().value_or(QString()), QStringLiteral("60"));
        // The answer completes the exchange with 60, so the connection that must survive is a
        // settled one and not a pending offer.
        runTask(voice->_handleRemoteSignal(signalFrom("60", "answer", "v=0 g1")));
        const QStringList before = port->calls;

        runTask(voice->_handleRemoteSignal(signalFrom("40", "offer", "v=0 g2")));
        runTask(voice->_handleRemoteSignal(signalFrom("40", "ice", {}, candidateMap("candidate:g2"))));
        // This one comes from the right peer but names another addressee, so the sender check
        // alone would let it through.
        QVariantMap elsewhere = signalFrom("60", "offer", "v=0 g1 again");
        elsewhere.insert(QStringLiteral("to_profile_id"), QStringLiteral("40"));
        runTask(voice->_handleRemoteSignal(elsewhere));
        // The member's own id as sender: an echo of its own signal, which must not be taken for an
        // offer from the peer.
        runTask(voice->_handleRemoteSignal(signalFrom("50", "offer", "v=0 echo")));
        QCOMPARE(port->calls, before);
        QCOMPARE(m_session->sentOfType("answer").size(), 0);
        // Four signals were dropped but two lines are expected. They belong to the offer and the
        // candidate from 40; the misaddressed signal and the echo are dropped without this line.
        QCOMPARE(m_log->matching("[WatchPartyVoice] signal from a member other than the paired one").size(), 2);

        // Its own candidates still go to G1.
        Q_EMIT port->localCandidate(WebRtcPort::Candidate{QStringLiteral("candidate:h"), QStringLiteral("0"), 0});
        QCOMPARE(m_session->sentOfType("ice").last().to, QStringLiteral("60"));
    }

    // A new peer resets the connection but keeps the microphone.
    void newPeerResetsTheConnection()
    {
        FakeWebRtcPort *port = nullptr;
        WatchPartyVoiceController *voice = voiceFor(QStringLiteral("7"), &port);
        // Member 8 is replaced by 9. Changing the lists does nothing by itself; the controller
        // looks at them again when the session emits currentPartyChanged.
        m_session->members = voiceMembers({"7:member", "9:host"});
        m_session->party->members = m_session->members;
        Q_EMIT m_session->currentPartyChanged();
        settle();
        QCOMPARE(port->count("close"), 1);
        QCOMPARE(port->count("create"), 2);
        // "create" ran twice but "capture" once: the open microphone is carried over to the new
        // connection instead of being asked for again.
        QCOMPARE(port->count("capture"), 1);
        QCOMPARE(m_session->sentOfType("offer").last().to, QStringLiteral("9"));
        QVERIFY(voice->isMicReady());
    }

    // A floor grant turns the microphone on, ducks the film and polls the
    // level; the release turns it off, gives the floor back and restores.
    void talkAndRelease()
    {
        FakeWebRtcPort *port = nullptr;
        WatchPartyVoiceController *voice = voiceFor(QStringLiteral("7"), &port);
        runTask(voice->startTalking());
        QVERIFY(voice->isTalking());
        QVERIFY(!voice->isConnecting());
        QVERIFY(port->microphoneEnabled());
        QCOMPARE(m_session->pttStarts, 1);
        QCOMPARE(m_session->ducker, QStringList{"duck"});

        // The raw level is scaled by 4.2, and 0.2 * 4.2 = 0.84. Polls come every 70 ms and a
        // rising level moves half the way to its target: 0 to 0.42, then (0.42 + 0.84) / 2 = 0.63.
        port->level = 0.2; // normalised 0.84
        m_clock->advance(70);
        QCOMPARE(voice->micLevel(), 0.42);
        m_clock->advance(70);
        QCOMPARE(voice->micLevel(), 0.63);
        // A poll without a reading doesn't drop the level to zero but lets it fade by the factor
        // 0.82, from 0.63 to about 0.517.
        port->level.reset();
        m_clock->advance(70);
        QCOMPARE(voice->micLevel(), 0.63 * 0.82);

        voice->releaseTalk();
        settle();
        QVERIFY(!voice->isTalking());
        QVERIFY(!port->microphoneEnabled());
        QCOMPARE(voice->micLevel(), 0.0);
        QCOMPARE(m_session->pttStops, 1);
        QCOMPARE(m_session->ducker, (QStringList{"duck", "restore"}));
        // Ten poll periods after the release the level is still 0, so the polling has stopped and
        // no late reading brings the meter back.
        m_clock->advance(700);
        QCOMPARE(voice->micLevel(), 0.0);
    }

    // Released before the grant: no talking state, and the late grant is
    // given back at once.
    void releaseBeforeTheGrant()
    {
        m_session->ackDelayMs = 1000;
        FakeWebRtcPort *port = nullptr;
        WatchPartyVoiceController *voice = voiceFor(QStringLiteral("7"), &port);
        // startTask() leaves the press pending, where runTask() would wait for it to end. The
        // grant is due after 1000 ms of fake time, which leaves room for the release in between.
        auto press = startTask(voice->startTalking());
        QVERIFY(voice->isConnecting());
        QCOMPARE(m_session->pttStarts, 1);
        voice->releaseTalk();
        QVERIFY(!voice->isConnecting());
        m_clock->advance(1000);
        settle();
        QVERIFY(press->done);
        QVERIFY(!voice->isTalking());
        QVERIFY(!port->microphoneEnabled());
        // The floor must be given back even though talking never began, or the server would go on
        // holding it for this member. The film was not ducked, so there is nothing to restore.
        QCOMPARE(m_session->pttStops, 1);
        QVERIFY(m_session->ducker.isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<QVariantMap>("ack");
        QTest::addColumn<bool>("withhold");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("remoteTalking");
        // The busy row is the one that sets isRemoteTalking(): the refusal itself tells that
        // somebody else is speaking, even if no announcement has come in.
        QTest::newRow("busy") << QVariantMap{{"error", "VOICE_FLOOR_BUSY"}} << false << busyText << true;
        QTest::newRow("not available") << QVariantMap{{"error", "VOICE_NOT_AVAILABLE"}} << false
                                       << QStringLiteral("چت صوتی فقط در اتاق خصوصی فعال است.") << false;
        QTest::newRow("other error") << QVariantMap{{"error", "WHATEVER"}} << false
                                     << QStringLiteral("ارتباط صدا برقرار نشد. دوباره تلاش کنید.") << false;
        // The text "true" is not the boolean true. A grant must be the boolean, so this reply
        // counts as a refusal.
        QTest::newRow("ok not true") << QVariantMap{{"ok", "true"}} << false
                                     << QStringLiteral("ارتباط صدا برقرار نشد. دوباره تلاش کنید.") << false;
        QTest::newRow("no answer in 5 s") << QVariantMap{} << true
                                          << QStringLiteral("ارتباط صدا برقرار نشد. دوباره تلاش کنید.") << false;
    }

    void refusals()
    {
        QFETCH(QVariantMap, ack);
        QFETCH(bool, withhold);
        QFETCH(QString, snack);
        QFETCH(bool, remoteTalking);
        // The reply is set before the controller is built, and it concerns the press alone:
        // registration doesn't ask for the floor.
        m_session->ack = ack;
        m_session->withholdAck = withhold;
        FakeWebRtcPort *port = nullptr;
        WatchPartyVoiceController *voice = voiceFor(QStringLiteral("7"), &port);
        auto press = startTask(voice->startTalking());
        if (withhold) {
            QVERIFY(voice->isConnecting());
            // With no reply the press waits in the connecting state until 5000 ms have passed,
            // then ends like an ordinary refusal, so the button can't hang.
            m_clock->advance(5000);
            settle();
        }
        QVERIFY(press->done);
        QVERIFY(!voice->isTalking());
        QVERIFY(!voice->isConnecting());
        QVERIFY(!port->microphoneEnabled());
        QCOMPARE(voice->isRemoteTalking(), remoteTalking);
        QCOMPARE(snacks(), QStringList{snack});
        // The film is ducked on a grant, not on the press, so a refused press must leave its sound
        // alone.
        QVERIFY(m_session->ducker.isEmpty());
    }

    void pressFailures_data()
    {
        QTest::addColumn<QString>("visibility");
        QTest::addColumn<bool>("noMicrophone");
        QTest::addColumn<bool>("peerRefused");
        QTest::addColumn<bool>("sessionActive");
        QTest::addColumn<QString>("snack");
        const QString micText = QStringLiteral("خطا در فعال‌سازی میکروفون");
        QTest::newRow("public room") << "public" << false << false << true
                                     << QStringLiteral("چت صوتی فقط در اتاق خصوصی فعال است. اتاق را خصوصی بسازید.");
        QTest::newRow("no microphone") << "private" << true << false << true << micText;
        // Two things are wrong here, and the microphone is the one reported.
        QTest::newRow("no microphone, no connection") << "private" << true << false << false << micText;
        // The connection is created before the microphone is captured. If creating it fails, the
        // capture is not reached, and the press ends with the microphone text.
        QTest::newRow("connection refused: nothing captured") << "private" << false << true << true << micText;
        QTest::newRow("microphone, no connection") << "private" << false << false << false << peerNotReadyText;
    }

    void pressFailures()
    {
        QFETCH(QString, visibility);
        QFETCH(bool, noMicrophone);
        QFETCH(bool, peerRefused);
        QFETCH(bool, sessionActive);
        QFETCH(QString, snack);
        m_session->party->visibility = visibility;
        // An ended session creates no connection.
        m_session->active = sessionActive;
        // Built by hand instead of through voiceFor(), because the failures must be set before
        // onInit(): its bootstrap may already create the connection and capture.
        auto fake = std::make_unique<FakeWebRtcPort>();
        FakeWebRtcPort *port = fake.get();
        port->failCapture = noMicrophone;
        port->failCreatePeer = peerRefused;
        auto *voice = new WatchPartyVoiceController("wp_1", "7", m_session.data(), std::move(fake));
        ControllerRegistry::instance().put<WatchPartyVoiceController>(voice, true);
        voice->onInit();
        settle();
        runTask(voice->startTalking());
        QVERIFY(!voice->isTalking());
        QVERIFY(!voice->isConnecting());
        // Exactly one message: the attempt made at registration fails quietly, and only the press
        // tells the user.
        QCOMPARE(snacks(), QStringList{snack});
        // These checks come before the floor request, so a member who can't be heard doesn't take
        // the floor from the others.
        QCOMPARE(m_session->pttStarts, 0);
    }

    // Alone in the room: nothing at registration; a press creates the
    // connection, captures and asks for the floor, but sends no offer.
    void aloneAPressStillAsks()
    {
        // Replaces the default room of init() before the controller exists; with no peer, its
        // registration has nobody to bootstrap towards.
        m_session->setRoom(QStringLiteral("wp_1"), {QStringLiteral("7")});
        FakeWebRtcPort *port = nullptr;
        WatchPartyVoiceController *voice = voiceFor(QStringLiteral("7"), &port);
        QCOMPARE(port->count("create"), 0);
        runTask(voice->startTalking());
        QCOMPARE(port->count("create"), 1);
        QCOMPARE(port->count("capture"), 1);
        QCOMPARE(m_session->pttStarts, 1);
        QVERIFY(voice->isTalking());
        QCOMPARE(m_session->sentOfType("offer").size(), 0);
    }

    // The microphone captured but not added to the connection is dropped, so
    // the next press captures again instead of talking with nothing sent.
    void failedAddDropsTheMicrophone()
    {
        auto fake = std::make_unique<FakeWebRtcPort>();
        FakeWebRtcPort *port = fake.get();
        port->failAddLocalAudio = true;
        auto *voice = new WatchPartyVoiceController("wp_1", "7", m_session.data(), std::move(fake));
        ControllerRegistry::instance().put<WatchPartyVoiceController>(voice, true);
        voice->onInit();
        settle();
        // The bootstrap captured the microphone, failed to add it and stopped it again. Had it
        // stayed marked as ready, a press would skip the capture and hold the floor in silence.
        QCOMPARE(port->count("stopMic"), 1);
        QVERIFY(!voice->isMicReady());

        int captures = port->count("capture");
        runTask(voice->startTalking());
        // A lower bound, as the press may try more than once while adding keeps failing. The
        // successful press further down must capture exactly once.
        QVERIFY(port->count("capture") > captures);
        QVERIFY(!voice->isTalking());
        QCOMPARE(m_session->pttStarts, 0);
        QCOMPARE(snacks(), QStringList{QStringLiteral("خطا در فعال‌سازی میکروفون")});

        port->failAddLocalAudio = false;
        captures = port->count("capture");
        runTask(voice->startTalking());
        QCOMPARE(port->count("capture"), captures + 1);
        QVERIFY(voice->isTalking());
        // Talking alone would not prove that sound can go out; the connection must now really have
        // an audio sender.
        QVERIFY(port->hasAudioSender());
    }

    // A capture that takes over 20 s fails with its own text.
    void captureTimeout()
    {
        auto fake = std::make_unique<FakeWebRtcPort>();
        FakeWebRtcPort *port = fake.get();
        port->captureDelayMs = 60000;
        // Alone in the room, so registration captures nothing and the slow capture starts with the
        // press, where the 20 s are measured.
        m_session->setRoom(QStringLiteral("wp_1"), {QStringLiteral("7")});
        auto *voice = new WatchPartyVoiceController("wp_1", "7", m_session.data(), std::move(fake));
        ControllerRegistry::instance().put<WatchPartyVoiceController>(voice, true);
        voice->onInit();
        auto first = startTask(voice->startTalking());
        // The capture would finish after 60000 ms, but the press gives up at 20000 and ends,
        // leaving a log line and one snack with the general microphone text.
        m_clock->advance(20000);
        settle();
        QVERIFY(first->done);
        QCOMPARE(m_log->matching("[WatchPartyVoice] silent mic failed: ").size(), 1);
        QCOMPARE(snacks(), QStringList{QStringLiteral("خطا در فعال‌سازی میکروفون")});
        // The texts are checked on the static function directly. The first input and its result
        // differ just in a zero-width non-joiner inside one word, which is easy to lose when
        // editing these strings.
        QCOMPARE(WatchPartyVoiceController::micErrorText(
                     QStringLiteral("دسترسی به میکروفون زمانبر شد. در تنظیمات سیستم اجازه میکروفون را بررسی کنید.")),
                 QStringLiteral("دسترسی به میکروفون زمان‌بر شد. در تنظیمات سیستم اجازه میکروفون را بررسی کنید."));
        QVERIFY(WatchPartyVoiceController::micErrorText(QStringLiteral("NotAllowedError: denied"))
                    .contains(QStringLiteral("System Settings → Privacy → Microphone")));
    }

    // The floor announced to the room: one's own grant changes nothing;
    // another member's marks the speaker; one's own turn ended by the server
    // stops without giving the floor back.
    void floorAnnouncements()
    {
        FakeWebRtcPort *port = nullptr;
        WatchPartyVoiceController *voice = voiceFor(QStringLiteral("7"), &port);
        // The announcement reaches the speaker too. Taking one's own id for a remote speaker would
        // block one's own next press as busy.
        voice->onPttActive({{"profile_id", "7"}, {"name", "من"}});
        QVERIFY(!voice->isRemoteTalking());
        QVERIFY(!voice->hasRemoteSpeaker());

        voice->onPttActive({{"profile_id", "8"}, {"name", "سارا"}});
        QVERIFY(voice->isRemoteTalking());
        QCOMPARE(voice->remoteSpeakerName(), QStringLiteral("سارا"));
        runTask(voice->startTalking());
        QCOMPARE(snacks(), QStringList{busyText});
        // The controller already knows that 8 is speaking, so it refuses on the spot and sends no
        // request.
        QCOMPARE(m_session->pttStarts, 0);

        // The remote audio is re-read 250, 500, 750 and 1000 ms apart, then
        // no more.
        port->receiverList = {WebRtcPort::Receiver{QStringLiteral("t1"), QStringLiteral("audio")}};
        int binds = port->count("bind");
        // Each wait is checked from both sides: nothing 1 ms before it ends, a bind on the last
        // millisecond. Counted from the announcement, the reads fall at 250, 750, 1500 and 2500
        // ms.
        for (const qint64 step : {249, 499, 749, 999}) {
            m_clock->advance(step);
            settle();
            QCOMPARE(port->count("bind"), binds);
            m_clock->advance(1);
            settle();
            QVERIFY(port->count("bind") > binds);
            binds = port->count("bind");
        }
        m_clock->advance(10000);
        settle();
        QCOMPARE(port->count("bind"), binds);

        voice->onPttInactive({{"profile_id", "8"}});
        QVERIFY(!voice->isRemoteTalking());
        QVERIFY(!voice->hasRemoteSpeaker());

        runTask(voice->startTalking());
        QVERIFY(voice->isTalking());
        voice->onPttInactive({{"profile_id", "7"}});
        QVERIFY(!voice->isTalking());
        QVERIFY(!port->microphoneEnabled());
        // The server has already taken the floor away, so sending a stop would give back something
        // this member no longer holds.
        QCOMPARE(m_session->pttStops, 0);
    }

    // The connection: connected binds the remote audio; failed makes the
    // offerer restart ICE.
    void connectionStates()
    {
        FakeWebRtcPort *port = nullptr;
        WatchPartyVoiceController *voice = voiceFor(QStringLiteral("7"), &port);
        // The answer settles the first exchange, so the restart below begins from a stable
        // connection and not from a pending offer.
        runTask(voice->_handleRemoteSignal(signalFrom("8", "answer", "v=0 answer")));
        Q_EMIT port->remoteTrack(QStringLiteral("t1"), QStringLiteral("audio"));
        settle();
        QVERIFY(voice->isRemoteAudioReady());
        QVERIFY(port->count("bind") >= 1);
        Q_EMIT port->connectionStateChanged(QStringLiteral("failed"));
        settle();
        QCOMPARE(port->count("offer(restart)"), 1);
        // Two in total: the offer from registration and the restart offer, which also goes out to
        // the peer.
        QCOMPARE(m_session->sentOfType("offer").size(), 2);
    }

    // Teardown: once, "voice:ptt_stop" whether talking or not, everything
    // closed; teardownRegistered removes the controller.
    void teardown()
    {
        FakeWebRtcPort *port = nullptr;
        WatchPartyVoiceController *voice = voiceFor(QStringLiteral("7"), &port);
        // Tracks the object's lifetime: teardown() closes everything but leaves the controller
        // alive, so it can still be queried below; it is gone after teardownRegistered().
        QPointer<WatchPartyVoiceController> alive(voice);
        runTask(voice->teardown());
        // The second call must have no effect. The counts of 1 and the generation of 1 below cover
        // both calls together.
        runTask(voice->teardown());
        QCOMPARE(m_session->pttStops, 1);
        QVERIFY(voice->isDisposed());
        QCOMPARE(port->count("close"), 1);
        QCOMPARE(port->count("stopMic"), 1);
        QCOMPARE(port->count("disposeOutput"), 1);
        QCOMPARE(voice->generation(), 1);

        runTask(WatchPartyVoiceController::teardownRegistered());
        QVERIFY(!WatchPartyVoiceController::findRegistered());
        QVERIFY(!alive);
        // Removing a controller that is already torn down sends no second stop.
        QCOMPARE(m_session->pttStops, 1);
    }

    // ensureVoice: private rooms only, while the session is active; the same
    // party and profile keep the controller, another party replaces it.
    void ensureVoiceKeepsOrReplaces()
    {
        // ensureVoice() takes no arguments, so the member's own id must be in the local store
        // before it is called.
        runTask(localStoreWrite(StoredKeys::v2ProfileId, QStringLiteral("7")));

        m_session->party->visibility = QStringLiteral("public");
        runTask(WatchPartyVoiceController::ensureVoice());
        QVERIFY(!WatchPartyVoiceController::findRegistered());
        QVERIFY(!m_session->lobbyVoiceWanted);

        m_session->party->visibility = QStringLiteral("private");
        runTask(WatchPartyVoiceController::ensureVoice());
        QPointer<WatchPartyVoiceController> first = WatchPartyVoiceController::findRegistered();
        QVERIFY(first);
        QVERIFY(m_session->lobbyVoiceWanted);
        QVERIFY(ControllerRegistry::instance().isPermanent<WatchPartyVoiceController>());
        // One offer shows that the stored id was used: "7" sorts before "8" and therefore offers.
        QCOMPARE(m_session->sentOfType("offer").size(), 1);

        runTask(WatchPartyVoiceController::ensureVoice());
        QCOMPARE(WatchPartyVoiceController::findRegistered(), first.data());
        // Still one port from the factory: the second call didn't build a controller only to throw
        // it away.
        QCOMPARE(m_factory->made.size(), 1);

        m_session->party->id = QStringLiteral("wp_2");
        runTask(WatchPartyVoiceController::ensureVoice());
        QVERIFY(!first);
        QVERIFY(WatchPartyVoiceController::findRegistered());
        QCOMPARE(WatchPartyVoiceController::findRegistered()->partyId(), QStringLiteral("wp_2"));
        // The stop comes from the teardown of the old room's controller; the new one hasn't talked
        // or been torn down.
        QCOMPARE(m_session->pttStops, 1);

        // An inactive session makes ensureVoice() do nothing, which also means that it leaves the
        // existing controller in place.
        m_session->active = false;
        runTask(WatchPartyVoiceController::ensureVoice());
        QCOMPARE(WatchPartyVoiceController::findRegistered()->partyId(), QStringLiteral("wp_2"));
    }

    void normalizeMicLevel_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("negative") << -0.5 << 0.0;
        // 0.009 * 4.2 = 0.0378 lies under the 0.04 threshold and counts as silence, while 0.01 *
        // 4.2 = 0.042 lies just above it and passes unchanged. At the other end 0.3 * 4.2 = 1.26
        // is cut to 1.
        QTest::newRow("0.009: below 0.04 after scaling") << 0.009 << 0.0;
        QTest::newRow("0.01") << 0.01 << 0.042;
        QTest::newRow("0.1") << 0.1 << 0.42;
        QTest::newRow("0.3: clamped") << 0.3 << 1.0;
    }

    void normalizeMicLevel()
    {
        QFETCH(double, x);
        QFETCH(double, expected);
        // QCOMPARE compares doubles with a tolerance relative to their size, which shrinks to
        // nothing at 0. Adding 1 to both sides keeps it usable for the rows that expect 0.
        QCOMPARE(WatchPartyVoiceController::normalizeMicLevel(x) + 1, expected + 1);
    }
};

// Runs the tests under a QCoreApplication, which is enough for the event loop that settle() needs
// and requires no display. The .moc include below is needed because the Q_OBJECT class is defined
// in a source file.
QTEST_GUILESS_MAIN(TestWatchPartyVoiceController)
#include "tst_watch_party_voice_controller.moc"
