#include "app/core/api/v2_watch_party_service.h"
#include "app/core/api/watch_party_socket_client.h"
#include "tests/support/fake_clock.h"
#include "tests/support/sandbox_session.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The party channel's events the sandbox received, by name, as "ack" or
// "plain".
QStringList partyEvents(const QString &event)
{
    QStringList out;
    for (const QJsonValue &entry : Sandbox::instance().requests(0, QStringLiteral("/watch-party/") + event))
        out << (entry.toObject().value("ack").toBool() ? QStringLiteral("ack") : QStringLiteral("plain"));
    return out;
}

bool waitForSignal(QSignalSpy &spy, int count)
{
    for (int round = 0; spy.count() < count && round < 40; ++round)
        spy.wait(500);
    return spy.count() >= count;
}
} // namespace

// The party channel against the sandbox's "/watch-party" namespace, on the
// fake clock (reconnection back-off, presence pings).
class TestItWatchPartySocket : public QObject
{
    Q_OBJECT
    SandboxApi api;
    QString partyId;

private Q_SLOTS:
    void init()
    {
        api.start();
        api.signIn();
        partyId = runTask(locator().get<V2WatchPartyService>().create(QStringLiteral("mv_101"), QStringLiteral("movie"),
                                                                     QStringLiteral("private")))
                      .id;
        QVERIFY(!partyId.isEmpty());
    }
    void cleanup() { api.stop(); }

    // Joined, it pings every 5 s; after its transport dropped it re-joins
    // and pings again with no call from outside.
    void rejoinsAfterADrop()
    {
        FakeClock clock;
        WatchPartySocketClient client;
        QSignalSpy connected(&client, &WatchPartySocketClient::socketConnected);
        runTask(client.joinRoom(partyId, QStringLiteral("pf_1001")));
        QTRY_COMPARE_WITH_TIMEOUT(partyEvents("party:join"), QStringList{"plain"}, 20000);
        runTask(client.ensureJoined());
        QCOMPARE(partyEvents("party:join"), (QStringList{"plain", "ack"}));
        clock.advance(5000);
        QTRY_COMPARE_WITH_TIMEOUT(partyEvents("presence:ping").size(), 1, 20000);

        Sandbox::instance().control("POST", "watch-parties/drop");
        QTRY_VERIFY_WITH_TIMEOUT(!client.isConnected(), 20000);
        clock.advance(SocketIoClient::reconnectionDelayMaxMs);
        QVERIFY(waitForSignal(connected, 2));
        QTRY_COMPARE_WITH_TIMEOUT(partyEvents("party:join"), (QStringList{"plain", "ack", "plain"}), 20000);
        clock.advance(5000);
        QTRY_COMPARE_WITH_TIMEOUT(partyEvents("presence:ping").size(), 2, 20000);
    }

    // The token goes stale while the transport is down: the attempts are
    // refused until a REST call renewed the session, and the next one gets
    // in with the new token and joins the room again.
    void staleTokenUntilRenewed()
    {
        FakeClock clock;
        WatchPartySocketClient client;
        QSignalSpy connected(&client, &WatchPartySocketClient::socketConnected);
        QSignalSpy refused(&client, &WatchPartySocketClient::connectRefused);
        runTask(client.joinRoom(partyId, QStringLiteral("pf_1001")));
        QTRY_COMPARE_WITH_TIMEOUT(partyEvents("party:join").size(), 1, 20000);

        Sandbox::instance().control("POST", "auth/expire");
        Sandbox::instance().control("POST", "watch-parties/drop");
        QTRY_VERIFY_WITH_TIMEOUT(!client.isConnected(), 20000);
        clock.advance(SocketIoClient::reconnectionDelayMaxMs);
        QVERIFY(waitForSignal(refused, 1));
        clock.advance(SocketIoClient::reconnectionDelayMaxMs);
        QVERIFY(waitForSignal(refused, 2));
        QCOMPARE(connected.count(), 1);

        runTask(locator().get<V2WatchPartyService>().fetchActive());
        clock.advance(SocketIoClient::reconnectionDelayMaxMs);
        QVERIFY(waitForSignal(connected, 2));
        QTRY_COMPARE_WITH_TIMEOUT(partyEvents("party:join").size(), 2, 20000);
    }

    // The server's time answer, in both of its forms and without its field.
    void pingTimeForms()
    {
        WatchPartySocketClient client;
        runTask(client.joinRoom(partyId, QStringLiteral("pf_1001")));
        QVERIFY(runTask(client.pingTime()).has_value());
        Sandbox::instance().control("POST", "watch-parties/socket", {{"time_ping_form", "list"}, {"clock_offset_ms", 7000}});
        const std::optional<WatchPartyTimeSample> ahead = runTask(client.pingTime());
        QVERIFY(ahead.has_value());
        QVERIFY2(qAbs(ahead->offsetMs - 7000) < 1000, qPrintable(QString::number(ahead->offsetMs)));
        Sandbox::instance().control("POST", "watch-parties/socket", {{"time_ping_form", "missing"}});
        QVERIFY(!runTask(client.pingTime()).has_value());
    }
};

QTEST_GUILESS_MAIN(TestItWatchPartySocket)
#include "tst_it_watch_party_socket.moc"
