/*
 * Opens a SocketIoClient on the sandbox's test namespace and watches its signals for events, acks,
 * refused auth and reconnection. Each test attaches its spies before open(), so that a fast answer
 * is not missed, and waits for the connection before it emits. The reconnection test replaces real
 * waiting with a fake clock that it moves by hand.
 */
#include "app/core/api/socket_io_client.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_session.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// A client of the sandbox's test namespace, its auth given.
std::unique_ptr<SocketIoClient> testNamespaceClient(QVariantMap auth = {})
{
    auto client = std::make_unique<SocketIoClient>(QUrl(Sandbox::instance().url() + QStringLiteral("/socket-test")));
    // The auth is captured by value because the provider can run after this function has returned.
    client->setAuthProvider([auth] { return finishedTask(auth); });
    return client;
}

// The count is the total since the spy was made, so a second connection is awaited with 2, not 1.
// Each round ends at the next signal or after 500 ms; 40 silent rounds make 20 seconds.
bool waitForSocketTest(QSignalSpy &spy, int count = 1)
{
    for (int round = 0; spy.count() < count && round < 40; ++round)
        spy.wait(500);
    return spy.count() >= count;
}
} // namespace

// The Socket.IO client against the sandbox's real socket.io server.
class TestItSocketIoClient : public QObject
{
    Q_OBJECT
    SandboxApi api;

private Q_SLOTS:
    void init() { api.start(); }
    void cleanup() { api.stop(); }

    // Connects with its auth, echoes, and gets an ack by id.
    void eventsAndAcks()
    {
        auto client = testNamespaceClient({{"token", "any"}});
        QSignalSpy connected(client.get(), &SocketIoClient::connected);
        QSignalSpy events(client.get(), &SocketIoClient::eventReceived);
        client->open();
        QVERIFY(waitForSocketTest(connected));
        client->emitEvent("echo", {QVariantMap{{"text", "سلام"}}});
        QVERIFY(waitForSocketTest(events));
        QCOMPARE(events.first().at(0).toString(), QStringLiteral("echo"));
        // The second signal argument is the list of payloads. The Persian text shows that
        // non-ASCII characters survive both directions.
        QCOMPARE(events.first().at(1).toList().value(0).toMap().value("text").toString(), QStringLiteral("سلام"));

        std::optional<QVariantList> answer;
        // Kept apart from the answer because the callback can also deliver an empty optional. That
        // ends the wait at once and fails on the next check.
        bool answered = false;
        client->emitWithAck("ack", {QVariantMap{{"n", 7}}}, 5000, [&](std::optional<QVariantList> a) {
            answer = a;
            answered = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 20000);
        QVERIFY(answer.has_value());
        QCOMPARE(answer->value(0).toMap().value("n").toInt(), 7);
    }

    // A server emit that asks for an ack is answered through the responder.
    void answersTheServersQuestion()
    {
        auto client = testNamespaceClient();
        client->setAckResponder([](const QString &, const QVariantList &, SocketIoClient::AckReply reply) {
            reply({QVariantMap{{"answer", 42}}});
        });
        QSignalSpy connected(client.get(), &SocketIoClient::connected);
        QSignalSpy events(client.get(), &SocketIoClient::eventReceived);
        client->open();
        QVERIFY(waitForSocketTest(connected));
        client->emitEvent("ask", {QVariantMap{{"event", "question"}}});
        // Two events are awaited because "answered", which carries the responder's 42, is expected
        // second.
        QVERIFY(waitForSocketTest(events, 2));
        QCOMPARE(events.at(1).at(0).toString(), QStringLiteral("answered"));
        QCOMPARE(events.at(1).at(1).toList().value(0).toMap().value("answer").toInt(), 42);
    }

    void refusedAuthIsAConnectError()
    {
        auto client = testNamespaceClient({{"refuse", true}});
        QSignalSpy refused(client.get(), &SocketIoClient::connectFailed);
        client->open();
        QVERIFY(waitForSocketTest(refused));
        QCOMPARE(refused.first().first().toMap().value("message").toString(), QStringLiteral("REFUSED"));
        QVERIFY(!client->isConnected());
    }

    // A transport closed under it: the client comes back by itself and says
    // so; after disconnect() it stays away.
    void reconnectsAfterADropNotAfterClose()
    {
        // The reconnect delay runs on this clock, so it passes only when the test advances it.
        FakeClock clock;
        auto client = testNamespaceClient();
        QSignalSpy connected(client.get(), &SocketIoClient::connected);
        QSignalSpy lost(client.get(), &SocketIoClient::disconnected);
        client->open();
        QVERIFY(waitForSocketTest(connected));
        client->emitEvent("drop");
        QVERIFY(waitForSocketTest(lost));
        // Active means that the client still means to be connected: true after a drop, false after
        // close().
        QVERIFY(client->isActive());
        // The longest possible delay covers whatever shorter one the client chose.
        clock.advance(SocketIoClient::reconnectionDelayMaxMs);
        QVERIFY(waitForSocketTest(connected, 2));

        client->close();
        QVERIFY(!client->isActive());
        clock.advance(60000);
        // No delay is left waiting, so no later retry can follow; the connection count stays at 2.
        QCOMPARE(clock.pendingDelays(), 0);
        QCOMPARE(connected.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestItSocketIoClient)
#include "tst_it_socket_io_client.moc"
