#include "platform/platform_player_wake_lock_bridge.h"
#include "tests/support/log_capture.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/run_task.h"
#include "toolkit/async.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

namespace {
const QString screenSaverService = QString::fromLatin1(ScreenSaverInhibition::service);
const QString screenSaverPath = QString::fromLatin1(ScreenSaverInhibition::path);
} // namespace

// A screen saver of our own on the private bus: it hands out cookies and
// writes down what it was asked.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QStringList inhibitedBy;
    QList<uint> handedOut;
    QList<uint> handedBack;

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason)
    {
        inhibitedBy << application + QStringLiteral(" / ") + reason;
        handedOut << m_next;
        return m_next++;
    }
    void UnInhibit(uint cookie) { handedBack << cookie; }

private:
    uint m_next = 41;
};

class TestPlatformPlayerWakeLockBridge : public QObject
{
    Q_OBJECT

    PrivateSessionBus m_bus;

    // A client of its own on the private bus (a new unique name each time).
    QDBusConnection client() { return m_bus.client(QStringLiteral("wake-lock-test")); }

    // Puts a fresh screen saver on the bus under the well-known name, served
    // by a connection of its own, as a restarted screen saver would be.
    std::unique_ptr<FakeScreenSaver> startScreenSaver(QDBusConnection &served)
    {
        auto saver = std::make_unique<FakeScreenSaver>();
        served = client();
        if (!served.registerObject(screenSaverPath, saver.get(), QDBusConnection::ExportAllSlots)
            || !served.registerService(screenSaverService))
            return nullptr;
        return saver;
    }
    void stopScreenSaver(QDBusConnection &served)
    {
        served.unregisterService(screenSaverService);
        served.unregisterObject(screenSaverPath);
        QDBusConnection::disconnectFromBus(served.name());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Never the desktop's own bus: "the session bus" of this process is
        // a closed socket, for the case without one.
        m_bus.closeProcessSessionBus();
        const QString error = m_bus.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Inhibit once on enable, however often enable is called while the
    // cookie holds; the cookie goes back on disable and the state reads off.
    void enableInhibitsOnceAndDisableHandsTheCookieBack()
    {
        QDBusConnection served(QString{});
        auto saver = startScreenSaver(served);
        QVERIFY(saver);
        PlatformPlayerWakeLockBridge bridge(std::make_shared<ScreenSaverInhibition>(client()));
        QVERIFY(!runTask(bridge.isEnabled()));

        runTask(bridge.enable());
        QCOMPARE(saver->handedOut.size(), 1);
        QVERIFY(saver->inhibitedBy.constFirst().endsWith(QStringLiteral(" / پخش ویدیو")));
        QVERIFY(runTask(bridge.isEnabled()));
        runTask(bridge.enable());
        QCOMPARE(saver->handedOut.size(), 1);

        runTask(bridge.disable());
        QTRY_COMPARE(saver->handedBack, saver->handedOut);
        QVERIFY(!runTask(bridge.isEnabled()));
        stopScreenSaver(served);
    }

    // The bridges of several pages share one inhibition: what one turned on,
    // another turns off, and no second cookie is ever taken.
    void bridgesShareOneInhibition()
    {
        QDBusConnection served(QString{});
        auto saver = startScreenSaver(served);
        QVERIFY(saver);
        auto inhibition = std::make_shared<ScreenSaverInhibition>(client());
        PlatformPlayerWakeLockBridge first(inhibition);
        PlatformPlayerWakeLockBridge second(inhibition);
        runTask(first.enable());
        runTask(second.enable());
        QCOMPARE(saver->handedOut.size(), 1);
        QVERIFY(runTask(second.isEnabled()));
        runTask(second.disable());
        QTRY_COMPARE(saver->handedBack, saver->handedOut);
        QVERIFY(!runTask(first.isEnabled()));
        stopScreenSaver(served);
    }

    // A screen saver that restarted has forgotten the inhibition: the state
    // reads off, the next enable inhibits the new one, and the cookie of the
    // old one is never handed to the new one.
    void restartedScreenSaverReadsAsOff()
    {
        QDBusConnection firstServed(QString{});
        auto first = startScreenSaver(firstServed);
        QVERIFY(first);
        PlatformPlayerWakeLockBridge bridge(std::make_shared<ScreenSaverInhibition>(client()));
        runTask(bridge.enable());
        QVERIFY(runTask(bridge.isEnabled()));

        stopScreenSaver(firstServed);
        QVERIFY(!runTask(bridge.isEnabled()));
        QDBusConnection secondServed(QString{});
        auto second = startScreenSaver(secondServed);
        QVERIFY(second);
        QVERIFY(!runTask(bridge.isEnabled()));

        runTask(bridge.enable());
        QCOMPARE(second->handedOut.size(), 1);
        QVERIFY(runTask(bridge.isEnabled()));
        runTask(bridge.disable());
        QTRY_COMPARE(second->handedBack, second->handedOut);
        QVERIFY(first->handedBack.isEmpty());
        stopScreenSaver(secondServed);
    }

    // A release asked for while the Inhibit is on its way wins: the cookie
    // that arrives afterwards is handed back at once.
    void releaseWhileInhibitingHandsTheLateCookieBack()
    {
        QDBusConnection served(QString{});
        auto saver = startScreenSaver(served);
        QVERIFY(saver);
        PlatformPlayerWakeLockBridge bridge(std::make_shared<ScreenSaverInhibition>(client()));
        startDetached(bridge.enable());
        runTask(bridge.disable());
        QTRY_COMPARE(saver->handedOut.size(), 1);
        QTRY_COMPARE(saver->handedBack, saver->handedOut);
        QVERIFY(!runTask(bridge.isEnabled()));
        stopScreenSaver(served);
    }

    // A bus without a screen saver, and no bus at all: every call logs and
    // answers off, at once.
    void withoutAScreenSaverEveryCallLogsAndAnswersOff_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::newRow("a bus without a screen saver") << true;
        QTest::newRow("no session bus") << false;
    }
    void withoutAScreenSaverEveryCallLogsAndAnswersOff()
    {
        QFETCH(bool, bus);
        LogCapture log;
        const auto inhibition = bus ? std::make_shared<ScreenSaverInhibition>(client())
                                    : ScreenSaverInhibition::onSessionBus();
        PlatformPlayerWakeLockBridge bridge(inhibition);
        runTask(bridge.enable());
        QVERIFY(!runTask(bridge.isEnabled()));
        runTask(bridge.disable());
        QCOMPARE(log.matching(QStringLiteral("🎬 [ScreenAwake] plugin enable failed: ")).size(), 1);
        QCOMPARE(log.matching(QStringLiteral("🎬 [ScreenAwake] plugin disable failed: ")).size(), bus ? 0 : 1);
        QCOMPARE(log.matching(QStringLiteral("🎬 [ScreenAwake] plugin state query failed: ")).size(), bus ? 0 : 1);
        QVERIFY(!inhibition->cookie());
    }
};

QTEST_GUILESS_MAIN(TestPlatformPlayerWakeLockBridge)
#include "tst_platform_player_wake_lock_bridge.moc"
