/*
 * Tests the account page's rules, stored values and controllers against in-memory storage, a fake
 * clock and recording services. The store, router, locator and controller registry are global to
 * the process, so init() resets them and puts in a signed-in session, a dialog presenter and a
 * counting subscription answer before each test. A test adds the further seams it needs before it
 * lets the controller act. The sign-out fakes write to one shared `calls` list, which makes the
 * order across services comparable. Tasks are either run to their end with runTask(), or started
 * and then moved on by advancing the clock.
 */
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/seams_home.h"
#include "app/core/services/seams_notifications.h"
#include "app/core/services/seams_profile.h"
#include "app/features/feature_profile/account/account_page_rules.h"
#include "app/features/feature_profile/account/feature_profile_controller.h"
#include "app/features/feature_profile/account/profile_screen_controller.h"
#include "app/features/feature_profile/account/subscription_summary.h"
#include "app/features/feature_profile/data/profile_repository.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "platform/package_info.h"
#include "tests/features/feature_profile/fake_profiles_service.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_dialog_presenter.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <stdexcept>

using AccountPageRules::LayoutClass;

namespace {
class AccountSession : public SessionPresence
{
public:
    // Read anew at each hasSession() call, so a test can sign the user out after the seam has been
    // put in place.
    bool present = true;
    bool hasSession() const override { return present; }
};

// The home's bar as the account page sees it: the tab, and every call in
// `calls` beside the sign-out's other steps.
class RecordingTabs : public HomeTabSelection
{
public:
    explicit RecordingTabs(QStringList *calls) : m_calls(calls) {}
    // Starts on the profile tab, as if the account page were the one open, so leaving it is a real
    // change.
    int tab = ProfileScreenController::profileTab;
    void selectTab(int next) override
    {
        *m_calls << QStringLiteral("tab %1").arg(next);
        tab = next;
    }
    int selectedTab() const override { return tab; }

private:
    // Not owned. It points at the test object's `calls`, which init() clears but never replaces,
    // so the pointer stays valid for the life of the fake.
    QStringList *m_calls;
};

// Each step records its name before it may fail, so `calls` shows that a step was tried even when
// it threw.
class RecordingPush : public PushSignOut
{
public:
    explicit RecordingPush(QStringList *calls) : m_calls(calls) {}
    bool failUnregister = false;
    bool failMqtt = false;
    QCoro::Task<> unregisterPushToken() override
    {
        *m_calls << QStringLiteral("push token");
        // Thrown inside a coroutine, so the error reaches the caller when it awaits the task, not
        // at the call itself.
        if (failUnregister)
            throw std::runtime_error("token service down");
        co_return;
    }
    // The one step that is not a task: it is over when the call returns and has no failure switch.
    void stopPeriodicRefresh() override { *m_calls << QStringLiteral("refresh stop"); }
    QCoro::Task<> stopMqtt() override
    {
        *m_calls << QStringLiteral("mqtt stop");
        if (failMqtt)
            throw std::runtime_error("broker gone");
        co_return;
    }

private:
    QStringList *m_calls;
};

// `needed` is read at each check and `resumes` counts the restarts, so one object can serve
// several checks in a row.
class ScriptedSetup : public ProfileSetupResume
{
public:
    bool needed = false;
    int resumes = 0;
    QCoro::Task<bool> needsSetup() override { co_return needed; }
    QCoro::Task<> resume() override
    {
        ++resumes;
        co_return;
    }
};

class ScriptedProfileRepository : public ProfileRepository
{
public:
    // Must be set before getProfile() runs, since calling an empty std::function throws. It is
    // called inside the coroutine, so an exception from it surfaces where the task is awaited,
    // like a failed request.
    std::function<DataState<ProfileModel>()> answer;
    QCoro::Task<DataState<ProfileModel>> getProfile(std::optional<QString>) override { co_return answer(); }
};

// With no snack on show both parts are empty and the result is ": ", which is what the data rows
// expect when nothing should be reported.
QString shownSnack()
{
    const QVariantMap snack = locator().get<OverlayHost>().snackProperties();
    return snack.value(QStringLiteral("title")).toString() + QStringLiteral(": ")
           + snack.value(QStringLiteral("message")).toString();
}

// Goes through the local store's own write and waits for it, so the value is in place when the
// next line of a test runs.
void storeAccountValue(const QString &key, const QVariant &value) { runTask(localStoreWrite(key, value)); }
} // namespace

// Lets the test data tables carry the enum as a column type. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(LayoutClass)

// The account page: its layout and entries, the subscription summary, the
// stored expiry, the account controller's loads, the first-frame check and
// the sign-out.
class TestAccountPage : public QObject
{
    Q_OBJECT

    std::optional<FakeClock> clock;
    // The locator shares this object, so changing it here changes what the code under test sees.
    std::shared_ptr<AccountSession> session;
    std::shared_ptr<ScriptedProfileRepository> repository;
    std::shared_ptr<FakeDialogPresenter> dialogs;
    // Counts the subscription requests since init(), through the answer installed there.
    int syncs = 0;
    QStringList calls;

    // The mode is an environment entry holding text. init() sets it back to v2 before each test,
    // so a test may change it freely.
    void useV2(bool v2) { DotEnv::instance().set(QStringLiteral("USE_V2_API"), v2 ? "true" : "false"); }

private Q_SLOTS:
    void initTestCase()
    {
        KeyValueStore::instance().initInMemory();
        // Done once for the whole run; the router is reset around each test, but the routes are
        // not registered again.
        registerAppRoutes(Router::instance());
    }
    void init()
    {
        // Comes before the seams below, which are put on top of the core services.
        installCoreServices();
        ControllerRegistry::instance().clear();
        KeyValueStore::instance().clear();
        Router::instance().resetForTest();
        // Noon, not midnight, so that the remaining time in the summary rows includes half days.
        // Day counts and expiry are measured from this moment.
        clock.emplace(QDateTime(QDate(2025, 3, 21), QTime(12, 0)));
        useV2(true);
        session = putSeam<SessionPresence>(std::make_shared<AccountSession>());
        dialogs = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
        syncs = 0;
        calls.clear();
        setSubscriptionAnswer([this]() -> QCoro::Task<QVariant> {
            ++syncs;
            co_return QVariant();
        });
        repository = std::make_shared<ScriptedProfileRepository>();
        // A successful answer with an empty list of records. Tests that care about the profile
        // replace it.
        repository->answer = [] { return DataState<ProfileModel>(DataSuccess<ProfileModel>{ProfileModel{{}, {}, QList<ProfileModelData>{}}}); };
    }
    void cleanup()
    {
        // Controllers are released while the fake clock is still there, and the clock goes last,
        // so that none of them outlives the clock it may be waiting on.
        ControllerRegistry::instance().clear();
        Router::instance().resetForTest();
        clock.reset();
    }

    void layoutClassOfTheGivenWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<LayoutClass>("layout");
        // The rows sit on both sides of each limit: 600 is still mobile, and 1024 is already
        // desktop.
        QTest::newRow("600") << 600.0 << LayoutClass::mobile;
        QTest::newRow("601") << 601.0 << LayoutClass::tablet;
        QTest::newRow("1023") << 1023.0 << LayoutClass::tablet;
        QTest::newRow("1024") << 1024.0 << LayoutClass::desktop;
    }
    void layoutClassOfTheGivenWidth()
    {
        QFETCH(double, width);
        QFETCH(LayoutClass, layout);
        QCOMPARE(AccountPageRules::layoutClassFor(width), layout);
    }

    void entriesBySignInAndMode_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("sections");
        // The end of the list is the same in all rows; mode and sign-in change only what comes
        // before it.
        const QStringList tail{"mature", "watchParty", "history", "favorites", "bookmarks"};
        // The cards are not a regrouping of the whole list. "changeProfile", "notifications" and
        // "mature" are in no section, and in v2 mode "criticism" and "addDevice" are in the list
        // but not among the cards.
        QTest::newRow("v2 signed in")
            << true << true
            << QStringList{"changeProfile", "purchase", "notifications", "support", "criticism", "addDevice"} + tail
            << QStringList{"finance:purchase", "help:support", "activity:watchParty,history,favorites,bookmarks"};
        QTest::newRow("legacy signed in")
            << false << true << QStringList{"purchase", "notifications", "support", "criticism", "addDevice"} + tail
            << QStringList{"finance:purchase", "help:support,criticism,addDevice",
                           "activity:watchParty,history,favorites,bookmarks"};
        // Without a session "addDevice" disappears from both the list and the help section, while
        // the rest of the legacy entries stay.
        QTest::newRow("legacy signed out")
            << false << false << QStringList{"purchase", "notifications", "support", "criticism"} + tail
            << QStringList{"finance:purchase", "help:support,criticism", "activity:watchParty,history,favorites,bookmarks"};
    }
    void entriesBySignInAndMode()
    {
        QFETCH(bool, v2);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, list);
        QFETCH(QStringList, sections);
        QStringList keys;
        for (const auto &entry : AccountPageRules::listEntries(v2, signedIn))
            keys << entry.key;
        QCOMPARE(keys, list);
        QStringList shown;
        for (const auto &section : AccountPageRules::cardSections(v2, signedIn)) {
            QStringList cards;
            for (const auto &card : section.cards)
                cards << card.key;
            // Each section becomes "key:card,card", so one comparison checks the sections, their
            // cards and both orders.
            shown << section.key + QLatin1Char(':') + cards.join(QLatin1Char(','));
        }
        QCOMPARE(shown, sections);
    }

    void normalizesTheStoredExpiry_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("after");
        // Built in local time, and the expected text has no zone either, so the row holds in
        // whatever time zone the test runs.
        const qint64 epochMs = QDateTime(QDate(2025, 6, 1), QTime(8, 30)).toMSecsSinceEpoch();
        QTest::newRow("epoch") << QVariant(epochMs) << QVariant(QStringLiteral("2025-06-01T08:30:00.000"));
        // Besides the blank, the missing seconds and milliseconds are filled in.
        QTest::newRow("blank for T") << QVariant(QStringLiteral("2025-06-01 08:30"))
                                     << QVariant(QStringLiteral("2025-06-01T08:30:00.000"));
        QTest::newRow("ISO kept") << QVariant(QStringLiteral("2025-06-01T08:30:00.000"))
                                  << QVariant(QStringLiteral("2025-06-01T08:30:00.000"));
        // The invalid QVariant stands for a key that is gone: a value that cannot be read as a
        // date is removed, not kept.
        QTest::newRow("unparsable removed") << QVariant(QStringLiteral("soon")) << QVariant();
    }
    void normalizesTheStoredExpiry()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, after);
        storeAccountValue(StoredKeys::premiumUntil, stored);
        // Taken after the test's own write, so that only writes by normalizePremiumExpiry() can
        // change it.
        const int rewrites = KeyValueStore::instance().rewriteCount();
        runTask(normalizePremiumExpiry());
        QCOMPARE(localStoreRead(StoredKeys::premiumUntil), after);
        // A value already in the normal form must not be written again. The other rows do need a
        // write, so the count is not checked for them.
        if (stored == after)
            QCOMPARE(KeyValueStore::instance().rewriteCount(), rewrites);
    }

    // What the block shows for the stored entitlements, at noon of 21 March 2025.
    void subscriptionSummary_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        // Picks the calendar of the end date. The toggle text names the other one: a Persian date
        // comes with an offer to show it as Gregorian, and the reverse.
        QTest::addColumn<bool>("gregorian");
        // In order: status, "expired" or "-", end date, calendar toggle, download limit, downloads
        // left, days left, AI tokens and watch party minutes.
        QTest::addColumn<QStringList>("shown");
        // The flag alone makes the subscription active. Without an expiry there is no date, no day
        // count and no calendar button.
        QTest::newRow("premium by flag, no expiry")
            << QVariantMap{{"is_premium", true}} << false
            << QStringList{"اشتراک فعال", "-", "-", "no button", "-", "0", "-", "شامل پلن نیست", "شامل پلن نیست"};
        // The stored status "free" wins over an expiry in the future. From noon on 21 March to
        // midnight on 1 April is 10.5 days, shown as 10 whole days.
        QTest::newRow("free with a future expiry")
            << QVariantMap{{"user_status", "free"}, {"time_out_premium", "2025-04-01T00:00:00.000"}} << false
            << QStringList{"اشتراک رایگان", "-", "۱۲ فروردین ۱۴۰۴", "نمایش به میلادی", "-", "0", "10", "شامل پلن نیست",
                           "شامل پلن نیست"};
        // Days left stop at 0 and do not go negative once the date has passed.
        QTest::newRow("expired")
            << QVariantMap{{"time_out_premium", "2025-03-01T00:00:00.000"}} << false
            << QStringList{"اشتراک رایگان", "expired", "۱۱ اسفند ۱۴۰۳", "نمایش به میلادی", "-", "0", "0",
                           "شامل پلن نیست", "شامل پلن نیست"};
        // 36 hours are one whole day. Downloads left are 5 - 7 = -2 and are not cut off at 0. A
        // minutes limit of -1 reads as unlimited, whatever remainder is stored.
        QTest::newRow("36 h, quotas, Gregorian")
            << QVariantMap{{"time_out_premium", "2025-03-23T00:00:00.000"}, {"download_max", "5"}, {"downloaded_item", "7"},
                           {"ai_tokens_remaining", "120"}, {"ai_tokens_limit", "500"},
                           {"watch_party_minutes_limit", "-1"}, {"watch_party_minutes_remaining", "3"}}
            << true
            << QStringList{"اشتراک فعال", "-", "23/MAR/2025", "نمایش به شمسی", "5", "-2", "1",
                           "120 از 500 توکن باقی‌مانده", "نامحدود"};
        // Less than a day left shows 0 days, yet the subscription is still active. An AI limit of
        // 0 reads as not in the plan, while a limit of 90 minutes without a stored remainder reads
        // as 0 of 90.
        QTest::newRow("23 h, remaining absent")
            << QVariantMap{{"time_out_premium", "2025-03-22T11:00:00.000"}, {"ai_tokens_limit", "0"},
                           {"watch_party_minutes_limit", "90"}}
            << true
            << QStringList{"اشتراک فعال", "-", "22/MAR/2025", "نمایش به شمسی", "-", "0", "0", "شامل پلن نیست",
                           "0 از 90 باقی‌مانده"};
        // A single-digit day has no leading zero, and the month is an English abbreviation in
        // capitals.
        QTest::newRow("fifth of January")
            << QVariantMap{{"time_out_premium", "2025-01-05T10:00:00.000"}} << true
            << QStringList{"اشتراک رایگان", "expired", "5/JAN/2025", "نمایش به شمسی", "-", "0", "0", "شامل پلن نیست",
                           "شامل پلن نیست"};
    }
    void subscriptionSummary()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, gregorian);
        QFETCH(QStringList, shown);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            storeAccountValue(it.key(), it.value());
        // The current time is passed in, so the result depends only on the store, the calendar
        // choice and the fake clock.
        const SubscriptionSummary s = SubscriptionSummary::fromStore(gregorian, clock->now());
        // Without an expiry the toggle is not shown, so "no button" replaces whatever text the
        // summary holds for it.
        const QStringList actual{s.statusText, s.expired ? "expired" : "-", s.endDateText,
                                 s.hasExpiry ? s.calendarToggleText : "no button", s.downloadMaxText,
                                 s.downloadsLeftText, s.remainingDaysText, s.aiTokensText, s.watchPartyText};
        QCOMPARE(actual, shown);
    }

    void versionLabelNamesApkWithoutAStore()
    {
        // Starts from the current values and changes only the version and the store name.
        PackageInfo info = PackageInfo::current();
        info.version = QStringLiteral("3.4.1");
        info.installerStore.clear();
        PackageInfo::overrideForTest(info);
        QCOMPARE(ProfileScreenController::_appVersionLabel(), QStringLiteral("3.4.1(apk)"));
        info.installerStore = QStringLiteral("store");
        PackageInfo::overrideForTest(info);
        QCOMPARE(ProfileScreenController::_appVersionLabel(), QStringLiteral("3.4.1(store)"));
        // The override is global to the process and would otherwise reach later tests.
        PackageInfo::resetForTest();
    }

    // Every outcome ends the loading; only a record is kept.
    void loadProfileOutcomes_data()
    {
        // 0 is a list with one record, 1 an exception, 2 a success without a record list and 3 a
        // returned DataFailed.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("kept");
        QTest::newRow("record") << 0 << ": " << true;
        QTest::newRow("thrown") << 1 << "خطا: خطا در اتصال به سرور" << false;
        QTest::newRow("absent record") << 2 << "خطا: اطلاعات کاربر یافت نشد" << false;
        // A returned failure is silent, unlike a thrown one, which reports a connection error.
        QTest::newRow("failure result") << 3 << ": " << false;
    }
    void loadProfileOutcomes()
    {
        QFETCH(int, outcome);
        QFETCH(QString, snack);
        QFETCH(bool, kept);
        // The return type is spelled out because the branches return different types that have to
        // convert to DataState.
        repository->answer = [outcome]() -> DataState<ProfileModel> {
            if (outcome == 1)
                throw std::runtime_error("socket closed");
            if (outcome == 2)
                return DataSuccess<ProfileModel>{ProfileModel{}};
            if (outcome == 3)
                return DataFailed(QStringLiteral("refused"));
            return DataSuccess<ProfileModel>{ProfileModel{{}, {}, QList<ProfileModelData>{ProfileModelData{}}}};
        };
        FeatureProfileController controller(std::make_shared<ProfileUsecase>(repository));
        QSignalSpy profile(&controller, &FeatureProfileController::profileChanged);
        runTask(controller._loadProfile());
        QVERIFY(!controller.loading());
        QCOMPARE(controller.profile().has_value(), kept);
        QCOMPARE(shownSnack(), snack);
        // The subscription is asked for once per load, however the profile request ends.
        QCOMPARE(syncs, 1);
        // Observers hear of a load at least twice even when nothing is kept; the exact number is
        // left open.
        QVERIFY(profile.size() >= 2);
    }

    // A controller released while its load waits for the subscription: the
    // load ends there and asks nothing more.
    void loadOutlivedByItsController()
    {
        setSubscriptionAnswer([this]() -> QCoro::Task<QVariant> {
            // Counted before the wait, so `syncs` is already 1 when onReady() comes back.
            ++syncs;
            co_await Clock::instance().delay(1000);
            co_return QVariant();
        });
        int asked = 0;
        repository->answer = [&asked] {
            ++asked;
            return DataState<ProfileModel>(DataFailed(QStringLiteral("refused")));
        };
        // A raw pointer, because the test deletes the controller in the middle of its load.
        auto *controller = new FeatureProfileController(std::make_shared<ProfileUsecase>(repository));
        controller->onReady();
        QCOMPARE(syncs, 1);
        delete controller;
        // The suspended load wakes up here, after its controller is gone. It has to notice this
        // before it touches a member or calls the repository.
        clock->advance(1000);
        QCOMPARE(asked, 0);
    }

    void subscriptionRefreshSaysHowItWent()
    {
        FeatureProfileController controller(std::make_shared<ProfileUsecase>(repository));
        runTask(controller.refreshSubscriptionStatus());
        QCOMPARE(shownSnack(), QStringLiteral("اشتراک: وضعیت اشتراک به‌روزرسانی شد"));
        QVERIFY(!controller.loading());
        // One refresh makes two subscription requests, where _loadProfile() alone makes one.
        QCOMPARE(syncs, 2);
    }

    // The page rebuilds when the controller notifies every listener, not on
    // its own "profile" updates.
    void rebuildsOnEveryListenerOnly()
    {
        auto *profile = new FeatureProfileController(std::make_shared<ProfileUsecase>(repository));
        // Registered before the page is built, so that the page can find this controller when it
        // starts.
        ControllerRegistry::instance().put(profile, true);
        ProfileScreenController page;
        // The startup has to finish first; the spy is attached after it, so that rebuilds during
        // startup are not counted.
        runTask(page._startupFuture());
        QVERIFY(page.ready());
        QSignalSpy rebuilt(&page, &ProfileScreenController::rebuilt);
        // Emitted by hand to imitate a narrow update of the profile alone, which must not rebuild
        // the page.
        Q_EMIT profile->profileChanged();
        QCOMPARE(rebuilt.size(), 0);
        locator().get<AccountPageRefresh>().refresh();
        QCOMPARE(rebuilt.size(), 1);
    }

    void activeProfileNameInV2Only()
    {
        auto profiles = std::make_shared<FakeProfilesService>();
        // Two profiles, with the stored id naming the second, so taking simply the first one would
        // fail.
        profiles->profileAnswers = {{0, QList<V2Profile>{makeProfile("pf_1", "نیلا"), makeProfile("pf_2", "بردیا")}}};
        locator().put<V2ProfilesService>(profiles);
        storeAccountValue(StoredKeys::v2ProfileId, QStringLiteral("pf_2"));
        ProfileScreenController page;
        // Started but not yet waited for, because the fake service waits on the clock even for a
        // delay of 0. advance(0) then lets a wait that is already due finish before runTask()
        // takes over the task.
        auto load = page._loadActiveProfileName();
        clock->advance(0);
        runTask(std::move(load));
        QCOMPARE(page.activeProfileName(), QStringLiteral("بردیا"));

        useV2(false);
        ProfileScreenController legacy;
        runTask(legacy._loadActiveProfileName());
        // Still the one call of the v2 page: in legacy mode the service is not asked at all, and
        // the name stays empty.
        QCOMPARE(profiles->profileCalls, 1);
        QVERIFY(legacy.activeProfileName().isEmpty());
    }

    void firstFrameResumesAnUnfinishedSetup()
    {
        auto setup = putSeam<ProfileSetupResume>(std::make_shared<ScriptedSetup>());
        setup->needed = true;
        ProfileScreenController page;
        runTask(page._firstFrameCheck());
        QCOMPARE(setup->resumes, 1);
        // An unfinished setup takes the place of the subscription sync; the check does not do
        // both.
        QCOMPARE(syncs, 0);
        setup->needed = false;
        // The same page can be checked again. With the setup complete, nothing is resumed and the
        // sync takes place.
        runTask(page._firstFrameCheck());
        QCOMPARE(setup->resumes, 1);
        QCOMPARE(syncs, 1);
    }

    void firstFrameSignedOutLeavesTheTab()
    {
        session->present = false;
        auto tabs = putSeam<HomeTabSelection>(std::make_shared<RecordingTabs>(&calls));
        // Puts home on the stack first, the page from which the signed-out user is sent to the
        // login screen.
        Router::instance().offAll(AppRoutes::home);
        ProfileScreenController page;
        runTask(page._firstFrameCheck());
        // The home bar is moved to tab 0 as well, so the account tab is not left selected behind
        // the login screen.
        QCOMPARE(calls, QStringList{"tab 0"});
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::loginScreen);
        QCOMPARE(syncs, 0);
    }

    // Every step runs in order, whichever fails, and the app lands on the
    // splash with the store empty; the tab switch comes first, unawaited.
    void signOut_data()
    {
        QTest::addColumn<bool>("failPush");
        QTest::addColumn<bool>("failMqtt");
        QTest::addColumn<bool>("lockedKeychain");
        QTest::newRow("all well") << false << false << false;
        QTest::newRow("MQTT stop throws") << false << true << false;
        // Two failures in one run: the first push step throws, and the keychain refuses to delete.
        // The store must still end up empty.
        QTest::newRow("token detach throws, keychain locked") << true << false << true;
    }
    void signOut()
    {
        QFETCH(bool, failPush);
        QFETCH(bool, failMqtt);
        QFETCH(bool, lockedKeychain);
        // Installed a second time to get hold of the fake keychain. The dialog presenter from
        // init() is then put in again, along with the seams this test needs.
        std::shared_ptr<FakeKeychain> keychain = installCoreServices();
        keychain->refuseDeletes = lockedKeychain;
        putSeam<DialogPresenter>(dialogs);
        putSeam<HomeTabSelection>(std::make_shared<RecordingTabs>(&calls));
        auto push = putSeam<PushSignOut>(std::make_shared<RecordingPush>(&calls));
        push->failUnregister = failPush;
        push->failMqtt = failMqtt;
        // Serves two checks: the key must be gone afterwards, and its value must not appear in the
        // log.
        storeAccountValue(StoredKeys::userTag, QStringLiteral("u-42"));
        storeAccountValue(StoredKeys::premiumUntil, QStringLiteral("2025-06-01T08:30:00.000"));
        Router::instance().offAll(AppRoutes::home);
        // Makes the stack two routes deep, so that a depth of 1 at the end shows it was replaced
        // and not just added to.
        Router::instance().toNamed(AppRoutes::matureContentSettings);

        // Has to exist before the sign-out starts, or its messages would not be captured.
        LogCapture log;
        ProfileScreenController page;
        // Called directly, past the confirmation dialog, which has a test of its own below.
        runTask(page._signOut());
        // The same four entries in every row: a step that throws must not keep the following ones
        // from running.
        QCOMPARE(calls, (QStringList{"tab 0", "push token", "refresh stop", "mqtt stop"}));
        // On failure the message lists the keys that were left behind.
        QVERIFY2(KeyValueStore::instance().keys().isEmpty(), qPrintable(KeyValueStore::instance().keys().join(',')));
        QCOMPARE(Router::instance().depth(), 1);
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::splash);
        QVERIFY(log.matching(QStringLiteral("u-42")).isEmpty());
    }

    void cancelledSignOutChangesNothing()
    {
        // An invalid QVariant is the answer of a dialog closed without a confirmation.
        dialogs->answer = QVariant();
        putSeam<PushSignOut>(std::make_shared<RecordingPush>(&calls));
        storeAccountValue(StoredKeys::userTag, QStringLiteral("u-42"));
        Router::instance().offAll(AppRoutes::home);
        ProfileScreenController page;
        page.confirmSignOut();
        // confirmSignOut() is not awaited here, so the check is repeated until the dialog has
        // appeared.
        QTRY_COMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown.first().properties.value(QStringLiteral("title")).toString(), QStringLiteral("خروج"));
        // Gives a sign-out started by mistake a turn of the event loop to show itself. Without it,
        // the checks below could pass too early.
        QCoreApplication::processEvents();
        QVERIFY(calls.isEmpty());
        QCOMPARE(localStoreText(StoredKeys::userTag), QStringLiteral("u-42"));
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::home);
    }
};

// The run shares one process and one test object, so what a test changes lasts until init(),
// cleanup() or the test itself sets it back.
QTEST_MAIN(TestAccountPage)
#include "tst_account_page.moc"
