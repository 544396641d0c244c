/*
 * Drives a first phone sign-in and the name screen that follows it against the sandbox server, on
 * the v2 and the legacy API, and checks what is sent, stored and shown. The tests of the whole
 * road go through signInWithCode(), which sends and verifies the code and leaves both controllers
 * attached to the router's pages; they then set a name and run submit(). Sandbox, router and local
 * store are shared, so init() and cleanup() enclose each test and data row. The last tests build a
 * SignInProfileController of their own and look only at its names and arguments.
 */
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/profile_setup_guard.h"
#include "app/features/feature_login_screen/presentation/login_screen_controller.h"
#include "app/features/feature_login_screen/presentation/sign_in_profile_controller.h"
#include "app/features/feature_mature_content/presentation/mature_content_controllers.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "app/features/feature_profile/presentation/profile_choose_page_controller.h"
#include "app/features/feature_profile/presentation/profile_pin_page_controller.h"
#include "app/features/feature_profile/presentation/profile_session_controller.h"
#include "app/core/services/stored_keys.h"
#include "toolkit/controller_registry.h"
#include "platform/dotenv.h"
#include "toolkit/overlay_host.h"
#include "tests/support/sandbox_session.h"
#include "toolkit/router.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {
const QString kFlowCode = QStringLiteral("24680");
// One path serves three checks below: reading the submitted form, proving that a blank name sends
// nothing, and making the sandbox answer with a 502.
const QString kFlowLoginScript = QStringLiteral("/v10/orvanta/login_v2.php");

// The snack message on screen, as "title: message".
QString snackShown()
{
    // The separator appears only with a title: an untitled snack gives the bare message, while the
    // title "نام" gives "نام: " followed by the message.
    const QVariantMap snack = locator().get<OverlayHost>().snackProperties();
    const QString title = snack.value(QStringLiteral("title")).toString();
    const QString message = snack.value(QStringLiteral("message")).toString();
    return title.isEmpty() ? message : title + QStringLiteral(": ") + message;
}
} // namespace

// A first sign-in end to end against the sandbox, through the two
// controllers: phone, code, completion, name, and where the road ends.
class TestItSignInFlow : public QObject
{
    Q_OBJECT

    SandboxApi api;
    // Held by pointer so that a test can make it once the router shows the page, and cleanup() can
    // destroy it before the router is reset.
    std::unique_ptr<LoginScreenController> m_login;
    std::unique_ptr<SignInProfileController> m_profile;

    const Sandbox &sandbox() const { return api.sandbox(); }

    void useLegacy(bool legacy) { api.useLegacyApi(legacy); }

    // Phone and code on the login page; ends on the completion screen with
    // its controller made from the router's page.
    void signInWithCode(const QString &phone)
    {
        Router::instance().toNamed(AppRoutes::loginScreen);
        m_login = std::make_unique<LoginScreenController>();
        m_login->setPage(Router::instance().currentEntry());
        m_login->setPhone(phone);
        runTask(m_login->sendCode());
        QCOMPARE(m_login->step(), 1);
        // phone() is read back after the send because sendCode() rewrites the field: 9121234567
        // has become 09121234567 by now.
        runTask(m_login->verifyCode(kFlowCode, m_login->phone()));
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/SignInProfileScreen"));
        m_profile = std::make_unique<SignInProfileController>();
        // The current entry is now the completion screen, and its arguments carry the phone.
        // Loading may still be under way when this call returns, so the status is polled.
        m_profile->setPage(Router::instance().currentEntry());
        QTRY_COMPARE(m_profile->loadStatus(), PageStatus::success);
    }

private Q_SLOTS:
    // Routes are registered once for the whole run, so they have to outlive the resetForTest()
    // calls around each test. The sandbox check comes first and reports its own error, since no
    // sign-in can work without it.
    void initTestCase()
    {
        QVERIFY2(sandbox().isRunning(), qPrintable(sandbox().error()));
        registerAppRoutes(Router::instance());
    }
    // Runs before each test and each data row. It starts from the v2 API and a stack holding just
    // home; tests on the legacy API switch over themselves.
    void init()
    {
        api.start();
        useLegacy(false);
        Router::instance().resetForTest();
        Router::instance().offAll(AppRoutes::home);
    }
    void cleanup()
    {
        // Both controllers go while the router stack and the sandbox session they were built on
        // still exist; only then is the stack reset and the session stopped.
        m_profile.reset();
        m_login.reset();
        Router::instance().resetForTest();
        api.stop();
    }

    void v2SignInEndsAtTheProfileChoice()
    {
        signInWithCode(QStringLiteral("9121234567"));
        QCOMPARE(m_profile->contact(), QStringLiteral("09121234567"));
        // Blanks around both parts check the trimming: each part is trimmed on its own and the two
        // are joined by one blank, in the request as well as in the store.
        m_profile->setName(QStringLiteral(" سارا "));
        m_profile->setFamilyName(QStringLiteral(" رضایی "));
        runTask(m_profile->submit());

        QCOMPARE(m_profile->submitStatus(), PageStatus::success);
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/profiles/pf_1001"))["name"].toString(), QStringLiteral("سارا رضایی"));
        QCOMPARE(localStoreRead("profile_setup_completed"), QVariant(true));
        QVERIFY(!localStoreRead("pending_sign_in_identity").isValid());
        QCOMPARE(localStoreAsText("user_tag"), QStringLiteral("usr_demo_1001"));
        QCOMPARE(localStoreAsText("fullName"), QStringLiteral("سارا رضایی"));
        QCOMPARE(localStoreRead("user_logined"), QVariant(true));
        QCOMPARE(localStoreAsText("account_sign_in_method"), QStringLiteral("phone_number"));
        const QVariantMap profile = localStoreRead("user_profile").toMap();
        QCOMPARE(profile.value("full_name").toString(), QStringLiteral("سارا رضایی"));
        QCOMPARE(profile.value("last_name").toString(), QStringLiteral("رضایی"));
        QCOMPARE(profile.value("sign_in_method").toString(), QStringLiteral("phone_number"));
        QCOMPARE(profile.value("user_auth").toString(), QString());
        QVERIFY(!localStoreFlag("is_robot_user"));

        // Navigation and the snack may follow after submit() has finished, so they are polled.
        // Depth 1 shows that the whole stack was replaced: back cannot return to the sign-in
        // pages.
        QTRY_COMPARE(Router::instance().currentRoute(), AppRoutes::profileChoose);
        QCOMPARE(Router::instance().depth(), 1);
        QTRY_COMPARE(snackShown(), QStringLiteral("با موفقیت وارد شدید"));
        // The next start finds the set-up finished.
        QVERIFY(!runTask(locator().get<ProfileSetupGuard>().needsSetup()));
    }

    // The whole first road of a v2 user: sign-in and completion, the
    // profile choice, a locked profile through its PIN, the mature-content
    // question answered "no", and home.
    void v2SignInThroughALockedProfileToHome()
    {
        signInWithCode(QStringLiteral("9121234567"));
        m_profile->setName(QStringLiteral("سارا"));
        runTask(m_profile->submit());
        QTRY_COMPARE(Router::instance().currentRoute(), AppRoutes::profileChoose);

        ProfileChoosePageController choose;
        choose.setPage(Router::instance().currentEntry());
        QTRY_COMPARE(choose.session()->profiles()->count(), 3);
        // The locked profile is found by its id and not by a fixed row, so the order of the list
        // does not matter here.
        const int locked = choose.session()->profiles()->indexOf(QStringLiteral("pf_1002"));
        QVERIFY(locked >= 0);
        choose.select(locked);
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/ProfilePinPage"));
        ProfilePinPageController pin;
        pin.setPage(Router::instance().currentEntry());
        // Before a PIN is entered the page has to refuse to go on; otherwise the lock could be
        // skipped.
        QVERIFY(!pin.continueToApp());
        // The digits are fed one by one with no confirming call: the fourth completes the PIN and
        // leads on to the next page.
        for (const QChar digit : QStringLiteral("4826"))
            pin._onDigit(QString(digit));

        QTRY_COMPARE(Router::instance().currentRoute(), QStringLiteral("/MatureContentOnboardingScreen"));
        QCOMPARE(localStoreAsText(StoredKeys::v2ProfileId), QStringLiteral("pf_1002"));
        MatureContentOnboardingController onboarding;
        onboarding.setPage(Router::instance().currentEntry());
        runTask(onboarding._onContinue(false, 0));
        QTRY_COMPARE(Router::instance().currentRoute(), AppRoutes::home);
        QCOMPARE(Router::instance().depth(), 1);
        // A fresh service object is asked, so the answer has to come from what was saved and not
        // from the controller's memory.
        QVERIFY(MatureContentPreferencesService().onboardingDone());
        // The profile's PIN token went with the mature-content answer.
        const QJsonArray pushes = api.requests(QStringLiteral("/api/users/me/mature-preferences"));
        // Only the presence of the token is checked, on the last push; an empty list is ruled out
        // first because last() needs an element.
        QVERIFY(!pushes.isEmpty());
        QVERIFY(!pushes.last().toObject()["headers"].toObject()["x-profile-pin-token"].toString().isEmpty());
        ControllerRegistry::instance().clear();
    }

    // The two rows share one sign-in and differ in the stored onboarding answer alone: without it
    // the road ends at the mature-content question, with it at home.
    void legacySignInEndsAtOnboardingOrHome_data()
    {
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<QString>("route");
        QTest::newRow("onboarding due") << false << "/MatureContentOnboardingScreen";
        QTest::newRow("onboarded") << true << "/home";
    }
    void legacySignInEndsAtOnboardingOrHome()
    {
        QFETCH(bool, onboarded);
        QFETCH(QString, route);
        useLegacy(true);
        // Written before the sign-in so that it is in place when submit() picks the route. The
        // other row leaves the key unwritten rather than writing false.
        if (onboarded)
            runTask(localStoreWrite(QStringLiteral("mature_content_onboarding_done"), true));
        signInWithCode(QStringLiteral("09121234567"));
        QVERIFY(!localStoreRead("logined").isValid()); // the legacy verify stores no login
        m_profile->setName(QStringLiteral("سارا"));
        runTask(m_profile->submit());

        QCOMPARE(m_profile->submitStatus(), PageStatus::success);
        QCOMPARE(localStoreAsText("user_tag"), QStringLiteral("ut_legacy_3001"));
        QCOMPARE(localStoreAsText("user_status"), QStringLiteral("premium"));
        QCOMPARE(localStoreAsText("download_max"), QStringLiteral("5"));
        QVERIFY(!localStoreAsText("time_out_premium").isEmpty());
        QCOMPARE(localStoreRead("logined"), QVariant(true));
        QCOMPARE(localStoreRead("profile_setup_completed"), QVariant(true));
        const QJsonObject request = api.onlyRequest(kFlowLoginScript);
        const QString form = request["body"].toObject()["text"].toString();
        QVERIFY2(form.contains(QStringLiteral("sign_in_method=phone_number")), qPrintable(form));
        QVERIFY2(form.contains(QStringLiteral("notification_token=none")), qPrintable(form));
        QTRY_COMPARE(Router::instance().currentRoute(), route);
        QCOMPARE(Router::instance().depth(), 1);
    }

    // The demo number puts the account into the demo catalogue at the v2
    // verify and again at the submit (legacy).
    void demoNumber_data()
    {
        QTest::addColumn<bool>("legacy");
        QTest::newRow("v2") << false;
        QTest::newRow("legacy") << true;
    }
    void demoNumber()
    {
        QFETCH(bool, legacy);
        useLegacy(legacy);
        DotEnv::instance().set(QStringLiteral("DEMO_PHONE_NUMBER"), QStringLiteral("09351112233"));
        signInWithCode(QStringLiteral("09351112233"));
        // Between verify and submit the two rows differ: v2 has the flag set (true), legacy still
        // has it unset (false). After the submit both have it.
        QCOMPARE(localStoreFlag("is_robot_user"), !legacy);
        m_profile->setName(QStringLiteral("سارا"));
        runTask(m_profile->submit());
        QCOMPARE(m_profile->submitStatus(), PageStatus::success);
        QVERIFY(localStoreFlag("is_robot_user"));
    }

    // A first name of blanks is no name: nothing is sent, nothing stored.
    void blankNameIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks") << "   " << "";
        // A family name does not make up for a blank first name, even though fullName() would
        // return the family name alone.
        QTest::newRow("blanks with a family name") << " \t " << "رضایی";
    }
    void blankNameIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        useLegacy(true);
        signInWithCode(QStringLiteral("09121234567"));
        m_profile->setName(name);
        m_profile->setFamilyName(family);
        runTask(m_profile->submit());
        QCOMPARE(m_profile->submitStatus(), PageStatus::empty);
        QVERIFY(api.requests(kFlowLoginScript).isEmpty());
        QCOMPARE(snackShown(), QStringLiteral("نام: لطفا نام خود را وارد کنید"));
        QCOMPARE(localStoreRead("profile_setup_completed"), QVariant(false));
    }

    void failedSubmitKeepsTheScreen()
    {
        useLegacy(true);
        signInWithCode(QStringLiteral("09121234567"));
        // Set after the sign-in, and only for the login script, which the legacy phone and code
        // requests do not use.
        sandbox().setAnswer(QJsonObject{{"path", kFlowLoginScript}, {"status", 502}, {"body", "down"}});
        m_profile->setName(QStringLiteral("سارا"));
        runTask(m_profile->submit());
        QCOMPARE(m_profile->submitStatus(), PageStatus::error);
        // The shown reason is "Bad Gateway", the standard phrase for status 502, and not the body
        // "down".
        QCOMPARE(snackShown(), QStringLiteral("خطا در ثبت اطلاعات: Bad Gateway"));
        QVERIFY(!localStoreRead("user_tag").isValid());
        QCOMPARE(localStoreRead("profile_setup_completed"), QVariant(false));
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/SignInProfileScreen"));
        QCOMPARE(m_profile->name(), QStringLiteral("سارا"));
    }

    // Blanks around each part are dropped, and the separating blank appears only when both parts
    // have text, so "  " with "رضایی" gives "رضایی" alone.
    void fullName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("full");
        QTest::newRow("both") << " سارا " << " رضایی " << "سارا رضایی";
        QTest::newRow("first only") << "سارا" << "  " << "سارا";
        QTest::newRow("family only") << "  " << "رضایی" << "رضایی";
        QTest::newRow("neither") << "" << "" << "";
    }
    void fullName()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(QString, full);
        SignInProfileController controller;
        controller.setName(name);
        controller.setFamilyName(family);
        QCOMPARE(controller.fullName(), full);
    }

    // The display name is split after its first word: "  Sara   Ali Rezaei " gives "Sara" and the
    // rest, "Ali Rezaei". One word leaves the family name empty.
    void prefill_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::newRow("three words") << "  Sara   Ali Rezaei " << "Sara" << "Ali Rezaei";
        QTest::newRow("one word") << " Sara " << "Sara" << "";
        QTest::newRow("blank") << "   " << "" << "";
    }
    void prefill()
    {
        QFETCH(QString, display);
        QFETCH(QString, name);
        QFETCH(QString, family);
        SignInProfileController controller;
        SignInParams params;
        params.identity = QStringLiteral("a@b.test");
        params.displayName = display;
        params.useGoogle = true;
        // The parameters are set directly, without a page, so prefillName() has to be called by
        // hand; with a page, setPage() does the filling.
        controller.setSignInParams(params);
        controller.prefillName();
        QCOMPARE(controller.name(), name);
        QCOMPARE(controller.familyName(), family);
        QCOMPARE(controller.contact(), QStringLiteral("a@b.test"));
    }

    // Opened from outside (a start route), the screen reads its arguments'
    // plain form; values of the wrong kind count as absent.
    void plainRouteArguments_data()
    {
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("name");
        QTest::newRow("phone") << QVariantMap{{"phone", " 09121234567 "}} << "09121234567" << "";
        // With no phone the identity serves as the contact, and the display name goes through the
        // same split: "Sara Rezaei" fills in "Sara".
        QTest::newRow("identity and name") << QVariantMap{{"identity", "a@b.test"}, {"displayName", "Sara Rezaei"}}
                                           << "a@b.test" << "Sara";
        // QVariant would turn this number into text if asked, so the type itself has to be checked
        // for the contact to stay empty.
        QTest::newRow("numbers are not text") << QVariantMap{{"phone", 9121234567LL}} << "" << "";
    }
    void plainRouteArguments()
    {
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, contact);
        QFETCH(QString, name);
        // The arguments travel as a plain QVariantMap here, where the login page passes a
        // SignInParams value; the controller has to accept both forms.
        Router::instance().pushAndRemoveAll(ProfileSetupGuard::signInProfileScreen,
                                             ProfileSetupGuard::signInProfileScreen, arguments);
        SignInProfileController controller;
        controller.setPage(Router::instance().currentEntry());
        QCOMPARE(controller.contact(), contact);
        QCOMPARE(controller.name(), name);
    }
};

QTEST_MAIN(TestItSignInFlow)
#include "tst_it_sign_in_flow.moc"
