/*
 * Runs keychain calls to completion and sorts how each ends, so one test can pass with a working
 * keychain service and skip without one. A Linux-only test hides the session bus through the
 * process environment and expects write, read and remove each to end in KeychainError.
 */
#include "platform/system_keychain.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>
#include <QTest>
#include <QCoro/QCoroTask>

namespace {
enum class Outcome { Done, KeychainFailure, OtherFailure };

template<typename T>
Outcome outcomeOf(QCoro::Task<T> task)
{
    // The task's value is dropped; only the way it ends counts, so a read that finds nothing is
    // still Done.
    try {
        runTask(std::move(task));
    } catch (const KeychainError &error) {
        qInfo("keychain refused: %s", error.what());
        return Outcome::KeychainFailure;
    } catch (...) {
        return Outcome::OtherFailure;
    }
    return Outcome::Done;
}
}

class TestSystemKeychain : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Where a keychain service runs, values make the round trip; where none
    // answers, the calls fail with KeychainError (and never block).
    void roundTripOrCleanRefusal()
    {
        SystemKeychain keychain(QStringLiteral("lunaveo-tests"));
        const QString key = QStringLiteral("probe_item");
        const Outcome written = outcomeOf(keychain.write(key, QStringLiteral("مقدار-1")));
        // Only KeychainError skips; an OtherFailure goes on to the comparison below and fails the
        // test.
        if (written == Outcome::KeychainFailure)
            QSKIP("no keychain service here");
        QCOMPARE(written, Outcome::Done);
        QCOMPARE(runTask(keychain.read(key)).value_or(QString()), QStringLiteral("مقدار-1"));
        runTask(keychain.remove(key));
        // A removed key reads as an empty optional, not as an exception.
        QVERIFY(!runTask(keychain.read(key)));
        // Deleting what is not there is not a failure.
        runTask(keychain.remove(key));
    }

#ifdef Q_OS_LINUX
    void withoutMessageBusFailsCleanly()
    {
        QTemporaryDir runtimeDir;
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        // With the address unset, D-Bus clients can still find a bus socket in the runtime
        // directory, so that points to an empty folder.
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());

        SystemKeychain keychain(QStringLiteral("lunaveo-tests"));
        QCOMPARE(outcomeOf(keychain.write(QStringLiteral("k"), QStringLiteral("v"))), Outcome::KeychainFailure);
        QCOMPARE(outcomeOf(keychain.read(QStringLiteral("k"))), Outcome::KeychainFailure);
        QCOMPARE(outcomeOf(keychain.remove(QStringLiteral("k"))), Outcome::KeychainFailure);

        // An empty saved value means there is nothing to put back: the variable is already unset.
        if (!bus.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        if (runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime);
    }
#endif
};

QTEST_GUILESS_MAIN(TestSystemKeychain)
#include "tst_system_keychain.moc"
