/*
 * Follows a profile choice from the grid to the page it ends on, with the choose and PIN
 * controllers working together over the real router and a sandbox server. Selecting an open
 * profile moves on directly, while a locked one puts the PIN page on top and leaves the choice
 * pending until the PIN is accepted or the page is left. A test therefore opens the choose page
 * first, selects a row, and attaches the PIN controller once that page is current. The start-up
 * tests skip the grid and open the PIN page alone. Much of this finishes asynchronously, so
 * results are often polled with QTRY macros.
 */
#include "app/core/api/v2_session.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "app/core/services/seams_home.h"
#include "app/features/feature_profile/presentation/profile_choose_page_controller.h"
#include "app/features/feature_profile/presentation/profile_pin_page_controller.h"
#include "app/features/feature_profile/presentation/profile_session_controller.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"

#include <QTest>

#include <memory>

namespace {
const QString kLocked = QStringLiteral("pf_1002");
// The PIN the sandbox accepts for the locked profile; the failure tests use it or a different one
// on purpose.
const QString kLockedPin = QStringLiteral("4826");
const QString kPinScreen = QStringLiteral("/ProfilePinPage");
const QString kOnboarding = QStringLiteral("/MatureContentOnboardingScreen");

// Counts the home reloads a profile choice starts.
class CountingHomeReload : public HomeContentReload
{
public:
    // Read by the test through the pointer that putSeam returns.
    int forProfile = 0;
    QCoro::Task<> reloadForProfile() override
    {
        ++forProfile;
        co_return;
    }
    // Left uncounted, so a reload caused by a mature-content change cannot pass for one caused by
    // the profile.
    QCoro::Task<> reloadAfterMatureChange() override { co_return; }
};

// The profile `id` as the grid shows it.
int rowOf(ProfileChoosePageController &page, const QString &id) { return page.session()->profiles()->indexOf(id); }
} // namespace

// Choosing a profile against the sandbox: the PIN page of a locked profile,
// the order of the steps after a choice, and the PIN page at start-up.
class TestItProfileChoice : public QObject
{
    Q_OBJECT

    SandboxApi api;
    std::unique_ptr<ProfileChoosePageController> choose;
    // Empty until attachPinPage() runs; type() dereferences it without a check.
    std::unique_ptr<ProfilePinPageController> pin;

    // Leaves the choose page as the only route and loads the list explicitly, since rowOf() can
    // find a profile only in a loaded list. The sandbox account starts with three profiles.
    void openChoosePage()
    {
        Router::instance().offAll(AppRoutes::profileChoose);
        choose = std::make_unique<ProfileChoosePageController>();
        choose->setPage(Router::instance().currentEntry());
        runTask(choose->session()->loadProfiles());
        QCOMPARE(choose->session()->profiles()->count(), 3);
    }
    // The PIN page's controller, made from the page now on top.
    void attachPinPage()
    {
        // A failed comparison returns from this helper only. The test is marked as failed but its
        // next lines still run, with pin unset.
        QCOMPARE(Router::instance().currentRoute(), kPinScreen);
        pin = std::make_unique<ProfilePinPageController>();
        pin->setPage(Router::instance().currentEntry());
    }
    // Sends the digits one at a time, as the keypad does, without returning to the event loop
    // between them. An answer from the server therefore cannot arrive halfway through.
    void type(const QString &digits)
    {
        for (const QChar digit : digits)
            pin->_onDigit(QString(digit));
    }
    // Empties the sandbox's request log, so that a later comparison covers only what follows.
    void clearLog() { api.sandbox().control(QStringLiteral("DELETE"), QStringLiteral("log")); }
    int requestsTo(const QString &path) const { return int(api.requests(path).size()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        registerAppRoutes(Router::instance());
    }
    void init()
    {
        api.start();
        api.useLegacyApi(false);
        // Signing in with nullopt leaves no profile chosen; the test that leaves the PIN page
        // depends on finding no stored id.
        api.signIn(std::nullopt);
        // Controllers registered during one test must not carry their profile list or active
        // profile into the next.
        ControllerRegistry::instance().clear();
        Router::instance().resetForTest();
    }
    void cleanup()
    {
        // The controllers go before the router entries they were attached to and before the
        // sandbox stops.
        pin.reset();
        choose.reset();
        Router::instance().resetForTest();
        ControllerRegistry::instance().clear();
        api.stop();
    }

    // A locked profile: PIN page, then the choice is stored, the list is
    // loaded again and the mature-content road decides (here: the question).
    void lockedProfileThroughItsPin()
    {
        openChoosePage();
        // select() returns while the choice is still pending. The id it is entering is set at
        // once, and that is what blocks a second tap.
        choose->select(rowOf(*choose, kLocked));
        QCOMPARE(choose->enteringProfileId(), kLocked);
        attachPinPage();
        // Opened from the grid, the page gives its result back to the pending choice instead of
        // entering the app itself.
        QVERIFY(!pin->continueToApp());
        QCOMPARE(pin->profileName(), QStringLiteral("بردیا"));
        // A second tap while entering is ignored.
        choose->select(rowOf(*choose, QStringLiteral("pf_1001")));
        QCOMPARE(choose->enteringProfileId(), kLocked);

        // Cleared after the list was loaded, so the expected requests begin with the PIN check.
        clearLog();
        type(kLockedPin);
        // The fourth digit starts the check by itself; there is no confirm step to call.
        QTRY_COMPARE(Router::instance().currentRoute(), kOnboarding);
        QTRY_VERIFY(choose->enteringProfileId().isEmpty());
        QCOMPARE(localStoreAsText(StoredKeys::v2ProfileId), kLocked);
        QCOMPARE(localStoreRead(StoredKeys::v2ProfileLocked), QVariant(true));
        QCOMPARE(choose->session()->active()->id, kLocked);
        // The list is compared in full and in order: the PIN check first, the profile data next,
        // the preferences last. A request added to this path needs an entry here.
        QCOMPARE(api.apiRequests(),
                 (QStringList{"POST /api/profiles/pf_1002/verify-pin", "GET /api/subscription",
                              "GET /api/profiles/avatars", "GET /api/profiles", "GET /api/users/me/mature-preferences"}));
        // The pulls after the choice carry the profile's PIN token.
        const QJsonObject pull = api.onlyRequest(QStringLiteral("/api/users/me/mature-preferences"));
        QVERIFY(!pull["headers"].toObject()["x-profile-pin-token"].toString().isEmpty());
    }

    void leavingThePinPageStoresNothing()
    {
        openChoosePage();
        choose->select(rowOf(*choose, kLocked));
        attachPinPage();
        pin->changeProfile();
        // The pending choice has to end as well, or further taps on the grid would be ignored.
        QTRY_VERIFY(choose->enteringProfileId().isEmpty());
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::profileChoose);
        QVERIFY(localStoreAsText(StoredKeys::v2ProfileId).isEmpty());
        QVERIFY(!choose->session()->active());
    }

    void openProfileGoesHomeWhenAnswered()
    {
        // With the question already answered, the road after the choice ends at home and not at
        // the onboarding page.
        runTask(localStoreWrite(MatureContentPreferencesService::onboardingKey, true));
        openChoosePage();
        choose->select(rowOf(*choose, QStringLiteral("pf_1003")));
        QTRY_COMPARE(Router::instance().currentRoute(), AppRoutes::home);
        QCOMPARE(localStoreAsText(StoredKeys::v2ProfileId), QStringLiteral("pf_1003"));
        QCOMPARE(localStoreText(StoredKeys::v2ProfileType), QStringLiteral("kids"));
    }

    // The home follows the chosen profile in v2 only.
    void homeReloadsForTheChosenProfile_data()
    {
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<int>("reloads");
        QTest::newRow("v2") << false << 1;
        QTest::newRow("legacy") << true << 0;
    }
    void homeReloadsForTheChosenProfile()
    {
        QFETCH(bool, legacy);
        QFETCH(int, reloads);
        auto home = putSeam<HomeContentReload>(std::make_shared<CountingHomeReload>());
        runTask(localStoreWrite(MatureContentPreferencesService::onboardingKey, true));
        openChoosePage();
        // Switched only after the list was loaded, so just the choice itself runs under the API
        // being tested.
        api.useLegacyApi(legacy);
        choose->select(rowOf(*choose, QStringLiteral("pf_1003")));
        QTRY_COMPARE(Router::instance().currentRoute(), AppRoutes::home);
        QCOMPARE(home->forProfile, reloads);
    }

    // The onboarding question is left unanswered here, yet legacy mode goes home without asking it
    // and without a single request.
    void legacyGoesStraightHome()
    {
        openChoosePage();
        api.useLegacyApi(true);
        clearLog();
        choose->select(rowOf(*choose, QStringLiteral("pf_1001")));
        QTRY_COMPARE(Router::instance().currentRoute(), AppRoutes::home);
        QCOMPARE(api.apiRequests(), QStringList());
    }

    // The page's keypad: the fourth digit checks, a fifth is ignored; a
    // wrong PIN and an answer without a token both fail the same way.
    void pinFailures_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("withoutToken");
        QTest::newRow("wrong PIN") << "1111" << false;
        QTest::newRow("accepted without a token") << kLockedPin << true;
    }
    void pinFailures()
    {
        QFETCH(QString, digits);
        QFETCH(bool, withoutToken);
        // Replaces the sandbox's own answer with a success that lacks the token. The PIN is right
        // in this row, so the missing token alone causes the failure.
        if (withoutToken)
            api.sandbox().setAnswer(QJsonObject{{"path", "/api/profiles/pf_1002/verify-pin"}, {"status", 200},
                                                {"json", QJsonObject{{"ok", true}}}});
        openChoosePage();
        choose->select(rowOf(*choose, kLocked));
        attachPinPage();
        // For 4826 this types 482, which must not send anything; the 6 typed afterwards triggers
        // the one request.
        type(digits.left(3));
        QCOMPARE(pin->filled(), 3);
        QCOMPARE(requestsTo("/api/profiles/pf_1002/verify-pin"), 0);
        type(digits.right(1));
        // The flag is already set when the digit handler returns, before an answer can arrive.
        QVERIFY(pin->verifying());
        QTRY_VERIFY(!pin->verifying());
        QCOMPARE(pin->error(), ProfilePinPageController::wrongPinText);
        // The digits are dropped after a failure, so the next try starts from an empty field.
        QCOMPARE(pin->filled(), 0);
        QCOMPARE(Router::instance().currentRoute(), kPinScreen);
        QVERIFY(!locator().get<V2Session>().hasValidProfilePin(kLocked));
        QCOMPARE(requestsTo("/api/profiles/pf_1002/verify-pin"), 1);
        // Persian digits type too; the error line stays until the next check.
        pin->_onDigit(QStringLiteral("۱"));
        QCOMPARE(pin->filled(), 1);
        QCOMPARE(pin->error(), ProfilePinPageController::wrongPinText);
        pin->_onBackspace();
        // One digit was typed but two are erased: a backspace on an empty field must leave the
        // count at 0.
        pin->_onBackspace();
        QCOMPARE(pin->filled(), 0);
        // A wrong PIN does not cancel the choice, which stays pending while the PIN page is open.
        QVERIFY(!choose->enteringProfileId().isEmpty());
    }

    void fifthDigitIsIgnored()
    {
        openChoosePage();
        choose->select(rowOf(*choose, kLocked));
        attachPinPage();
        // The delay holds the refusal back, so the count of 4 is read before a failed check
        // empties the field.
        api.sandbox().setAnswer(QJsonObject{{"path", "/api/profiles/pf_1002/verify-pin"}, {"delay_ms", 400},
                                            {"status", 403}, {"json", QJsonObject{{"error_code", "PIN_INVALID"}}}});
        type(QStringLiteral("12345"));
        QCOMPARE(pin->filled(), 4);
        QTRY_VERIFY(!pin->verifying());
        // One request shows that the fifth digit did not start a second check.
        QCOMPARE(requestsTo("/api/profiles/pf_1002/verify-pin"), 1);
    }

    // At start-up the page continues into the app itself.
    void startupPinContinuesIntoTheApp()
    {
        runTask(localStoreWrite(MatureContentPreferencesService::onboardingKey, true));
        // Built by hand because no profile list has been loaded at start-up.
        V2Profile locked;
        locked.id = kLocked;
        locked.name = QStringLiteral("بردیا");
        locked.isLocked = true;
        ProfilePinPageController::openForStartup(locked);
        QCOMPARE(Router::instance().depth(), 1);
        attachPinPage();
        QVERIFY(pin->continueToApp());
        type(kLockedPin);
        QTRY_COMPARE(Router::instance().currentRoute(), AppRoutes::home);
        QCOMPARE(localStoreAsText(StoredKeys::v2ProfileId), kLocked);
        QVERIFY(locator().get<V2Session>().hasValidProfilePin(kLocked));
    }

    // Someone without the PIN leaves the start-up page for the profile
    // choice: the page is the only one, so going back alone would strand them.
    void startupPinPageLeadsToTheChoice()
    {
        V2Profile locked;
        locked.id = kLocked;
        locked.name = QStringLiteral("بردیا");
        locked.isLocked = true;
        ProfilePinPageController::openForStartup(locked);
        attachPinPage();
        pin->changeProfile();
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::profileChoose);
        // A depth of 1 shows that the choose page replaced the PIN page and was not pushed over
        // it.
        QCOMPARE(Router::instance().depth(), 1);
    }
};

QTEST_MAIN(TestItProfileChoice)
#include "tst_it_profile_choice.moc"
