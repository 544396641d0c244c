/*
 * Tests the startup steps that load the dotenv files, settle whether the run counts as a store
 * build, and open the key-value store. Every test starts from a temporary folder without dotenv
 * files, environment variables that point into it, and a fresh in-memory store. The table-driven
 * tests then add files or stored values and run one step, while the last test runs the whole entry
 * with a data folder that cannot be created.
 */
#include "app/main.h"

#include "app/core/config/api_mode.h"
#include "app/core/config/app_channel_config.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "tests/support/log_capture.h"
#include "toolkit/router.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Replaces any earlier content, and the file is flushed and closed when it goes out of scope, so
// the code under test can read it right after the call. A failing QVERIFY returns only from this
// helper: the test is marked as failed, but the caller carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class TestStartupEnvironment : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The folder is shared by all tests and rows of this class, so dotenv files of the previous
    // row are removed first; otherwise the row with neither file would find one.
    void init()
    {
        QVERIFY(m_dir.isValid());
        for (const char *name : {".env", ".env.example"})
            QFile::remove(m_dir.filePath(QLatin1String(name)));
        qputenv("LUNAVEO_CONFIG_DIR", m_dir.path().toUtf8());
        // Set again for every test because the last one points this variable at an unusable path.
        qputenv("LUNAVEO_DATA_DIR", m_dir.filePath(QStringLiteral("data")).toUtf8());
        DotEnv::instance().clear();
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        installRunState();
    }
    void cleanup() { locator().reset(); }

    // An empty byte array means that the file is not written at all, not that it is empty. A
    // missing .env is no reason for a warning while .env.example can be read; only the loss of
    // both gives one.
    void dotenvFallbacks_data()
    {
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<QByteArray>("example");
        QTest::addColumn<QString>("apiBase");
        QTest::addColumn<int>("warnings");
        QTest::newRow(".env wins") << QByteArray("API_BASE_URL=https://env.test\n")
                                   << QByteArray("API_BASE_URL=https://example.test\n")
                                   << QStringLiteral("https://env.test") << 0;
        QTest::newRow("only .env.example, silently") << QByteArray() << QByteArray("API_BASE_URL=https://example.test\n")
                                                     << QStringLiteral("https://example.test") << 0;
        QTest::newRow("neither: empty environment, one warning") << QByteArray() << QByteArray() << QString() << 1;
    }
    void dotenvFallbacks()
    {
        QFETCH(QByteArray, env);
        QFETCH(QByteArray, example);
        QFETCH(QString, apiBase);
        QFETCH(int, warnings);
        if (!env.isEmpty())
            writeFile(m_dir.filePath(QStringLiteral(".env")), env);
        if (!example.isEmpty())
            writeFile(m_dir.filePath(QStringLiteral(".env.example")), example);
        // A value from before must not survive a failed load.
        DotEnv::instance().set(QStringLiteral("API_BASE_URL"), QStringLiteral("stale"));

        LogCapture log;
        lunaveo::loadDotEnvFiles();
        QCOMPARE(log.lines().size(), warnings);
        if (warnings)
            QVERIFY(log.lines().first().startsWith(QStringLiteral("Warning: dotenv not loaded (")));
        // value_or makes a missing value look like an empty one, so the next line checks
        // separately that the key is really absent when nothing was loaded.
        QCOMPARE(envValue(QStringLiteral("API_BASE_URL")).value_or(QString()), apiBase);
        QCOMPARE(envValue(QStringLiteral("API_BASE_URL")).has_value(), !apiBase.isEmpty());
        QVERIFY(!envValue(QStringLiteral("USE_V2_API")));

        // The whole environment step completes whatever the files.
        log.clear();
        // This step loads the files a second time, so after the log is cleared the same number of
        // warnings is expected again.
        runTask(lunaveo::loadStartupEnvironment());
        QCOMPARE(log.matching(QStringLiteral("Warning: dotenv not loaded (")).size(), warnings);
        // With no environment the server-generation switch still answers.
        QVERIFY(useV2Api());
    }

    // A stored channel of store or full beats the build channel, and both are compared trimmed and
    // without regard to case: " Store " on a full build gives true although the plain name alone
    // would give false. A store channel gives true, and a full one gives true only for the demo
    // name. If neither value is known, the flag is left as it was, present or not.
    void appChannel_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QVariant>("storedChannel");
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        const QString demo = QStringLiteral("لوناوئو نمایشی");
        const QString plain = QStringLiteral("Lunaveo");
        QTest::newRow("full, demo name") << "full" << QVariant() << demo << QVariant() << QVariant(true);
        QTest::newRow("full, other name") << "full" << QVariant() << plain << QVariant(true) << QVariant(false);
        QTest::newRow("full, stored store") << "full" << QVariant(" Store ") << plain << QVariant() << QVariant(true);
        QTest::newRow("full, stored full") << "full" << QVariant("full") << demo << QVariant() << QVariant(true);
        QTest::newRow("build channel trimmed") << " FULL " << QVariant() << plain << QVariant() << QVariant(false);
        QTest::newRow("store build") << "store" << QVariant() << plain << QVariant(false) << QVariant(true);
        QTest::newRow("unknown build, nothing written") << "beta" << QVariant() << demo << QVariant(false)
                                                        << QVariant(false);
        QTest::newRow("unknown build, stored store") << "beta" << QVariant("STORE") << plain << QVariant()
                                                     << QVariant(true);
        QTest::newRow("unknown stored value ignored") << "beta" << QVariant("shop") << plain << QVariant()
                                                      << QVariant();
        QTest::newRow("stored value not text ignored") << "beta" << QVariant(true) << plain << QVariant()
                                                       << QVariant();
    }
    void appChannel()
    {
        QFETCH(QString, build);
        QFETCH(QVariant, storedChannel);
        QFETCH(QString, appName);
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        auto &store = KeyValueStore::instance();
        const AppChannelConfig config(build);
        // An invalid QVariant in the table means that the key is not written, which differs from
        // writing an empty value.
        if (storedChannel.isValid())
            store.write(QStringLiteral("native_app_channel"), storedChannel);
        if (before.isValid())
            store.write(QStringLiteral("runtime_is_store_build"), before);
        runTask(config.resolve(appName));
        const QVariant result = store.read(QStringLiteral("runtime_is_store_build"));
        QCOMPARE(result, after);
        // Equality between QVariants can convert between numeric types, so the type is checked as
        // well to make sure that a real bool was stored.
        if (after.isValid())
            QCOMPARE(result.typeId(), int(QMetaType::Bool));
    }

    void entryStartsOnAnInMemoryStoreWhenTheFileCannotBeUsed()
    {
        // The data folder would have to live under a regular file.
        writeFile(m_dir.filePath(QStringLiteral("blocker")), "x");
        qputenv("LUNAVEO_DATA_DIR", m_dir.filePath(QStringLiteral("blocker/data")).toUtf8());
        // Undoes the in-memory setup of init, so that the entry has to open the store itself and
        // runs into the unusable folder.
        KeyValueStore::instance().resetForTest();
        bool bodyRan = false;
        // The flag is captured by reference, which works because runTask below finishes the entry
        // before this function returns.
        useScriptedStartup()->onSetup = [&bodyRan]() -> QCoro::Task<> {
            bodyRan = true;
            co_return;
        };
        LogCapture log;
        runTask(lunaveo::runEntry(nullptr));

        auto &store = KeyValueStore::instance();
        // The store must be ready for use and at the same time report that it is not persistent;
        // the one warning and the start route show that the entry went on after the failure.
        QVERIFY(store.isInitialized());
        QVERIFY(!store.isPersistent());
        QCOMPARE(log.matching(QStringLiteral("⚠️ key-value store unavailable, starting in memory: ")).size(), 1);
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/"));
        QVERIFY(log.lines().contains(QStringLiteral("routeInitlizer: /")));
        QVERIFY(bodyRan);
        // The run goes on with working values.
        QVERIFY(store.write(QStringLiteral("logined"), true));
        QCOMPARE(store.read(QStringLiteral("logined")), QVariant(true));
    }

private:
    // One folder for the life of the test object; QTemporaryDir deletes it with its content when
    // the object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestStartupEnvironment)
#include "tst_startup_environment.moc"
