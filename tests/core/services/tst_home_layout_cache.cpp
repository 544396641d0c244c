/*
 * Exercises the home layout cache against a temporary store and a fake clock: what a write stores,
 * when a read returns it, and what clearing removes. signInAs() writes the profile and mature
 * setting from which the cache key is built, so it decides which entry later calls touch. Layouts
 * differ by row title alone, which lets a test tell which write it got back. init() empties the
 * environment and drops any parked layout, since both could otherwise carry over from one test to
 * the next.
 */
#include "app/core/services/seams_startup.h"
#include "app/core/services/splash_bootstrap_service.h"
#include "app/core/services/home_layout_cache.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"

#include <QJsonDocument>
#include <QTest>

#include <memory>

namespace {
// Fills nested rows and cards so that comparing a layout read back also checks the trip through
// the store, including non-Latin text.
HomeCatagory layoutTitled(const QString &title)
{
    HomeItemData card;
    card.id = QStringLiteral("mv_1");
    card.title = QStringLiteral("کارت");
    HomeCatagoryItemModel row({QList<HomeItemData>{card}}, title, HomeViewName::grid);
    row.viewWidth = QStringLiteral("140");
    HomeCatagoryData page;
    page.page = QStringLiteral("home");
    page.rows = QList<HomeCatagoryItemModel>{row};
    page.homeRowRhythm = QStringLiteral("alternate");
    HomeCatagory home;
    home.status = QStringLiteral("success");
    home.code = QStringLiteral("200");
    home.data = page;
    return home;
}

// Calling this again switches the current profile without touching layouts already stored. Profile
// pf_1 with mature false leads to a key ending in pf_1_0, and with true the last digit is 1.
void signInAs(const QString &profileId, bool mature)
{
    auto &store = KeyValueStore::instance();
    store.write(QStringLiteral("logined"), true);
    store.write(QStringLiteral("v2_profile_id"), profileId);
    store.write(QStringLiteral("show_mature_content"), mature);
}
} // namespace

// The layout cache as the start-up prefetch sees it; nothing is fetched.
class CacheOnlySource : public HomeLayoutSource
{
public:
    // There is no co_await here, so this is an ordinary function that throws as soon as it is
    // called, before any task exists.
    QCoro::Task<HomeCatagory> fetchHome() override { throw std::runtime_error("not fetched here"); }
    QCoro::Task<> writeCache(HomeCatagory layout) override { return HomeLayoutCache::write(std::move(layout)); }
    QString layoutCacheKey() override { return HomeLayoutCache::cacheKey(); }
};

class TestHomeLayoutCache : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    std::unique_ptr<FakeClock> m_clock;

private Q_SLOTS:
    void init()
    {
        // An empty environment leaves the cache in v2 mode, where it works;
        // legacyModeReadsAndWritesNothing() turns it off through USE_V2_API.
        DotEnv::instance().clear();
        m_store = std::make_unique<TempKeyValueStore>();
        m_clock = std::make_unique<FakeClock>();
        clearPrefetchedHomeLayout();
        locator().put<HomeLayoutSource>(std::make_shared<CacheOnlySource>());
    }
    void cleanup()
    {
        locator().reset();
        m_clock.reset();
        m_store.reset();
        DotEnv::instance().clear();
    }

    void writesUnderTheKeyWithTheClocksTime()
    {
        signInAs(QStringLiteral("pf_1"), false);
        runTask(HomeLayoutCache::write(layoutTitled(QStringLiteral("ردیف"))));
        const QVariantMap entry = KeyValueStore::instance().read(QStringLiteral("home_layout_v4_ios_pf_1_0")).toMap();
        QCOMPARE(entry.value(QStringLiteral("saved_at_ms")).toLongLong(), m_clock->nowMs());
        QCOMPARE(entry.value(QStringLiteral("payload")).toMap().value(QStringLiteral("status")).toString(),
                 QStringLiteral("success"));
        QCOMPARE(HomeLayoutCache::read(), layoutTitled(QStringLiteral("ردیف")));
    }

    // Returned for exactly 24 h; one millisecond later it is not, and the
    // entry stays stored.
    void ageLimit_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("returned");
        QTest::newRow("fresh") << qint64(0) << true;
        QTest::newRow("exactly 24 h") << HomeLayoutCache::maxAgeMs << true;
        QTest::newRow("24 h + 1 ms") << HomeLayoutCache::maxAgeMs + 1 << false;
    }
    void ageLimit()
    {
        QFETCH(qint64, age);
        QFETCH(bool, returned);
        runTask(HomeLayoutCache::write(layoutTitled(QStringLiteral("ردیف"))));
        // The entry was saved at the clock's starting time, so moving the clock on by age makes it
        // exactly that old. An age of 86,400,000 ms is still returned, 86,400,001 ms is not.
        m_clock->setNow(m_clock->now().addMSecs(age));
        QCOMPARE(HomeLayoutCache::read().has_value(), returned);
        QVERIFY(KeyValueStore::instance().contains(HomeLayoutCache::cacheKey()));
    }

    // What other writers may have left: a payload stored as JSON text, an
    // entry without a time (no age limit), and entries that cannot be read.
    void storedForms_data()
    {
        QTest::addColumn<QVariant>("savedAt");
        QTest::addColumn<QVariant>("payload");
        QTest::addColumn<bool>("returned");
        QTest::addColumn<bool>("logged");
        const QString text =
            QString::fromUtf8(QJsonDocument(layoutTitled(QStringLiteral("ردیف")).toJson()).toJson(QJsonDocument::Compact));
        const QVariant old(qint64(0));
        QTest::newRow("payload as JSON text") << QVariant(qint64(1)) << QVariant(text) << true << false;
        QTest::newRow("no time, no age limit") << QVariant() << QVariant(text) << true << false;
        QTest::newRow("time not an integer") << QVariant(QStringLiteral("yesterday")) << QVariant(text) << false << true;
        // Text that is not JSON counts as no entry and leaves no log line, whereas a payload map
        // of the wrong shape is logged as a failed read.
        QTest::newRow("payload text not JSON") << QVariant(qint64(1)) << QVariant(QStringLiteral("{oops")) << false
                                               << false;
        QTest::newRow("payload of the wrong shape") << QVariant(qint64(1))
                                                    << QVariant(QVariantMap{{"data", QStringLiteral("x")}}) << false
                                                    << true;
    }
    void storedForms()
    {
        QFETCH(QVariant, savedAt);
        QFETCH(QVariant, payload);
        QFETCH(bool, returned);
        QFETCH(bool, logged);
        QVariantMap entry{{QStringLiteral("payload"), payload}};
        if (savedAt.isValid()) {
            // Times are relative to the clock: 1 stands for "just now".
            const QVariant at = savedAt.typeId() == QMetaType::LongLong ? QVariant(m_clock->nowMs()) : savedAt;
            entry.insert(QStringLiteral("saved_at_ms"), at);
        }
        KeyValueStore::instance().write(HomeLayoutCache::cacheKey(), entry);
        LogCapture log;
        const std::optional<HomeCatagory> read = HomeLayoutCache::read();
        QCOMPARE(read.has_value(), returned);
        if (returned)
            QCOMPARE(*read, layoutTitled(QStringLiteral("ردیف")));
        QCOMPARE(!log.matching(QStringLiteral("HomeLayoutCache.read failed: ")).isEmpty(), logged);
    }

    void legacyModeReadsAndWritesNothing()
    {
        runTask(HomeLayoutCache::write(layoutTitled(QStringLiteral("v2"))));
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("false"));
        // The v2 entry is still in the store, so an empty result shows that the mode is checked
        // and not that the entry is missing.
        QVERIFY(!HomeLayoutCache::read());
        runTask(HomeLayoutCache::write(layoutTitled(QStringLiteral("legacy"))));
        DotEnv::instance().clear();
        // Back in v2 mode the first layout returns, which shows that the legacy write did not
        // replace it.
        QCOMPARE(HomeLayoutCache::read(), layoutTitled(QStringLiteral("v2")));
    }

    // Both mature variants of the current profile go, with the parked
    // layout; another profile's entry stays.
    void clearRemovesTheProfilesEntriesAndTheParkedLayout()
    {
        signInAs(QStringLiteral("pf_2"), false);
        runTask(HomeLayoutCache::write(layoutTitled(QStringLiteral("بدون بزرگسال"))));
        signInAs(QStringLiteral("pf_2"), true);
        runTask(HomeLayoutCache::write(layoutTitled(QStringLiteral("با بزرگسال"))));
        SplashBootstrapService::parkPrefetchedHomeLayout(layoutTitled(QStringLiteral("parked")));
        signInAs(QStringLiteral("pf_3"), true);
        runTask(HomeLayoutCache::write(layoutTitled(QStringLiteral("دیگری"))));

        signInAs(QStringLiteral("pf_2"), false);
        // clear() runs with mature false, yet has to remove the entry ending in _1 as well as the
        // one ending in _0.
        runTask(HomeLayoutCache::clear());
        auto &store = KeyValueStore::instance();
        QVERIFY(!store.contains(QStringLiteral("home_layout_v4_ios_pf_2_0")));
        QVERIFY(!store.contains(QStringLiteral("home_layout_v4_ios_pf_2_1")));
        QVERIFY(store.contains(QStringLiteral("home_layout_v4_ios_pf_3_1")));
        // The layout was parked under pf_2 with mature true. Returning to that state first rules
        // out a changed key as the reason that nothing is handed over.
        signInAs(QStringLiteral("pf_2"), true);
        QVERIFY(!takePrefetchedHomeLayout());
    }
};

QTEST_GUILESS_MAIN(TestHomeLayoutCache)
#include "tst_home_layout_cache.moc"
