#include "app/core/security/network_security_policy.h"
#include "platform/dotenv.h"
#include "tests/support/test_services.h"

#include <QTest>

class TestNetworkSecurityPolicy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        DotEnv::instance().clear();
        installRunState();
    }
    void cleanup() { locator().reset(); }

    void isAllowedHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("v2 api host") << "api-v2.orvanta.test" << true;
        QTest::newRow("case and blanks ignored") << "  API.Orvanta.TEST " << true;
        QTest::newRow("any sub-host of the service") << "eu.edge.orvanta.test" << true;
        QTest::newRow("maker sub-host") << "cdn.lunaveo.test" << true;
        QTest::newRow("loopback name") << "localhost" << true;
        QTest::newRow("loopback address") << "127.0.0.1" << true;
        QTest::newRow("emulator host") << "10.0.2.2" << true;
        QTest::newRow("look-alike without dot") << "evilorvanta.test" << false;
        QTest::newRow("service name inside a foreign host") << "orvanta.test.attacker.example" << false;
        QTest::newRow("foreign host") << "mirror.example" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
    }

    void isAllowedHost()
    {
        QFETCH(QString, host);
        QFETCH(bool, allowed);
        QCOMPARE(NetworkSecurityPolicy::isAllowedHost(host), allowed);
    }

    void learntHostsJoinForTheRun()
    {
        QVERIFY(!NetworkSecurityPolicy::isAllowedHost(QStringLiteral("mirror.example")));
        NetworkSecurityPolicy::addRuntimeHost(QStringLiteral(" Mirror.Example "));
        QVERIFY(NetworkSecurityPolicy::isAllowedHost(QStringLiteral("mirror.example")));
        QVERIFY(NetworkSecurityPolicy::isAllowedUri(QUrl(QStringLiteral("https://MIRROR.example/api/movies"))));
        QVERIFY(!NetworkSecurityPolicy::isAllowedHost(QStringLiteral("other.example")));

        // Learnt hosts belong to the registry's run: a fresh one starts
        // without them, and without one nothing is learnt.
        installRunState();
        QVERIFY(!NetworkSecurityPolicy::isAllowedHost(QStringLiteral("mirror.example")));
        locator().reset();
        NetworkSecurityPolicy::addRuntimeHost(QStringLiteral("mirror.example"));
        QVERIFY(!NetworkSecurityPolicy::isAllowedHost(QStringLiteral("mirror.example")));
        QVERIFY(NetworkSecurityPolicy::isAllowedHost(QStringLiteral("api-v2.orvanta.test")));
    }

    void isAllowedUri_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("localMode");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https to allowed host") << "https://api.orvanta.test/api/movies?x=1" << false << true;
        QTest::newRow("scheme case ignored") << "HTTPS://api.orvanta.test/api" << false << true;
        QTest::newRow("plain http to allowed host") << "http://api.orvanta.test/api" << false << false;
        QTest::newRow("plain http to loopback outside local mode") << "http://127.0.0.1:3000/api" << false << false;
        QTest::newRow("plain http to loopback in local mode") << "http://127.0.0.1:3000/api" << true << true;
        QTest::newRow("plain http to service host in local mode") << "http://api.orvanta.test/api" << true << false;
        QTest::newRow("plain http to emulator host in local mode") << "http://10.0.2.2:3000/api" << true << false;
        QTest::newRow("https to foreign host") << "https://mirror.example/api" << false << false;
        QTest::newRow("websocket scheme") << "wss://api.orvanta.test/socket" << false << false;
    }

    void isAllowedUri()
    {
        QFETCH(QString, url);
        QFETCH(bool, localMode);
        QFETCH(bool, allowed);
        if (localMode)
            DotEnv::instance().set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("true"));
        QCOMPARE(NetworkSecurityPolicy::isAllowedUri(QUrl(url)), allowed);
    }

    void debugBaseTurnsOnLocalMode()
    {
        const QUrl local(QStringLiteral("http://localhost:3000/api"));
        QVERIFY(!NetworkSecurityPolicy::isAllowedUri(local));
        DotEnv::instance().set(QStringLiteral("DEBUG_API_BASE_URL"), QStringLiteral("http://localhost:3000"));
        QVERIFY(NetworkSecurityPolicy::isAllowedUri(local));
        DotEnv::instance().set(QStringLiteral("DEBUG_API_BASE_URL"), QStringLiteral("  "));
        DotEnv::instance().set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("yes"));
        QVERIFY(!NetworkSecurityPolicy::isAllowedUri(local));
    }

    // A refusal is reported as what it is, with its own message, and never
    // carries the password of a URL.
    void ensureAllowedRefusesWithItsOwnError()
    {
        NetworkSecurityPolicy::ensureAllowed(QUrl(QStringLiteral("https://api.orvanta.test/api/me")),
                                             QStringLiteral("v2 api request"));
        try {
            NetworkSecurityPolicy::ensureAllowed(QUrl(QStringLiteral("http://user:hunter2@api.orvanta.test/api/me")),
                                                 QStringLiteral("v2 api request"));
            QFAIL("a plain-HTTP request passed");
        } catch (const InsecureRequestBlocked &blocked) {
            QCOMPARE(QString::fromUtf8(blocked.what()),
                     QStringLiteral("Blocked insecure v2 api request to disallowed host/scheme: "
                                    "http://user@api.orvanta.test/api/me"));
            QCOMPARE(blocked.label(), QStringLiteral("v2 api request"));
        }
    }
};

QTEST_GUILESS_MAIN(TestNetworkSecurityPolicy)
#include "tst_network_security_policy.moc"
