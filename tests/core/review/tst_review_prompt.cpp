/*
 * Checks when the review prompt may appear, where its settings come from and what an answer leaves
 * behind in the store. The tests write counters, times and settings to a temporary key value
 * store, then let a ReviewPromptService decide or show, and read the store back. Platform, build
 * kind and link opening are callbacks into the fixture's fields, while time and the dialog are
 * fakes, so a test can set up a situation without real waiting or user input. Store, clock and
 * service are rebuilt for each test row, because counts left over from one row would change the
 * next decision.
 */
#include "app/core/review/review_prompt_service.h"
#include "app/core/config/app_settings.h"
#include "app/core/routes/app_routes.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_dialog_presenter.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "toolkit/router.h"

#include <QTest>

// Lets the enum travel inside a QVariant, which the test table needs for a column of this type.
Q_DECLARE_METATYPE(ReviewPromptDecision)

namespace {
// One hour in milliseconds, 3600000, the unit of the clock and of the stored times.
constexpr qint64 hour = 3600 * 1000;
using Keys = QVariantMap;
}

class TestReviewPrompt : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    // Standing in for real time, it lets a test move hours ahead at once and compare stored times
    // exactly.
    std::unique_ptr<FakeClock> m_clock;
    // This and the next two fields are read by the service's callbacks at the moment of the call,
    // so a test may change them after the service has been built.
    QString m_platform;
    bool m_storeBuild = false;
    bool m_linkOpens = true;
    // Records the links the service asked to open, including those whose opening is set to fail.
    QStringList m_openedLinks;
    std::shared_ptr<ReviewPromptService> m_service;

    KeyValueStore &store() { return KeyValueStore::instance(); }

    // The callbacks capture this fixture, so a service must not be used after it. A second service
    // made here works on the same store, which is how a new run of the app is imitated.
    std::shared_ptr<ReviewPromptService> makeService()
    {
        return std::make_shared<ReviewPromptService>(ReviewPromptService::Environment{
            [this] { return m_platform; },
            [this] { return m_storeBuild; },
            [this](QString url) -> QCoro::Task<bool> {
                // The link is noted before the result is returned, so a failed attempt can be told
                // apart from no attempt. The url is taken by value because a coroutine keeps its
                // own copy of such a parameter while suspended.
                m_openedLinks << url;
                co_return m_linkOpens;
            },
        });
    }

    // Android, enabled, 5 plays, installed two days ago: the decision is show.
    void readyToShow()
    {
        m_platform = QStringLiteral("android");
        store().write(QStringLiteral("review_prompt_remote"), QVariantMap{{"enabled", true}});
        // 48 hours is well past the 24 hours that have to follow the installation.
        store().write(ReviewPromptKeys::installAt, m_clock->nowMs() - 48 * hour);
        // Five plays just reach the default trigger count.
        store().write(ReviewPromptKeys::videoPlayCount, 5);
    }

private Q_SLOTS:
    // Routes are registered once, while the router is reset before each row, so the registrations
    // have to outlive resetForTest.
    void initTestCase() { registerAppRoutes(Router::instance()); }

    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        m_clock = std::make_unique<FakeClock>();
        // The store and the clock are created first, so they are in place when the core services
        // are set up.
        installCoreServices();
        Router::instance().resetForTest();
        // Starts on the home route, which is a place where the prompt may appear and the one the
        // answers test expects to find afterwards.
        Router::instance().offAll(AppRoutes::home);
        // The starting platform is one on which nothing is shown. Tests that expect a prompt
        // switch to Android, as readyToShow does.
        m_platform = QStringLiteral("macos");
        m_storeBuild = false;
        m_linkOpens = true;
        m_openedLinks.clear();
        m_service = makeService();
    }
    // Tears down in reverse order of creation: the service goes before the locator, the clock and
    // the store, so it is gone before the things it works with.
    void cleanup()
    {
        m_service.reset();
        locator().reset();
        m_clock.reset();
        m_store.reset();
    }

    // Settings may arrive under several spellings and as text or numbers. Reading them raises no
    // error here: bad values become defaults and numbers out of range are moved to the nearest
    // limit.
    void settingsFromMap()
    {
        const ReviewPromptConfig defaults = ReviewPromptConfig::fromMap({});
        QCOMPARE(defaults.enabled, false);
        QCOMPARE(defaults.trigger_count, 5);
        QCOMPARE(defaults.cooldown_days, 14);
        QCOMPARE(defaults.platforms, QSet<QString>{"android"});
        QCOMPARE(defaults.title, QStringLiteral("از Lunaveo راضی هستی؟"));
        QCOMPARE(defaults.negative_label, QStringLiteral("فعلاً نه"));

        // Mixes alternative key names with untidy values. "On" is true, 2.9 is cut to 2, a list
        // may be one text split at commas, semicolons or bars, and a blank body counts as missing.
        const ReviewPromptConfig c = ReviewPromptConfig::fromMap({
            {"enable", "On"},
            {"triggerCount", "0"},
            {"cooldown_days", 5000},
            {"max_prompts", 2.9},
            {"platform", "Android; iOS|web"},
            {"storeUrl", "  https://Store.orvanta.test/app  "},
            {"body", "  "},
            {"feedbackEnabled", "off"},
            {"metric", " Launch "},
        });
        QVERIFY(c.enabled);
        // "0" is a readable number below the minimum, so it is raised to 1. An unreadable text
        // such as "abc" gives the default of 5 instead, as checked further down.
        QCOMPARE(c.trigger_count, 1);
        QCOMPARE(c.cooldown_days, 3650);
        QCOMPARE(c.max_prompts, 2);
        QCOMPARE(c.platforms, (QSet<QString>{"android", "ios", "web"}));
        // Outer spaces are removed and the host is written in lower case.
        QCOMPARE(c.store_url, QStringLiteral("https://store.orvanta.test/app"));
        QCOMPARE(c.message, defaults.message);
        QVERIFY(!c.feedback_enabled);
        QCOMPARE(c.metric, ReviewPromptMetric::appOpen);

        QCOMPARE(ReviewPromptConfig::fromMap({{"trigger_count", "abc"}}).trigger_count, 5);
        QCOMPARE(ReviewPromptConfig::fromMap({{"enabled", "maybe"}}).enabled, false);
        // An unknown metric falls back to counting video plays.
        QCOMPARE(ReviewPromptConfig::fromMap({{"metric", "views"}}).metric, ReviewPromptMetric::videoPlay);
        // An empty list does not mean "no platform": it gives way to the default of Android alone.
        QCOMPARE(ReviewPromptConfig::fromMap({{"platforms", QVariantList{}}}).platforms, QSet<QString>{"android"});
        // Blank entries are dropped, and names are trimmed and compared in lower case.
        QCOMPARE(ReviewPromptConfig::fromMap({{"platforms", QVariantList{" MacOS ", ""}}}).platforms,
                 QSet<QString>{"macos"});
        // A link needs the https scheme and a host. Otherwise it becomes an empty text, which
        // later counts as having no link.
        QCOMPARE(ReviewPromptConfig::fromMap({{"store_url", "http://store.orvanta.test/app"}}).store_url, QString());
        QCOMPARE(ReviewPromptConfig::fromMap({{"store_url", "https:///path"}}).store_url, QString());
        // A null under the first key gives way to the next key.
        QCOMPARE(ReviewPromptConfig::fromMap({{"trigger_count", QVariant::fromValue(nullptr)}, {"count", 9}}).trigger_count,
                 9);
    }

    // A configured link serves Android and iOS. Android alone has a built-in link to fall back on,
    // and macOS gets none even when one is configured.
    void storeLinks()
    {
        const ReviewPromptConfig withUrl = ReviewPromptConfig::fromMap({{"store_url", "https://s.orvanta.test/a"}});
        QCOMPARE(withUrl.resolveStoreUrl(" Android "), QStringLiteral("https://s.orvanta.test/a"));
        QCOMPARE(withUrl.resolveStoreUrl("ios"), QStringLiteral("https://s.orvanta.test/a"));
        QCOMPARE(withUrl.resolveStoreUrl("macos"), QString());
        const ReviewPromptConfig without;
        QCOMPARE(without.resolveStoreUrl("android"), AppSettings::androidStoreListingUrl);
        QCOMPARE(without.resolveStoreUrl("ios"), QString());
        QVERIFY(!without.allowsPlatform("  "));
        // "all" lets any named platform pass this test, but it does not provide a link. macOS is
        // therefore allowed here and still ends in noStoreUrl when deciding.
        QVERIFY(ReviewPromptConfig::fromMap({{"platforms", "all"}}).allowsPlatform("macos"));
    }

    // Rows combine a platform, settings and stored history with the first rule expected to stop
    // the prompt, or show when none does. Where several rules apply, the row also fixes which one
    // is reported.
    void decide_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QVariantMap>("state"); // plays, opens, shown, installedHoursAgo, shownHoursAgo, rated
        QTest::addColumn<bool>("storeBuild");
        QTest::addColumn<ReviewPromptDecision>("decision");
        using D = ReviewPromptDecision;
        const Keys on{{"enabled", true}};
        const Keys ready{{"plays", 5}, {"installedHoursAgo", 48}};
        // Zero for max_prompts means no limit, as the row with two earlier prompts that still
        // shows proves. The zero cooldown leaves the repeat interval as the rule under test.
        const Keys repeating{{"enabled", true}, {"repeat_every", 3}, {"max_prompts", 0}, {"cooldown_days", 0}};
        const auto with = [](Keys base, const Keys &more) {
            // Inserting a map overwrites keys that already exist, so with(ready, {{"plays", 7}})
            // has 7 plays and keeps the 48 hours. base is a copy, so the shared maps stay
            // unchanged.
            base.insert(more);
            return base;
        };

        // macOS is not among the default platforms either, but being switched off is reported
        // first.
        QTest::newRow("macos, defaults") << "macos" << Keys{} << ready << false << D::disabled;
        QTest::newRow("macos, enabled") << "macos" << on << ready << false << D::unsupportedPlatform;
        QTest::newRow("macos listed, with a store link")
            << "macos" << with(on, {{"platforms", "macos"}, {"store_url", "https://s.orvanta.test/a"}}) << ready
            << false << D::noStoreUrl;
        QTest::newRow("macos through all") << "macos" << with(on, {{"platforms", "all"}}) << ready << false
                                           << D::noStoreUrl;
        QTest::newRow("android, 5 plays, 48 h") << "android" << on << ready << false << D::show;
        // The limit is inclusive: exactly 24 hours is enough, 23 is not.
        QTest::newRow("android, 5 plays, exactly 24 h")
            << "android" << on << Keys{{"plays", 5}, {"installedHoursAgo", 24}} << false << D::show;
        QTest::newRow("android, 5 plays, 23 h")
            << "android" << on << Keys{{"plays", 5}, {"installedHoursAgo", 23}} << false << D::tooSoonAfterInstall;
        // A missing install time is treated as too recent, not as an old installation.
        QTest::newRow("android, no install time") << "android" << on << Keys{{"plays", 5}} << false
                                                  << D::tooSoonAfterInstall;
        QTest::newRow("android, 4 plays") << "android" << on << Keys{{"plays", 4}, {"installedHoursAgo", 48}} << false
                                          << D::belowThreshold;
        // With default settings one prompt is the maximum, however many plays follow.
        QTest::newRow("android, after one prompt") << "android" << on << with(ready, {{"plays", 50}, {"shown", 1}})
                                                   << false << D::maxPromptsReached;
        // The flag is stored as the text "1" here and must still count as true.
        QTest::newRow("android, rated") << "android" << on << with(ready, {{"rated", "1"}}) << false << D::alreadyRated;
        QTest::newRow("store builds only, full build")
            << "android" << with(on, {{"only_store_build", true}}) << ready << false << D::storeBuildOnly;
        QTest::newRow("store builds only, store build")
            << "android" << with(on, {{"only_store_build", true}}) << ready << true << D::show;
        QTest::newRow("ios without a store link") << "ios" << with(on, {{"platforms", "ios"}}) << ready << false
                                                  << D::noStoreUrl;
        QTest::newRow("http store link counts as none")
            << "ios" << with(on, {{"platforms", "ios"}, {"store_url", "http://s.orvanta.test/a"}}) << ready << false
            << D::noStoreUrl;
        // With a trigger of 5 and a repeat of 3, the count needed is 5 + 3 * prompts shown: 5 for
        // the first, 8 for the second and 11 for the third. The rows test the values on either
        // side of these steps.
        QTest::newRow("repeat 3: first at 5") << "android" << repeating << ready << false << D::show;
        QTest::newRow("repeat 3: 7 after one") << "android" << repeating << with(ready, {{"plays", 7}, {"shown", 1}})
                                               << false << D::belowThreshold;
        QTest::newRow("repeat 3: 8 after one") << "android" << repeating << with(ready, {{"plays", 8}, {"shown", 1}})
                                               << false << D::show;
        QTest::newRow("repeat 3: 10 after two") << "android" << repeating << with(ready, {{"plays", 10}, {"shown", 2}})
                                                << false << D::belowThreshold;
        QTest::newRow("repeat 3: 11 after two") << "android" << repeating << with(ready, {{"plays", 11}, {"shown", 2}})
                                                << false << D::show;
        QTest::newRow("cooldown: shown a day ago")
            << "android" << with(repeating, {{"cooldown_days", 14}})
            << with(ready, {{"plays", 8}, {"shown", 1}, {"shownHoursAgo", 24}}) << false << D::cooldown;
        // The cooldown ends exactly after 14 * 24 = 336 hours, so that moment already allows the
        // prompt.
        QTest::newRow("cooldown: shown 14 days ago")
            << "android" << with(repeating, {{"cooldown_days", 14}})
            << with(ready, {{"plays", 8}, {"shown", 1}, {"shownHoursAgo", 14 * 24}}) << false << D::show;
        QTest::newRow("trigger \"0\" is 1") << "android" << with(on, {{"trigger_count", "0"}})
                                            << Keys{{"plays", 1}, {"installedHoursAgo", 48}} << false << D::show;
        QTest::newRow("trigger \"abc\" is 5") << "android" << with(on, {{"trigger_count", "abc"}})
                                              << Keys{{"plays", 4}, {"installedHoursAgo", 48}} << false
                                              << D::belowThreshold;
        QTest::newRow("metric Launch counts opens")
            << "android" << with(on, {{"metric", "Launch"}}) << Keys{{"opens", 5}, {"installedHoursAgo", 48}} << false
            << D::show;
        // An unknown metric counts plays, and there are none in this row, so five opens do not
        // help.
        QTest::newRow("metric views counts plays")
            << "android" << with(on, {{"metric", "views"}}) << Keys{{"opens", 5}, {"installedHoursAgo", 48}} << false
            << D::belowThreshold;
        QTest::newRow("platforms as one text") << "ios"
                                               << with(on, {{"platforms", "Android; iOS|web"},
                                                            {"store_url", "https://s.orvanta.test/a"}})
                                               << ready << false << D::show;
    }
    void decide()
    {
        QFETCH(QString, platform);
        QFETCH(QVariantMap, settings);
        QFETCH(QVariantMap, state);
        QFETCH(bool, storeBuild);
        QFETCH(ReviewPromptDecision, decision);
        m_platform = platform;
        m_storeBuild = storeBuild;
        const qint64 now = m_clock->nowMs();
        store().write(ReviewPromptKeys::videoPlayCount, state.value("plays", 0).toInt());
        // This count is stored as text while its neighbours are numbers, so the service has to
        // read both forms.
        store().write(ReviewPromptKeys::appOpenCount, QString::number(state.value("opens", 0).toInt()));
        store().write(ReviewPromptKeys::shownCount, state.value("shown", 0).toInt());
        // Times and the rated flag are written only when the row names them. Writing a zero
        // instead would hide the case of a missing key.
        if (state.contains("installedHoursAgo"))
            store().write(ReviewPromptKeys::installAt, now - state.value("installedHoursAgo").toLongLong() * hour);
        if (state.contains("shownHoursAgo"))
            store().write(ReviewPromptKeys::lastShownAt, now - state.value("shownHoursAgo").toLongLong() * hour);
        if (state.contains("rated"))
            store().write(ReviewPromptKeys::rated, state.value("rated"));
        store().write(ReviewPromptKeys::remote, settings);

        // Loads the settings through the store, as the service does in use, so their parsing is
        // part of what the row checks.
        const ReviewPromptConfig config = m_service->loadConfig();
        QCOMPARE(m_service->decide(config), decision);
        QCOMPARE(m_service->lastDecision(), decision);
    }

    // Sources are tried in the order remote, bucket, config. Each row gives them different trigger
    // counts, so the number that comes out tells which source was used; 5 means that none was.
    void settingsSources_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<int>("triggerCount");
        const QVariantMap remote{{"trigger_count", 11}};
        const QVariantMap bucket{{"trigger_count", 22}};
        QTest::newRow("remote first") << QVariantMap{{"review_prompt_remote", remote}, {"review_prompt_bucket", bucket}}
                                      << 11;
        QTest::newRow("an empty remote map gives way")
            << QVariantMap{{"review_prompt_remote", QVariantMap{}}, {"review_prompt_bucket", bucket}} << 22;
        // The config is stored as JSON text and must be decoded first. An inner "config" object is
        // searched before the outer one, so 33 wins over 44.
        QTest::newRow("config text, inner config first")
            << QVariantMap{{"config", R"({"config": {"review": {"trigger_count": 33}}, "reviewPrompt": {"trigger_count": 44}})"}}
            << 33;
        // A null entry does not end the search, and the next key name is tried.
        QTest::newRow("config map, first non-null key")
            << QVariantMap{{"config", QVariantMap{{"reviewPrompt", QVariant::fromValue(nullptr)},
                                                  {"review_prompt", QVariantMap{{"trigger_count", 55}}}}}}
            << 55;
        QTest::newRow("config whose entry is no map") << QVariantMap{{"config", R"({"reviewPrompt": "on"})"}} << 5;
        // Text that cannot be decoded leads to the default settings, not to an error.
        QTest::newRow("undecodable config") << QVariantMap{{"config", "{not json"}} << 5;
        QTest::newRow("nothing stored") << QVariantMap{} << 5;
    }
    void settingsSources()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(int, triggerCount);
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            store().write(it.key(), it.value());
        QCOMPARE(m_service->loadConfig().trigger_count, triggerCount);
    }

    // Starting the service records the install time once and counts one open per service object.
    // The counts live in the store, so they carry over to the next object.
    void countingAtStartAndPlay()
    {
        runTask(m_service->init());
        const qint64 installAt = store().read(ReviewPromptKeys::installAt).toLongLong();
        QCOMPARE(installAt, m_clock->nowMs());
        // Moving the clock makes a rewritten install time visible: it would be one hour later than
        // the first.
        m_clock->advance(hour);
        runTask(m_service->init());
        QVERIFY(m_service->appOpenCounted());
        QCOMPARE(store().read(ReviewPromptKeys::appOpenCount).toLongLong(), 1);
        QCOMPARE(store().read(ReviewPromptKeys::installAt).toLongLong(), installAt);
        runTask(m_service->recordVideoPlay());
        runTask(m_service->recordVideoPlay());
        QCOMPARE(store().read(ReviewPromptKeys::videoPlayCount).toLongLong(), 2);
        // A new run counts one more open.
        runTask(makeService()->init());
        QCOMPARE(store().read(ReviewPromptKeys::appOpenCount).toLongLong(), 2);
    }

    // On this build nothing is ever shown.
    void macosNeverShows()
    {
        // With a presenter in place and plays, age and settings all sufficient, the missing store
        // link is the one thing left to stop the prompt.
        putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
        store().write(ReviewPromptKeys::remote, QVariantMap{{"enabled", true}, {"platforms", "all"},
                                                            {"store_url", "https://s.orvanta.test/a"}});
        store().write(ReviewPromptKeys::installAt, m_clock->nowMs() - 48 * hour);
        store().write(ReviewPromptKeys::videoPlayCount, 50);
        QVERIFY(!runTask(m_service->maybeShow()));
        QCOMPARE(m_service->lastDecision(), ReviewPromptDecision::noStoreUrl);
    }

    // The rows show what an answer leaves behind. Rated needs both a positive answer and a link
    // that opened; negative and feedback count as declined, while dismissing does neither.
    void answers_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("linkOpens");
        QTest::addColumn<bool>("rated");
        QTest::addColumn<int>("declined");
        QTest::newRow("positive, store opened") << QVariant("positive") << true << true << 0;
        // When the store does not open, the user is not marked as rated, but is not counted as
        // having declined either.
        QTest::newRow("positive, store failed") << QVariant("positive") << false << false << 0;
        QTest::newRow("negative") << QVariant("negative") << true << false << 1;
        QTest::newRow("feedback") << QVariant("feedback") << true << false << 1;
        // An invalid QVariant stands for a dialog closed without an answer.
        QTest::newRow("dismissed") << QVariant() << true << false << 0;
    }
    void answers()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, linkOpens);
        QFETCH(bool, rated);
        QFETCH(int, declined);
        readyToShow();
        m_linkOpens = linkOpens;
        auto presenter = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
        presenter->answer = answer;

        // The result says whether the prompt was shown, not what was answered, so it is true in
        // every row.
        QVERIFY(runTask(m_service->maybeShow()));
        QCOMPARE(presenter->shown.size(), 1);
        QCOMPARE(presenter->shown.first().dialog, ReviewPromptDialog::dialogName);
        QCOMPARE(presenter->shown.first().properties.value("positiveLabel").toString(),
                 QStringLiteral("ثبت امتیاز ۵ ستاره"));
        QCOMPARE(store().read(ReviewPromptKeys::shownCount).toLongLong(), 1);
        QCOMPARE(store().read(ReviewPromptKeys::lastShownAt).toLongLong(), m_clock->nowMs());
        QCOMPARE(store().read(ReviewPromptKeys::rated).toBool(), rated);
        // The time of opening the store is written together with the rated flag, so a failed
        // opening leaves no such key.
        QCOMPARE(store().contains(ReviewPromptKeys::storeOpenedAt), rated);
        QCOMPARE(store().read(ReviewPromptKeys::declinedCount).toInt(), declined);
        // A positive answer leads to one attempt, whether or not the link opens.
        QCOMPARE(m_openedLinks.size(), answer == QVariant("positive") ? 1 : 0);
        if (!m_openedLinks.isEmpty())
            QCOMPARE(m_openedLinks.first(), AppSettings::androidStoreListingUrl);
        // The feedback answer leads to the support page; the others stay on the home route.
        QCOMPARE(Router::instance().currentRoute(),
                 answer == QVariant("feedback") ? QStringLiteral("/SupportPage") : AppRoutes::home);
        QVERIFY(!m_service->isShowing());
        // One prompt in the app's life with the default settings.
        QVERIFY(!runTask(m_service->maybeShow()));
        // After a positive answer both rules would stop a second prompt, and the rated flag is
        // reported before the maximum.
        QCOMPARE(m_service->lastDecision(),
                 rated ? ReviewPromptDecision::alreadyRated : ReviewPromptDecision::maxPromptsReached);
    }

    // Where the prompt must not appear it answers false and writes nothing.
    void refusesWithoutWriting_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("player route") << "route /video/abc";
        QTest::newRow("sign-in route") << "route /login_screen";
        QTest::newRow("player page pushed directly") << "push PlayerPage";
        QTest::newRow("suppressed") << "suppressed";
        QTest::newRow("another dialog open") << "dialog";
        QTest::newRow("no dialog presenter") << "no presenter";
        QTest::newRow("asking screen gone") << "context gone";
    }
    // Each situation starts from a state in which the prompt would be shown, so the one obstacle
    // added here is the reason for the refusal.
    void refusesWithoutWriting()
    {
        QFETCH(QString, situation);
        readyToShow();
        auto presenter = std::make_shared<FakeDialogPresenter>();
        if (situation != QLatin1String("no presenter"))
            putSeam<DialogPresenter>(presenter);
        else
            locator().remove<DialogPresenter>();
        // Has three states: no value means that no screen asked, a live pointer means that the
        // screen still exists, and a null pointer means that it is gone. The last one must stop
        // the prompt.
        std::optional<QPointer<QObject>> context;
        // "route " is six characters long, so mid(6) leaves the path, for example "/video/abc".
        if (situation.startsWith(QLatin1String("route ")))
            QVERIFY(Router::instance().toNamed(situation.mid(6)));
        else if (situation == QLatin1String("push PlayerPage"))
            Router::instance().push(QStringLiteral("PlayerPage"), QStringLiteral("PlayerPage"));
        else if (situation == QLatin1String("suppressed"))
            m_service->beginSuppression();
        else if (situation == QLatin1String("dialog"))
            presenter->otherDialogOpen = true;
        else if (situation == QLatin1String("context gone")) {
            // The object is destroyed at the end of this block, which sets the QPointer kept in
            // context to null.
            auto screen = std::make_unique<QObject>();
            context = QPointer<QObject>(screen.get());
        }
        // Taken after the preparation, so that keys written by the setup do not count as a change.
        const QStringList keysBefore = store().keys();

        QVERIFY(!runTask(m_service->maybeShow(context)));
        QVERIFY(presenter->shown.isEmpty());
        QCOMPARE(store().keys(), keysBefore);
    }

    // A hold that begins while the prompt shows closes it: dismissed.
    void suppressionClosesAShowingPrompt()
    {
        readyToShow();
        auto presenter = std::make_shared<FakeDialogPresenter>();
        // Keeps the dialog open without an answer, so the test can act while the prompt is
        // showing.
        presenter->holdAnswers = true;
        putSeam<DialogPresenter>(presenter);
        // Starts the task without waiting for its result, because it cannot finish while the
        // answer is held back.
        const SharedTask<bool> showing = SharedTask<bool>::start(m_service->maybeShow());
        // The showing flag is set before the dialog appears. That early mark is what turns away
        // the second call below.
        QVERIFY(m_service->isShowing());
        // One at a time, also while the first one's counts go to disk.
        QVERIFY(!runTask(m_service->maybeShow()));
        // Runs the event loop until the dialog has been presented or the wait times out, since the
        // store is written first.
        QTRY_COMPARE(presenter->shown.size(), 1);
        m_service->beginSuppression();
        QCOMPARE(presenter->closeRequests, 1);
        // The closing takes effect within beginSuppression: the task is finished without another
        // turn of the event loop.
        QVERIFY(showing.isDone());
        // The prompt did appear, so the result is still true although the hold closed it.
        QVERIFY(runTask(showing.wait()));
        QVERIFY(!m_service->isShowing());
        QVERIFY(!store().contains(ReviewPromptKeys::declinedCount));
        QCOMPARE(presenter->shown.size(), 1);
    }

    // Holds are counted, so nested ones must all end before the prompt may appear again. An extra
    // end is ignored: at -1, the next begin would only bring the depth to 0 and its hold would
    // have no effect.
    void suppressionDepthNeverBelowZero()
    {
        m_service->beginSuppression();
        m_service->beginSuppression();
        QCOMPARE(m_service->suppressionDepth(), 2);
        m_service->endSuppression();
        m_service->endSuppression();
        m_service->endSuppression();
        QCOMPARE(m_service->suppressionDepth(), 0);
        m_service->beginSuppression();
        QCOMPARE(m_service->suppressionDepth(), 1);
    }
};

// No GUI application is needed, because dialogs go to the fake presenter.
QTEST_GUILESS_MAIN(TestReviewPrompt)
#include "tst_review_prompt.moc"
