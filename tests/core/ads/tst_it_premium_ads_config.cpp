/*
 * Runs PremiumAdsConfig::sync() against the sandbox server and compares the flag in memory, its
 * stored copy and the requests the server logged. For each test, init() resets the sandbox and
 * puts a temporary store and new services in place; the test then sets the server's behaviour with
 * answer(), runs the sync and checks both copies of the flag. cleanup() undoes this in reverse
 * order, because the services, the store and the environment are reached through process-wide
 * accessors.
 */
#include "app/core/ads/premium_ads_config.h"
#include "app/core/api/lunaveo_api_client.h"
#include "platform/dotenv.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {
const QString relayPath = QStringLiteral("/api/video-ads/relay-config");
}

class TestItPremiumAdsConfig : public QObject
{
    Q_OBJECT

    const Sandbox &sandbox = Sandbox::instance();
    std::unique_ptr<TempKeyValueStore> m_store;

    void answer(const QJsonObject &settings) { sandbox.control(QStringLiteral("POST"), QStringLiteral("video-ads"), settings); }
    // Reads the store rather than the config object, so a flag held just in memory can be told
    // from a saved one. An invalid QVariant means that nothing is stored.
    QVariant stored() const { return KeyValueStore::instance().read(PremiumAdsConfig::storageKey); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.error())); }

    void init()
    {
        sandbox.reset();
        auto &env = DotEnv::instance();
        env.clear();
        env.set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("true"));
        env.set(QStringLiteral("DEBUG_API_BASE_URL"), sandbox.url() + QStringLiteral("/"));
        m_store = std::make_unique<TempKeyValueStore>();
        installCoreServices();
    }
    void cleanup()
    {
        locator().reset();
        m_store.reset();
        DotEnv::instance().clear();
    }

    void flagForms_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("envelope");
        QTest::addColumn<QVariant>("flag"); // invalid: nothing stored
        QTest::newRow("the text Yes") << "text" << true << QVariant(true);
        QTest::newRow("the number 1") << "number" << true << QVariant(true);
        QTest::newRow("the boolean true") << "boolean" << true << QVariant(true);
        QTest::newRow("no data envelope") << "text" << false << QVariant(true);
        QTest::newRow("key missing") << "missing" << true << QVariant();
    }
    void flagForms()
    {
        QFETCH(QString, form);
        QFETCH(bool, envelope);
        QFETCH(QVariant, flag);
        answer({{"form", form}, {"envelope", envelope}});
        auto config = std::make_shared<PremiumAdsConfig>();
        runTask(config->sync());

        const QJsonArray requests = sandbox.requests(0, relayPath);
        QCOMPARE(requests.size(), 1);
        // The expected platform is a fixed text, not taken from the machine that runs the test.
        QCOMPARE(requests.first()[QStringLiteral("query")][QStringLiteral("platform")].toString(), QStringLiteral("macos"));
        if (flag.isValid()) {
            QCOMPARE(config->allowPremiumWithAds(), flag.toBool());
            QCOMPARE(stored().toMap(), (QVariantMap{{PremiumAdsConfig::flagKey, flag}}));
        } else {
            // A stored false would be a valid QVariant and fail the second check: a missing key
            // must leave the store untouched, not write a default.
            QVERIFY(!config->allowPremiumWithAds());
            QVERIFY(!stored().isValid());
        }
    }

    // A failing answer keeps the flag and its stored copy as they were.
    void failureKeepsThePreviousFlag()
    {
        auto config = std::make_shared<PremiumAdsConfig>();
        answer({{"form", "boolean"}});
        runTask(config->sync());
        // The flag must be true before the failure. Starting from false, a sync that reset it
        // would look the same as one that kept it.
        QVERIFY(config->allowPremiumWithAds());

        answer({{"fail", QJsonObject{{"status", 503}}}});
        LogCapture log;
        // The 503 must end inside sync(): it shows up as one log line, and the caller sees no
        // exception.
        QVERIFY_THROWS_NO_EXCEPTION(runTask(config->sync()));
        QVERIFY(config->allowPremiumWithAds());
        QCOMPARE(stored().toMap(), (QVariantMap{{PremiumAdsConfig::flagKey, true}}));
        QCOMPARE(log.matching(QStringLiteral("⚠️ PremiumAdsConfig sync failed: ")).size(), 1);
        // Counts from the start of the test: one request for the good answer and one for the 503,
        // so the failed sync is not retried.
        QCOMPARE(sandbox.requests(0, relayPath).size(), 2);
    }

    void syncsStartedTogetherShareOneRequest()
    {
        auto config = std::make_shared<PremiumAdsConfig>();
        // Both tasks start before either is waited for. Syncs run one after the other send a
        // request each, as the test above shows with its count of two.
        const SharedTask<> first = SharedTask<>::start(config->sync());
        const SharedTask<> second = SharedTask<>::start(config->sync());
        runTask(first.wait());
        runTask(second.wait());
        QCOMPARE(sandbox.requests(0, relayPath).size(), 1);
        QVERIFY(config->allowPremiumWithAds());
    }

    void legacyModeSendsNothing()
    {
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("false"));
        auto config = std::make_shared<PremiumAdsConfig>();
        runTask(config->sync());
        QCOMPARE(sandbox.requests(0, relayPath).size(), 0);
        QVERIFY(!stored().isValid());
    }
};

QTEST_GUILESS_MAIN(TestItPremiumAdsConfig)
#include "tst_it_premium_ads_config.moc"
