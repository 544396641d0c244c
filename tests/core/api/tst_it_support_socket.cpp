/*
 * Checks the support chat's socket from both ends: the state and signals of SupportSocketClient,
 * and the joins that the sandbox recorded. Tests that need a connection sign in first, because
 * connect() throws without a token. Joins and events arrive after connect() has finished, so they
 * are polled for. The sandbox serves two bases, A and B, which lets the last test see where the
 * channel went after the API base changed.
 */
#include "app/core/api/support_socket_client.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/sandbox_session.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {
// Gives one line per recorded join, as base, event and ticket. A join without a ticket would end
// in a space, which trimmed() removes: "A ticket:join_active" beside "A ticket:join tk_5001".
QStringList supportJoins()
{
    QStringList out;
    for (const QJsonValue &join : Sandbox::instance().control("GET", "support/joins").toObject().value("joins").toArray()) {
        const QJsonObject j = join.toObject();
        out << (j.value("base").toString() + QLatin1Char(' ') + j.value("event").toString() + QLatin1Char(' ')
                + j.value("ticket_id").toString())
                   .trimmed();
    }
    return out;
}

// The base is given without a trailing slash, since one is added here.
void pointApiAt(const QString &base) { DotEnv::instance().set(QStringLiteral("DEBUG_API_BASE_URL"), base + "/"); }
} // namespace

// The support chat's real-time channel against the sandbox's Socket.IO
// server.
class TestItSupportSocket : public QObject
{
    Q_OBJECT
    SandboxApi api;

private Q_SLOTS:
    void init() { api.start(); }
    void cleanup() { api.stop(); }

    void noTokenNoConnection()
    {
        SupportSocketClient client;
        QCOMPARE(thrownBy(client.connect()), QStringLiteral("state: Not authenticated"));
        QVERIFY(!client.hasSocket());
        // The server saw no socket either, so the refusal came before any connection was made.
        QCOMPARE(Sandbox::instance().control("GET", "support").toObject().value("sockets").toInt(), 0);
        QVERIFY(supportJoins().isEmpty());
    }

    // The first join asks for the active ticket; after the server drops
    // every socket the client comes back and names the ticket it learnt.
    void joinsAgainAfterADrop()
    {
        api.signIn();
        SupportSocketClient client;
        runTask(client.connect());
        QVERIFY(client.isConnected());
        // A finished connect() does not mean that the ticket is known; its id comes later from the
        // server.
        QTRY_VERIFY_WITH_TIMEOUT(client.ticketId() == QStringLiteral("tk_5001"), 20000);
        QCOMPARE(supportJoins(), QStringList{"A ticket:join_active"});

        Sandbox::instance().control("POST", "support/drop-sockets");
        // No fake clock is used here, so the reconnect delay passes in real time.
        QTRY_VERIFY_WITH_TIMEOUT(supportJoins().size() == 2, 20000);
        QCOMPARE(supportJoins().last(), QStringLiteral("A ticket:join tk_5001"));
    }

    // Only object payloads are handed on.
    void payloadsThatAreObjects()
    {
        api.signIn();
        SupportSocketClient client;
        QSignalSpy messages(&client, &SupportSocketClient::messageEvent);
        QSignalSpy tickets(&client, &SupportSocketClient::ticketEvent);
        runTask(client.connect());
        // The join is awaited first, so that the emits below go to a client that has already
        // joined.
        QTRY_VERIFY_WITH_TIMEOUT(supportJoins().size() == 1, 20000);
        Sandbox::instance().control("POST", "support/emit", {{"event", "message:new"}, {"payload", QJsonArray{1, 2}}});
        Sandbox::instance().control("POST", "support/emit", {{"event", "message:new"}, {"payload", "text"}});
        Sandbox::instance().control("POST", "support/agent-message", {{"body", "سلام از کارشناس"}});
        // Sent last as a marker: events on one connection keep their order, so once the ticket
        // arrives, a wrongly accepted list or text would already have been counted.
        Sandbox::instance().control("POST", "support/ticket", {{"status", "open"}});
        QTRY_VERIFY_WITH_TIMEOUT(tickets.count() == 1, 20000);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toMap().value("message").toMap().value("body").toString(),
                 QStringLiteral("سلام از کارشناس"));
        QCOMPARE(tickets.first().first().toMap().value("ticket").toMap().value("status").toString(), QStringLiteral("open"));
    }

    // Nobody listening: connect gives up waiting after 5 s, without error.
    void closedPortReturnsAfterFiveSeconds()
    {
        api.signIn();
        // Listening without a port number lets the system choose a free one. Closing the server
        // then leaves a port where nothing answers.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        pointApiAt(QStringLiteral("http://127.0.0.1:%1").arg(port));

        FakeClock clock;
        SupportSocketClient client;
        const auto connecting = startTask(client.connect());
        // Time is moved only after the delays have started. A delay that began after the advance
        // would end later and shift the limit tested below.
        QTRY_VERIFY_WITH_TIMEOUT(clock.pendingDelays() >= 2, 20000);
        // 4999 ms must not be enough, and one more millisecond must be: 4999 + 1 = 5000.
        clock.advance(4999);
        QVERIFY(!connecting->done);
        clock.advance(1);
        QVERIFY(connecting->done);
        QVERIFY(!connecting->error);
        QVERIFY(!client.isConnected());
    }

    // After the chat closed there is nothing to re-point; while it is open a
    // switch of base moves the channel to the new base.
    void reconnectActive()
    {
        api.signIn();
        {
            SupportSocketClient closed;
            runTask(closed.connect());
            QTRY_VERIFY_WITH_TIMEOUT(supportJoins().size() == 1, 20000);
            closed.dispose();
            // The disposed client still exists at this point but must not get a new socket.
            runTask(SupportSocketClient::reconnectActive());
            QVERIFY(!closed.hasSocket());
        }
        // Now the client is destroyed as well, and the call must still finish without error.
        runTask(SupportSocketClient::reconnectActive());

        SupportSocketClient client;
        runTask(client.connect());
        QTRY_VERIFY_WITH_TIMEOUT(client.ticketId().has_value(), 20000);
        // Joins add up within a test: one from the closed client and one from this one.
        QCOMPARE(supportJoins().size(), 2);
        pointApiAt(Sandbox::instance().url(1));
        // The move is complete only when B has recorded a join. It names tk_5001, so the ticket
        // learnt on A is kept.
        runTask(locator().get<SupportSocketRebase>().followActiveBase());
        QVERIFY(client.isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(supportJoins().size() == 3, 20000);
        QCOMPARE(supportJoins(), (QStringList{"A ticket:join_active", "A ticket:join_active", "B ticket:join tk_5001"}));
    }
};

QTEST_GUILESS_MAIN(TestItSupportSocket)
#include "tst_it_support_socket.moc"
