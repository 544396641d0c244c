/*
 * Drives SocketIoClient from both ends: a test calls the client's public methods, plays the server
 * by emitting signals on a scripted transport, and then checks what the client wrote. Nothing goes
 * over a network, and time moves when a test advances the fake clock. A connection follows a fixed
 * order: open(), a clock step, the Engine.IO handshake, the client's namespace CONNECT, and the
 * server's answer to it. The packet codec, the engine URL and the backoff bounds are checked
 * through static calls that need no connection.
 */
#include "app/core/api/socket_io_client.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/test_services.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// A wire the test plays the server's side of.
class ScriptedSocketWire : public SocketIoTransport
{
public:
    // Every frame the client wrote, oldest first, CONNECTs and pongs included, so tests can
    // compare exact text and order.
    QStringList sent;
    // One entry per connection attempt. Reconnects reuse this same wire, so the size counts
    // attempts over the whole test.
    QList<QUrl> opens;
    int closes = 0;

    // Emits nothing, so an attempt stays pending until the test emits opened() or closed() itself.
    void open(const QUrl &url, const HttpTlsConfig &) override { opens << url; }
    void sendText(const QString &text) override { sent << text; }
    void close() override { ++closes; }

    // The defaults set the numbers later tests rely on: a ping must come within 25000 + 20000 =
    // 45000 ms, and the 2000-character event in eventsAcksAndRefusals() exceeds the maxPayload of
    // 1000.
    void serverOpens(qint64 pingInterval = 25000, qint64 pingTimeout = 20000, qint64 maxPayload = 1000)
    {
        Q_EMIT opened();
        Q_EMIT textReceived(QStringLiteral("0{\"sid\":\"s\",\"upgrades\":[],\"pingInterval\":%1,\"pingTimeout\":%2,\"maxPayload\":%3}")
                                .arg(pingInterval)
                                .arg(pingTimeout)
                                .arg(maxPayload));
    }
};

// A client of "/support" over the scripted wire, its auth counting the
// times it is asked.
struct SocketRig
{
    // Declared first so that it exists before the client and outlives it: members are destroyed in
    // reverse order.
    FakeClock clock;
    // The client owns the wire through the unique_ptr below, so this plain pointer is valid only
    // while the client lives. It must stay declared before client, whose initializer reads it.
    ScriptedSocketWire *wire = new ScriptedSocketWire;
    SocketIoClient client{QUrl("http://127.0.0.1:9/support"), std::unique_ptr<SocketIoTransport>(wire)};
    int authAsked = 0;

    SocketRig()
    {
        // The provider captures this and is called again on later attempts, so a rig must not be
        // copied or moved once built.
        client.setAuthProvider([this]() -> QCoro::Task<QVariantMap> {
            ++authAsked;
            QVariantMap auth;
            // The token carries the call number, t1 then t2, so a CONNECT frame shows whether the
            // auth was asked anew or an old one was reused.
            auth.insert(QStringLiteral("token"), QStringLiteral("t%1").arg(authAsked));
            co_return auth;
        });
    }
    void connect()
    {
        client.open();
        // Lets the work open() left for the current instant run before the server speaks; without
        // it the handshake could arrive ahead of the client's own opening steps.
        clock.advance(0);
        wire->serverOpens();
        // The handshake opens just the transport. This answer to the client's CONNECT is what
        // joins the namespace.
        Q_EMIT wire->textReceived(QStringLiteral("40/support,{\"sid\":\"x\"}"));
    }
};
} // namespace

// The Socket.IO client: its packets, and its connection over a scripted wire
// on the fake clock.
class TestSocketIoClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        installCoreServices();
        DotEnv::instance().set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("true"));
    }

    void packets_data()
    {
        // A frame reads from left to right: 4 for an Engine.IO message, the Socket.IO packet type,
        // the namespace up to a comma, an ack id, then JSON. So "42/support,7[...]" is an event in
        // /support asking for ack 7, and "42[...]" is one in the main namespace.
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("reencoded");
        QTest::newRow("connect with auth") << "40/support,{\"token\":\"a\"}" << true << "40/support,{\"token\":\"a\"}";
        QTest::newRow("connect to the party") << "40/watch-party,{\"token\":\"a\"}" << true
                                              << "40/watch-party,{\"token\":\"a\"}";
        QTest::newRow("connect answer") << "40/watch-party,{\"sid\":\"x\"}" << true << "40/watch-party,{\"sid\":\"x\"}";
        QTest::newRow("event main namespace") << "42[\"hi\",{\"a\":1}]" << true << "42[\"hi\",{\"a\":1}]";
        QTest::newRow("event with ack id") << "42/support,7[\"ticket:join\",{}]" << true << "42/support,7[\"ticket:join\",{}]";
        QTest::newRow("ack") << "43/support,7[{\"ticket_id\":\"tk\"}]" << true << "43/support,7[{\"ticket_id\":\"tk\"}]";
        QTest::newRow("connect error") << "44/support,{\"message\":\"no\"}" << true << "44/support,{\"message\":\"no\"}";
        QTest::newRow("disconnect") << "41/support," << true << "41/support,";
        // Types 5 and 6 announce binary attachments, here one, as separate frames. The decoder
        // refuses them, even though their JSON part is readable.
        QTest::newRow("binary event") << "451-[\"up\",{\"_placeholder\":true,\"num\":0}]" << false << "";
        QTest::newRow("binary ack") << "461-/support,3[{}]" << false << "";
        // An event body must be complete JSON, be a list, and start with a string name. This row
        // and the next two each break one of these rules.
        QTest::newRow("broken json") << "42[\"hi\"," << false << "";
        QTest::newRow("event without a name") << "42[1,2]" << false << "";
        QTest::newRow("event not a list") << "42{\"a\":1}" << false << "";
        // Without an id an ack could not be matched to a waiting callback.
        QTest::newRow("ack without id") << "43[1]" << false << "";
        // A bare 2 is an Engine.IO ping, which belongs to the level below packets.
        QTest::newRow("not a message") << "2" << false << "";
        QTest::newRow("unknown type") << "49" << false << "";
    }
    void packets()
    {
        QFETCH(QString, frame);
        QFETCH(bool, valid);
        const std::optional<SocketIoPacket> packet = SocketIoPacket::decode(frame);
        // Checked first because a failed QCOMPARE leaves the function. Refused rows have no
        // encoding to compare, so their empty third column is not read.
        QCOMPARE(packet.has_value(), valid);
        if (packet)
            QTEST(packet->encode(), "reencoded");
    }

    void engineUrl()
    {
        // The scheme maps https to wss and http to ws, and the port is kept. The path "/support"
        // does not survive: it names the namespace, which travels inside the packets instead.
        QCOMPARE(SocketIoClient::engineUrl(QUrl("https://api.example:8443/support")).toString(),
                 QStringLiteral("wss://api.example:8443/socket.io/?EIO=4&transport=websocket"));
        QCOMPARE(SocketIoClient::engineUrl(QUrl("http://127.0.0.1:5000/support")).toString(),
                 QStringLiteral("ws://127.0.0.1:5000/socket.io/?EIO=4&transport=websocket"));
    }

    // 1 s doubling to 5 s, each within ±50 % and never above 5 s.
    void backoffBounds_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<qint64>("low");
        QTest::addColumn<qint64>("high");
        // Attempts count from 0: 1000 ms less 50 % is 500, plus 50 % is 1500.
        QTest::newRow("first") << 0 << qint64(500) << qint64(1500);
        QTest::newRow("second") << 1 << qint64(1000) << qint64(3000);
        // 4000 ms plus 50 % would be 6000, so the upper bound is cut to 5000.
        QTest::newRow("third") << 2 << qint64(2000) << qint64(5000);
        // The low bound of 2500 is half of 5000, which shows that the doubling is capped before
        // the jitter is applied, and the result is capped again after it.
        QTest::newRow("capped") << 9 << qint64(2500) << qint64(5000);
    }
    void backoffBounds()
    {
        QFETCH(int, attempt);
        QFETCH(qint64, high);
        // A draw of 0.0 gives the lowest delay exactly, so it is compared for equality.
        QTEST(SocketIoClient::backoffDelay(attempt, 0.0), "low");
        QVERIFY(SocketIoClient::backoffDelay(attempt, 0.999999) <= high);
        // The draw stays just under 1, so the result may fall slightly short of the bound; 5 ms
        // allows for that and for rounding.
        QVERIFY(SocketIoClient::backoffDelay(attempt, 0.999999) >= high - 5);
    }

    // The client answers pings; a missing ping closes the connection and the
    // client connects again, asking for the auth anew.
    void missingPingReconnects()
    {
        SocketRig rig;
        QSignalSpy connected(&rig.client, &SocketIoClient::connected);
        QSignalSpy lost(&rig.client, &SocketIoClient::disconnected);
        rig.connect();
        QCOMPARE(rig.wire->sent.first(), QStringLiteral("40/support,{\"token\":\"t1\"}"));
        QCOMPARE(connected.count(), 1);
        QVERIFY(rig.client.isConnected());

        Q_EMIT rig.wire->textReceived("2");
        QCOMPARE(rig.wire->sent.last(), QStringLiteral("3"));
        // The limit is 25000 + 20000 = 45000 ms since the last ping. The connection must stand at
        // 44999 and fall one millisecond later, which pins the limit exactly.
        rig.clock.advance(44999);
        QVERIFY(rig.client.isConnected());
        rig.clock.advance(1);
        QVERIFY(!rig.client.isConnected());
        QCOMPARE(lost.count(), 1);
        QCOMPARE(lost.first().first().toString(), QStringLiteral("ping timeout"));

        // The reconnect delay is random, so the clock moves by its maximum, which covers any draw.
        rig.clock.advance(SocketIoClient::reconnectionDelayMaxMs);
        QCOMPARE(rig.wire->opens.size(), 2);
        rig.wire->serverOpens();
        // The new CONNECT carries t2, so the auth of the lost connection was not reused.
        QCOMPARE(rig.wire->sent.last(), QStringLiteral("40/support,{\"token\":\"t2\"}"));
        QCOMPARE(rig.authAsked, 2);
    }

    // Failed attempts wait longer each time, and each asks for the auth.
    void failedAttemptsBackOff()
    {
        SocketRig rig;
        rig.client.open();
        rig.clock.advance(0);
        QList<qint64> gaps;
        for (int i = 0; i < 4; ++i) {
            // The new attempt is recognised by the wire being opened once more, so the measured
            // gap includes asking for the auth.
            const qsizetype opens = rig.wire->opens.size();
            Q_EMIT rig.wire->closed(QStringLiteral("refused"));
            qint64 waited = 0;
            // The 10000 ms limit keeps the loop from running forever if the client stops trying;
            // the range checks below then fail.
            while (rig.wire->opens.size() == opens && waited < 10000) {
                // Steps of 50 ms round a gap up, so 1234 ms is measured as 1250. The upper bounds
                // below leave one step of slack for this.
                rig.clock.advance(50);
                waited += 50;
            }
            gaps << waited;
        }
        // One ask for open() and one for each of the four retries.
        QCOMPARE(rig.authAsked, 5);
        QVERIFY2(gaps.at(0) >= 500 && gaps.at(0) <= 1550, qPrintable(QString::number(gaps.at(0))));
        // The fourth delay would be 8000 ms uncapped. Capped to 5000 and jittered it lies between
        // 2500 and 5000.
        QVERIFY2(gaps.at(3) >= 2500 && gaps.at(3) <= 5050, qPrintable(QString::number(gaps.at(3))));
    }

    // Events reach the owner; acks come back by id or time out (a late one
    // changes nothing); bad and oversized frames are dropped; a refused
    // connect is reported and tried again with the auth asked anew.
    void eventsAcksAndRefusals()
    {
        SocketRig rig;
        rig.connect();
        QSignalSpy events(&rig.client, &SocketIoClient::eventReceived);
        // Of these four frames the first alone may arrive: the second is for the main namespace,
        // the third is binary, and the fourth is longer than maxPayload.
        Q_EMIT rig.wire->textReceived("42/support,[\"message:new\",{\"message\":{\"id\":1}}]");
        Q_EMIT rig.wire->textReceived("42[\"message:new\",{\"other\":\"namespace\"}]");
        Q_EMIT rig.wire->textReceived("451-/support,[\"message:new\",{\"_placeholder\":true,\"num\":0}]");
        Q_EMIT rig.wire->textReceived(QStringLiteral("42/support,[\"message:new\",\"%1\"]").arg(QString(2000, 'x')));
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.first().at(0).toString(), QStringLiteral("message:new"));

        QStringList answers;
        auto record = [&answers](std::optional<QVariantList> a) {
            // An empty optional means the wait timed out, recorded as "none".
            answers << (a ? a->value(0).toMap().value("ticket_id").toString() : QStringLiteral("none"));
        };
        // Two identical requests, told apart by ack id alone: the first gets 0, the second 1.
        // Answering 0 must leave 1 waiting until its 1000 ms run out.
        rig.client.emitWithAck("ticket:join_active", {QVariantMap()}, 1000, record);
        rig.client.emitWithAck("ticket:join_active", {QVariantMap()}, 1000, record);
        QCOMPARE(rig.wire->sent.last(), QStringLiteral("42/support,1[\"ticket:join_active\",{}]"));
        Q_EMIT rig.wire->textReceived("43/support,0[{\"ticket_id\":\"tk_1\"}]");
        rig.clock.advance(1000);
        QCOMPARE(answers, (QStringList{"tk_1", "none"}));
        // Id 1 has already been reported as timed out, so its callback must not run a second time.
        Q_EMIT rig.wire->textReceived("43/support,1[{\"ticket_id\":\"late\"}]");
        QCOMPARE(answers, (QStringList{"tk_1", "none"}));

        QSignalSpy refused(&rig.client, &SocketIoClient::connectFailed);
        Q_EMIT rig.wire->closed("gone");
        rig.clock.advance(SocketIoClient::reconnectionDelayMaxMs);
        rig.wire->serverOpens();
        QCOMPARE(rig.wire->sent.last(), QStringLiteral("40/support,{\"token\":\"t2\"}"));
        Q_EMIT rig.wire->textReceived("44/support,{\"message\":\"ACCESS_TOKEN_EXPIRED\"}");
        QCOMPARE(refused.count(), 1);
        // A refused CONNECT leaves the client active, unlike a DISCONNECT from the server, so
        // another attempt with a new token follows.
        QVERIFY(rig.client.isActive());
        rig.clock.advance(SocketIoClient::reconnectionDelayMaxMs);
        rig.wire->serverOpens();
        QCOMPARE(rig.wire->sent.last(), QStringLiteral("40/support,{\"token\":\"t3\"}"));
        Q_EMIT rig.wire->textReceived(QStringLiteral("40/support,{\"sid\":\"y\"}"));
        QVERIFY(rig.client.isConnected());

        // The server's DISCONNECT ends it: no attempt follows.
        Q_EMIT rig.wire->textReceived("41/support,");
        QVERIFY(!rig.client.isActive());
        const qsizetype opens = rig.wire->opens.size();
        // Far longer than the maximum reconnect delay, so a retry that had been scheduled would
        // show.
        rig.clock.advance(30000);
        QCOMPARE(rig.wire->opens.size(), opens);
    }

    // Emits made while the connection is down wait for it and go out in
    // their order (acks included); volatile ones are dropped; nothing is
    // held after close().
    void heldEmitsGoOutOnConnect()
    {
        SocketRig rig;
        rig.connect();
        Q_EMIT rig.wire->closed("network");
        QVERIFY(!rig.client.isConnected());
        rig.client.emitEvent("sync:seek", {QVariantMap{{"position_ms", 1000}}});
        rig.client.emitVolatile("presence:ping", {QVariantMap()});
        QStringList answers;
        rig.client.emitWithAck("party:join", {QVariantMap()}, 20000,
                               [&answers](std::optional<QVariantList> a) { answers << (a ? "ok" : "none"); });
        // This one gives up after 100 ms, before the shortest reconnect delay of 500 ms, so it
        // expires while still held and must not be sent later.
        rig.client.emitWithAck("time:ping", {QVariantMap()}, 100,
                               [&answers](std::optional<QVariantList> a) { answers << (a ? "late" : "gave up"); });
        rig.clock.advance(100);
        QCOMPARE(answers, QStringList{"gave up"});
        rig.client.emitEvent("sync:play", {QVariantMap{{"position_ms", 2000}}});

        const qsizetype before = rig.wire->sent.size();
        rig.clock.advance(SocketIoClient::reconnectionDelayMaxMs);
        rig.wire->serverOpens();
        Q_EMIT rig.wire->textReceived(QStringLiteral("40/support,{\"sid\":\"y\"}"));
        // The frame at index before is the new CONNECT, hence the + 1. The join keeps its place
        // between seek and play and has id 0 as the first request for an ack; its 20000 ms have
        // not run out by now.
        QCOMPARE(rig.wire->sent.mid(before + 1),
                 (QStringList{"42/support,[\"sync:seek\",{\"position_ms\":1000}]",
                              "42/support,0[\"party:join\",{}]",
                              "42/support,[\"sync:play\",{\"position_ms\":2000}]"}));
        Q_EMIT rig.wire->textReceived("43/support,0[{\"ok\":true}]");
        QCOMPARE(answers, (QStringList{"gave up", "ok"}));

        rig.client.close();
        // Emitted after close() and before open(), so it is discarded rather than held for the
        // next connection.
        rig.client.emitEvent("chat:send", {QVariantMap()});
        rig.client.open();
        rig.clock.advance(0);
        rig.wire->serverOpens();
        // Counted after the handshake, so the CONNECT is already included and any further frame
        // would be a leftover emit.
        const qsizetype reopened = rig.wire->sent.size();
        Q_EMIT rig.wire->textReceived(QStringLiteral("40/support,{\"sid\":\"z\"}"));
        QCOMPARE(rig.wire->sent.size(), reopened);
    }

    // A server event that asks for an acknowledgement is answered once,
    // through the responder, on the connection it came on.
    void serverEventsAskingAnAck()
    {
        SocketRig rig;
        rig.client.setAckResponder([](const QString &event, const QVariantList &args, SocketIoClient::AckReply reply) {
            // The args leave out the event name, so value(0) is the 1 that follows "question".
            reply({QVariantMap{{"event", event}, {"got", args.value(0)}}});
            // A second reply to the same event must be ignored, since id 5 has been answered.
            reply({QStringLiteral("twice")});
        });
        rig.connect();
        QSignalSpy events(&rig.client, &SocketIoClient::eventReceived);
        Q_EMIT rig.wire->textReceived("42/support,5[\"question\",1]");
        QCOMPARE(events.count(), 1);
        QCOMPARE(rig.wire->sent.last(), QStringLiteral("43/support,5[{\"event\":\"question\",\"got\":1}]"));
        QCOMPARE(rig.wire->sent.count(QStringLiteral("43/support,5[\"twice\"]")), 0);
    }

    // Destroyed while it waits for its auth: nothing follows.
    void destroyedWhileConnecting()
    {
        FakeClock clock;
        auto *wire = new ScriptedSocketWire;
        auto client = std::make_unique<SocketIoClient>(QUrl("http://127.0.0.1:9/support"),
                                                       std::unique_ptr<SocketIoTransport>(wire));
        // The lambda captures nothing on purpose: a coroutine reads captures from the lambda
        // object, which may be gone once the client is destroyed.
        client->setAuthProvider([]() -> QCoro::Task<QVariantMap> {
            co_await Clock::instance().delay(100);
            co_return QVariantMap();
        });
        client->open();
        // Destroys the wire too, so the raw pointer must not be used from here on.
        client.reset();
        // Moves past the auth's 100 ms delay. With no delays pending afterwards, neither the auth
        // nor a retry is still waiting on the clock.
        clock.advance(100);
        QCOMPARE(clock.pendingDelays(), 0);
    }
};

// Needs no GUI. The moc include that follows is required because the Q_OBJECT class is declared in
// a .cpp.
QTEST_GUILESS_MAIN(TestSocketIoClient)
#include "tst_socket_io_client.moc"
