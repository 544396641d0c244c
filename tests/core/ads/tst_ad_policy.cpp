/*
 * Exercises the rules around advertising: the daily count of watched ads, the JSON text of the ad
 * configuration, and the gate that lets a title play or refuses it. init() gives each test, and
 * each data row, a new store and newly installed services, and cleanup() takes them down again.
 * The gate's answer depends on the title's type, the stored login flags and the last known
 * streaming entitlement, so a test sets those first, runs the check to its end and then reads from
 * a fake presenter which dialogs were shown. Where days or expiry matter, a FakeClock supplies the
 * time.
 */
#include "app/core/ads/ad_config.h"
#include "app/core/ads/ads_gate.h"
#include "app/core/ads/mobile_ads_service.h"
#include "app/core/api/v2_session.h"
#include "app/core/services/streaming_entitlement.h"
#include "app/core/widgets/premium_subscription_dialog.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_dialog_presenter.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// gate_data() keeps a Video in a test column, which needs the type to be known to Qt's meta-type
// system. The macro has to stay at global scope, outside the namespace below.
Q_DECLARE_METATYPE(Video)

namespace {
// The nested optional tells three cases apart: outer empty means no series at all, outer set with
// inner empty means a series without a type, and both set means a series of that type.
Video titleOf(std::optional<VideoTypeEnum> type, std::optional<std::optional<VideoTypeEnum>> seriesType = std::nullopt)
{
    Video video;
    video.tag = QStringLiteral("title");
    if (type)
        video.video_type = VideoType{*type};
    if (seriesType) {
        Video series;
        if (*seriesType)
            series.video_type = VideoType{**seriesType};
        video.seriesVideo = std::make_shared<Video>(series);
    }
    return video;
}

// The keys of a JSON object text, in the order written.
QStringList keyOrder(const QByteArray &json)
{
    // QJsonObject hands its keys back sorted, so the written order is recovered from where each
    // key stands in the raw text. The search includes the opening quote and the colon:
    // "interstitial_unit_id" is therefore not found inside "connect_interstitial_unit_id", and an
    // equal string value is not mistaken for a key. It relies on there being no space before the
    // colon.
    QStringList keys;
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    for (const QString &key : object.keys())
        keys << key;
    std::sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
        return json.indexOf('"' + a.toUtf8() + "\":") < json.indexOf('"' + b.toUtf8() + "\":");
    });
    return keys;
}
} // namespace

class TestAdPolicy : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;

    // Writes the stored flags directly instead of going through a sign-in. They count because
    // init() has turned use_v2_api off. The status text and the premium flag are kept in
    // agreement.
    void signIn(bool premium)
    {
        auto &store = KeyValueStore::instance();
        store.write(QStringLiteral("logined"), true);
        store.write(QStringLiteral("user_status"), premium ? QStringLiteral("premium") : QStringLiteral("free"));
        store.write(QStringLiteral("is_premium"), premium);
    }

private Q_SLOTS:
    void init()
    {
        // The store comes first: the flag below is written through KeyValueStore::instance(), and
        // it has to be there before the services are installed.
        m_store = std::make_unique<TempKeyValueStore>();
        // Legacy sign-in state: the stored login flags decide.
        KeyValueStore::instance().write(QStringLiteral("use_v2_api"), false);
        installCoreServices();
    }
    void cleanup()
    {
        // The reverse of init(): services go before the store, so one that uses the store while
        // being destroyed still finds it.
        locator().reset();
        m_store.reset();
    }

    void dayKey_data()
    {
        // Month and day are padded to two digits but the year is not: year 999 gives "999-01-02",
        // where Qt's ISO date format would write "0999".
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("key");
        QTest::newRow("5 March 2025") << QDate(2025, 3, 5) << "2025-03-05";
        QTest::newRow("31 December") << QDate(2024, 12, 31) << "2024-12-31";
        QTest::newRow("a year of three digits") << QDate(999, 1, 2) << "999-01-02";
    }
    void dayKey()
    {
        QFETCH(QDate, date);
        QFETCH(QString, key);
        QCOMPARE(MobileAdsService::dayKey(date), key);
    }

    void counterRollsForwardOnly()
    {
        FakeClock clock(QDateTime(QDate(2025, 3, 5), QTime(22, 0)));
        MobileAdsService ads;
        runTask(ads.recordAdWatch());
        runTask(ads.recordAdWatch());
        QCOMPARE(ads.todayCount(), 2);
        QCOMPARE(KeyValueStore::instance().read(MobileAdsService::dailyViewsKey).toMap(),
                 (QVariantMap{{"date", "2025-03-05"}, {"count", qint64(2)}}));
        // A clock set back to an earlier day keeps the count.
        clock.setNow(QDateTime(QDate(2025, 3, 4), QTime(9, 0)));
        // The quota is asked about while the clock shows 4 March. The count and its day are read
        // after that, which shows that the question did not move the counter back.
        QVERIFY(!ads.isDailyAdQuotaReached());
        QCOMPARE(ads.todayCount(), 2);
        QCOMPARE(ads.counterDayKey(), QStringLiteral("2025-03-05"));
        // The next day starts again.
        clock.setNow(QDateTime(QDate(2025, 3, 6), QTime(0, 1)));
        // Recording on 6 March drops the 2 from the day before and then counts this ad, giving 1
        // and not 3.
        runTask(ads.recordAdWatch());
        QCOMPARE(ads.todayCount(), 1);
        QCOMPARE(KeyValueStore::instance().read(MobileAdsService::dailyViewsKey).toMap().value("date").toString(),
                 QStringLiteral("2025-03-06"));
    }

    void quotaNeedsALimit_data()
    {
        // A limit of 0 means no limit, so even 12 ads do not reach it. Otherwise the quota is
        // reached when the count equals the limit: 1 of 2 leaves room, 2 of 2 does not.
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("watched");
        QTest::addColumn<bool>("reached");
        QTest::newRow("no limit, many ads") << 0 << 12 << false;
        QTest::newRow("limit 2, one ad") << 2 << 1 << false;
        QTest::newRow("limit 2, two ads") << 2 << 2 << true;
    }
    void quotaNeedsALimit()
    {
        QFETCH(int, limit);
        QFETCH(int, watched);
        QFETCH(bool, reached);
        // The clock is not moved in this test, so all the recorded ads fall on one day and add up.
        FakeClock clock;
        MobileAdsService ads(limit);
        for (int i = 0; i < watched; ++i)
            runTask(ads.recordAdWatch());
        QCOMPARE(ads.isDailyAdQuotaReached(), reached);
        // Ads are not supported here: never offered, never "exhausted".
        QVERIFY(!ads.canWatchWithAds());
        QVERIFY(!ads.isAdQuotaExhausted());
    }

    void storedCounterLoads_data()
    {
        // The clock will show 5 March 2025. A count from another day is dropped, a number held as
        // text is parsed, and a fraction is cut off, so 4.9 gives 4 and not 5. Text that is no
        // number, or a value that is not a map, counts as 0 and raises no error.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("count");
        QTest::newRow("yesterday's 5") << QVariant(QVariantMap{{"date", "2025-03-04"}, {"count", 5}}) << qint64(0);
        QTest::newRow("today's \"3\"") << QVariant(QVariantMap{{"date", "2025-03-05"}, {"count", "3"}}) << qint64(3);
        QTest::newRow("today's 4.9") << QVariant(QVariantMap{{"date", "2025-03-05"}, {"count", 4.9}}) << qint64(4);
        QTest::newRow("today's unreadable count") << QVariant(QVariantMap{{"date", "2025-03-05"}, {"count", "x"}})
                                                  << qint64(0);
        QTest::newRow("not a map") << QVariant(QStringLiteral("2025-03-05:3")) << qint64(0);
    }
    void storedCounterLoads()
    {
        QFETCH(QVariant, stored);
        QFETCH(qint64, count);
        FakeClock clock(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        KeyValueStore::instance().write(MobileAdsService::dailyViewsKey, stored);
        MobileAdsService ads;
        ads.loadDailyCounter();
        QCOMPARE(ads.todayCount(), count);
        // Only the first load of a run reads the store.
        KeyValueStore::instance().write(MobileAdsService::dailyViewsKey,
                                        QVariantMap{{"date", "2025-03-05"}, {"count", 40}});
        // The 40 carries today's date, so a second read would have accepted it. An unchanged count
        // therefore shows that the store was not read again.
        ads.loadDailyCounter();
        QCOMPARE(ads.todayCount(), count);
    }

    void adConfigJsonKeepsItsKeyOrder()
    {
        AdConfig config = AdConfig::defaults();
        // The full list of top-level keys, compared letter for letter and in order, so a key that
        // is added, dropped, renamed or moved in toJson() fails the test. timezone_offset_minutes
        // is absent because the defaults leave it unset.
        QStringList expected{"package_name", "app_name", "app_id", "ad_min_interval_seconds", "ad_max_per_session",
                             "max_ad_viewe_per_day", "ad_retry_count", "ads_status", "country_code", "language_code",
                             "language_tags", "network_operator_code", "version", "update_title", "update_desc",
                             "update_url", "should_update", "ad_units", "is_ir", "visitor_country", "relays",
                             "interstitial_unit_id", "connect_interstitial_unit_id"};
        QCOMPARE(keyOrder(config.toJson()), expected);
        const QJsonObject defaults = QJsonDocument::fromJson(config.toJson()).object();
        // The last character lies outside ASCII, so this also shows that the name survives being
        // written as UTF-8 and read back.
        QCOMPARE(defaults.value("app_name").toString(), QStringLiteral("Lunaveo!؟"));
        QCOMPARE(defaults.value("version").toString(), QStringLiteral("1"));
        QVERIFY(!defaults.value("package_name").toString().isEmpty());

        config.timezone_offset_minutes = 210;
        config.relays = {RelayConfig{"r1", "https://relay.orvanta.test", "u", "p", "socks", 60}};
        // Once set, the offset is written directly before "version", which moves from index 12 to
        // 13. The relays key was there while the list was empty, so filling it adds no key at this
        // level.
        expected.insert(expected.indexOf("version"), "timezone_offset_minutes");
        QCOMPARE(keyOrder(config.toJson()), expected);
        // keyOrder() looks only at the top level of an object, so a relay's own keys are checked
        // on its separate JSON text.
        const QByteArray relay = config.relays.first().toJson();
        QCOMPARE(keyOrder(relay), (QStringList{"name", "url", "proxy_username", "proxy_password", "proxy_mode",
                                               "proxy_ttl_seconds"}));
    }

    void gate_data()
    {
        // In these rows a refusal takes everything at once: a paid title, a signed-in user, no
        // premium and no entitlement. A title without a type takes that of its series, and counts
        // as free when neither has one. A signed-out user is let through even for a paid title.
        QTest::addColumn<Video>("video");
        QTest::addColumn<QString>("user"); // "out", "free" or "premium"
        QTest::addColumn<bool>("entitled");
        QTest::addColumn<bool>("allowed");
        // Passed as the second argument, this becomes a series without a type. A bare std::nullopt
        // there would mean no series.
        const std::optional<VideoTypeEnum> untyped;
        QTest::newRow("free title") << titleOf(VideoTypeEnum::free) << "free" << false << true;
        QTest::newRow("untyped, free series") << titleOf(untyped, VideoTypeEnum::free) << "free" << false << true;
        QTest::newRow("untyped, untyped series") << titleOf(untyped, untyped) << "free" << false << true;
        QTest::newRow("untyped, no series") << titleOf(untyped) << "free" << false << true;
        QTest::newRow("untyped episode of a paid series")
            << titleOf(untyped, VideoTypeEnum::paid) << "free" << false << false;
        QTest::newRow("paid, signed out") << titleOf(VideoTypeEnum::paid) << "out" << false << true;
        QTest::newRow("premium title, premium user") << titleOf(VideoTypeEnum::premium) << "premium" << false << true;
        QTest::newRow("paid, entitled by the server") << titleOf(VideoTypeEnum::paid) << "free" << true << true;
        // Same title and user as the row before, without the entitlement. If that row's
        // entitlement outlived its cleanup, this one would be allowed and fail.
        QTest::newRow("paid, free user") << titleOf(VideoTypeEnum::paid) << "free" << false << false;
    }
    void gate()
    {
        QFETCH(Video, video);
        QFETCH(QString, user);
        QFETCH(bool, entitled);
        QFETCH(bool, allowed);
        // For "out" no login flags are written at all, so the gate meets missing values and not
        // stored false ones.
        if (user != QLatin1String("out"))
            signIn(user == QLatin1String("premium"));
        // The entitled row uses a free user, so the premium flags cannot be what lets the title
        // through.
        if (entitled)
            setLastStreamingEntitlement(true, StreamingEntitlementSource::subscriptionApi);
        // The fake goes in before the check starts, and putSeam() returns it with its own type, so
        // the dialogs it recorded can be read afterwards.
        auto presenter = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
        QCOMPARE(runTask(locator().get<AdsGate>().check(video)), allowed);
        // A refusal shows the subscription offer with its default texts.
        QCOMPARE(presenter->shown.size(), allowed ? 0 : 1);
        if (!allowed) {
            QCOMPARE(presenter->shown.first().dialog, PremiumSubscriptionDialog::dialogName);
            QCOMPARE(presenter->shown.first().properties.value("title").toString(), QStringLiteral("اشتراک ویژه"));
            QCOMPARE(presenter->shown.first().properties.value("watchWithAds").toBool(), false);
        }
    }

    // Without a dialog presenter there is no context: refused, nothing shown.
    void gateWithoutADialogRefuses()
    {
        // A signed-in free user with a paid title is the case that needs the dialog. The check
        // still has to finish with a refusal instead of waiting for an answer.
        signIn(false);
        locator().remove<DialogPresenter>();
        QVERIFY(!runTask(locator().get<AdsGate>().check(titleOf(VideoTypeEnum::paid))));
    }

    void concurrentChecksShareOneDialog()
    {
        signIn(false);
        auto presenter = std::make_shared<FakeDialogPresenter>();
        // Holding the answer back keeps the first check unfinished, so the second one starts while
        // the dialog is still open.
        presenter->holdAnswers = true;
        putSeam<DialogPresenter>(presenter);
        AdsGate &gate = locator().get<AdsGate>();
        const SharedTask<bool> first = SharedTask<bool>::start(gate.check(titleOf(VideoTypeEnum::paid)));
        // A free title would pass on its own. It is used here because its false result can then
        // come only from sharing the first check's outcome.
        const SharedTask<bool> second = SharedTask<bool>::start(gate.check(titleOf(VideoTypeEnum::free)));
        QCOMPARE(presenter->shown.size(), 1);
        QVERIFY(!first.isDone() && !second.isDone());
        // "later" declines the offer. One release ends both tasks, as they wait on the same
        // dialog.
        presenter->release(QStringLiteral("later"));
        QVERIFY(first.isDone() && second.isDone());
        QCOMPARE(runTask(first.wait()), false);
        QCOMPARE(runTask(second.wait()), false);
        // Once done, the next check runs on its own.
        QVERIFY(runTask(gate.check(titleOf(VideoTypeEnum::free))));
        // The same kind of title as in the second check has now passed without a dialog, so the
        // count stays at 1.
        QCOMPARE(presenter->shown.size(), 1);
    }

    void prerollMarker()
    {
        FakeClock clock;
        AdsGate &gate = locator().get<AdsGate>();
        // The marker works once and for a limited time. With none set the answer is false, and
        // reading a valid one uses it up. The clock counts milliseconds: after exactly 120000 it
        // still holds, after 120001 it has expired.
        QVERIFY(!gate.consumePrerollWatchedMarker());
        gate.markPrerollWatched();
        clock.advance(120 * 1000);
        QVERIFY(gate.consumePrerollWatchedMarker());
        QVERIFY(!gate.consumePrerollWatchedMarker());
        gate.markPrerollWatched();
        clock.advance(120 * 1000 + 1);
        QVERIFY(!gate.consumePrerollWatchedMarker());
        // A launch clears it, so the new title shows its pre-roll.
        gate.markPrerollWatched();
        QVERIFY(runTask(gate.check(titleOf(VideoTypeEnum::free))));
        // The clock has not moved since the marker was set, so expiry cannot explain its absence;
        // the check removed it.
        QVERIFY(!gate.consumePrerollWatchedMarker());
    }

    void paidContentDialogOffersNoAd()
    {
        auto presenter = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
        // The fake answers with the ad choice although the dialog does not offer it. The result
        // must still be false, so that answer alone does not open the content.
        presenter->answer = PremiumSubscriptionDialog::watchWithAdsAnswer;
        QVERIFY(!runTask(showPaidContentDialog()));
        QCOMPARE(presenter->shown.size(), 1);
        const QVariantMap shown = presenter->shown.first().properties;
        QCOMPARE(shown.value("title").toString(), QStringLiteral("محتوای اشتراکی"));
        QCOMPARE(shown.value("message").toString(),
                 QStringLiteral("این محتوا پولی است و برای تماشای آن باید اشتراک تهیه کنید."));
        QCOMPARE(shown.value("watchWithAds").toBool(), false);
    }

    // The entitlement names its source and is forgotten at sign-out, so one
    // account's entitlement never lets another through.
    void entitlementSourceAndSignOut()
    {
        // The most recent report wins: an active subscription names the subscription source, and
        // the manifest's answer then replaces it.
        recordStreamingEntitlement(QVariantMap{{"status", "active"}});
        QCOMPARE(lastStreamingEntitlementSource(), StreamingEntitlementSource::subscriptionApi);
        AdsGate::noteManifestEntitlement(true);
        QCOMPARE(lastStreamingEntitlement(), std::optional(true));
        QCOMPARE(lastStreamingEntitlementSource(), StreamingEntitlementSource::playbackManifest);

        signIn(false);
        // Sign-out has to clear the value and its source together. The value becomes empty,
        // meaning unknown, and not false.
        runTask(locator().get<V2Session>().clear());
        QCOMPARE(lastStreamingEntitlement(), std::nullopt);
        QCOMPARE(lastStreamingEntitlementSource(), QString());
        // Stands for the next account, a free one. Had the manifest's true survived the sign-out,
        // the paid title below would be allowed.
        signIn(false);
        auto presenter = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
        QVERIFY(!runTask(locator().get<AdsGate>().check(titleOf(VideoTypeEnum::paid))));
    }
};

// The dialogs are fakes that only record what they are asked to show, so an application without a
// GUI is enough.
QTEST_GUILESS_MAIN(TestAdPolicy)
#include "tst_ad_policy.moc"
