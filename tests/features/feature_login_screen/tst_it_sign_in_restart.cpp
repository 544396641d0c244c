#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/features/feature_login_screen/presentation/login_screen_controller.h"
#include "platform/key_value_store.h"
#include "tests/support/sandbox_session.h"
#include "toolkit/router.h"
#include "test_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A first sign-in left on the completion screen, then the app started anew
// as its own process on the same data folder: its start-up brings the user
// back to the completion screen instead of going on half signed in.
class TestItSignInRestart : public QObject
{
    Q_OBJECT

    SandboxApi api;

    // Writes the dotenv file that points a separate app process at this
    // test's sandbox into `configDir`.
    static bool writeSandboxEnv(const QString &configDir, QString *error)
    {
        QProcess env;
        env.start(QStringLiteral(LUNAVEO_SOURCE_DIR "/scripts/sandbox-env"),
                  {qEnvironmentVariable("LUNAVEO_SANDBOX_STATE"), configDir});
        if (!env.waitForFinished(30000) || env.exitCode() != 0) {
            *error = QString::fromUtf8(env.readAllStandardError());
            return false;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        registerAppRoutes(Router::instance());
    }
    void cleanup()
    {
        Router::instance().resetForTest();
        api.stop();
    }

    void unfinishedV2SignInResumesInTheNextProcess()
    {
        api.start();
        api.useLegacyApi(false);
        // As on a desktop without a keychain service: the session lives in
        // the encrypted copy in the data folder, which the next process reads.
        FakeKeychain &keychain = api.keychain();
        keychain.refuseReads = keychain.refuseWrites = keychain.refuseDeletes = true;

        Router::instance().resetForTest();
        Router::instance().offAll(AppRoutes::home);
        Router::instance().toNamed(AppRoutes::loginScreen);
        LoginScreenController login;
        login.setPage(Router::instance().currentEntry());
        login.setPhone(QStringLiteral("9121234567"));
        runTask(login.sendCode());
        runTask(login.verifyCode(QStringLiteral("24680"), login.phone()));
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/SignInProfileScreen"));
        QCOMPARE(localStoreRead("profile_setup_completed"), QVariant(false));
        // This user went through the first-start introduction before signing in
        // (the stored key reads true while it is still due).
        KeyValueStore::instance().write(QStringLiteral("isNotFirestTime"), false);
        QVERIFY(KeyValueStore::instance().flushNow());

        const QString dataDir = QFileInfo(KeyValueStore::instance().path()).absolutePath();
        QTemporaryDir configDir;
        QTemporaryDir runtimeDir;
        QString envError;
        QVERIFY2(writeSandboxEnv(configDir.path(), &envError), qPrintable(envError));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LUNAVEO_CONFIG_DIR"), configDir.path());
        environment.insert(QStringLiteral("LUNAVEO_DATA_DIR"), dataDir);
        environment.insert(QStringLiteral("LUNAVEO_LOG"), QStringLiteral("1"));
        // No message bus: the app's keychain is out of reach, as it was here.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
        environment.remove(QStringLiteral("LUNAVEO_START_ROUTE"));

        QProcess app;
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(LUNAVEO_APP_BINARY), {});
        QVERIFY2(app.waitForStarted(10000), qPrintable(app.errorString()));

        QString output;
        const QString resumed = QStringLiteral("/SignInProfileScreen");
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000 && app.state() == QProcess::Running && !output.contains(resumed)) {
            app.waitForReadyRead(500);
            output += QString::fromUtf8(app.readAll());
        }
        app.kill();
        app.waitForFinished(10000);
        output += QString::fromUtf8(app.readAll());

        QStringList routerLines;
        for (const QString &line : output.split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("[Router]")))
                routerLines.append(line.trimmed());
        const QString shown = routerLines.filter(resumed).value(0);
        if (shown.isEmpty())
            qWarning().noquote() << "the app's log:\n" << output;
        QVERIFY2(!shown.isEmpty(), "the app did not bring back the completion screen (its log is above)");
        // The stack is replaced: the screen is shown directly, not pushed.
        QVERIFY2(!shown.contains(QStringLiteral(" push ")) && !shown.contains(QStringLiteral(" toNamed ")),
                 qPrintable(shown));
    }
};

QTEST_MAIN(TestItSignInRestart)
#include "tst_it_sign_in_restart.moc"
