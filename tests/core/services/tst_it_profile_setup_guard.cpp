/*
 * Checks when an account still has to fill in its profile after its first login, and where an
 * interrupted sign-in is picked up again. A case writes JSON fixtures into the local store, runs a
 * guard call to its end, and then reads back the store, the router's stack or the returned value.
 * Store, router and settings are shared by the whole process, so init() and cleanup() start and
 * stop the sandbox session and reset the router around each case. The needsSetup() and resume()
 * cases choose the server interface themselves, before they sign in or store anything, because
 * their result depends on it.
 */
#include "app/core/api/v2_session.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/profile_setup_guard.h"
#include "app/core/services/stored_keys.h"
#include "platform/dotenv.h"
#include "platform/json_value.h"
#include "tests/support/sandbox_session.h"
#include "toolkit/async.h"
#include "toolkit/router.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {
// Looked up in the locator on each call instead of being kept, so a case works with the instance
// registered at that moment.
ProfileSetupGuard &guard() { return locator().get<ProfileSetupGuard>(); }

// Stored values from JSON text, as the store keeps them.
void storeFixture(const QString &json)
{
    // Text that does not decode to an object becomes an empty map. A typing error in a fixture
    // therefore raises nothing here and acts like "{}".
    const QVariantMap values = JsonValue::decodeObject(json.toUtf8()).value_or(QVariantMap());
    // Each write is finished before the next begins, so the whole fixture is stored when the
    // helper returns. Keys the text does not name are left alone: "{}" writes nothing, it does not
    // clear the store.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        runTask(localStoreWrite(it.key(), it.value()));
}

QJsonArray profilesNamed(const QString &name)
{
    // The id has to equal the "pf_1001" session of the v2 rows, otherwise the guard would not find
    // the selected profile in this list. The "pf_9999" row relies on that mismatch.
    return QJsonArray{QJsonObject{{"id", "pf_1001"}, {"name", name}, {"type", "adult"}, {"isLocked", false}}};
}
} // namespace

// The first-login set-up guard over stored fixtures, with the sandbox as the
// server of the v2 profile check.
class TestItProfileSetupGuard : public QObject
{
    Q_OBJECT

    SandboxApi api;

    void useV2(bool v2)
    {
        // The setting is text, not a bool, and keeps its value until it is set again.
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), v2 ? QStringLiteral("true") : QStringLiteral("false"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        // Done once, ahead of the first init(), which already navigates to AppRoutes::home.
        registerAppRoutes(Router::instance());
    }
    void init()
    {
        api.start();
        Router::instance().resetForTest();
        // A known single page to start from. The resume cases tell by the route whether the guard
        // moved to the completion or login screen or left the user at home.
        Router::instance().offAll(AppRoutes::home);
    }
    void cleanup()
    {
        Router::instance().resetForTest();
        api.stop();
    }

    void needsSetup_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QString>("session");  // the selected profile of a v2 session; "-" none
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QJsonValue>("server"); // the profile list answered, or a status
        QTest::addColumn<bool>("needed");
        // An invalid QVariant() means the key must still be absent afterwards, which is not the
        // same as a stored false: it shows that the guard recorded no decision.
        QTest::addColumn<QVariant>("completedAfter");

        // A default QJsonValue is null, neither an array nor a number, so the test scripts no
        // answer for these rows.
        const QJsonValue none;
        // A stored false does not ask for set-up by itself; without a login there is nobody to set
        // up.
        QTest::newRow("no login") << false << "-" << "{\"profile_setup_completed\": false}" << none << false
                                  << QVariant(false);
        QTest::newRow("completed with a name")
            << false << "-" << "{\"user_logined\": true, \"profile_setup_completed\": true, \"user_profile\": {\"fullName\": \"سارا\"}}"
            << none << false << QVariant(true);
        QTest::newRow("no name, completed false") << true << "pf_1001" << "{\"profile_setup_completed\": false}"
                                                  << none << true << QVariant(false);
        // A name the server made up counts as no name, with a Latin or a Persian digit. Set-up is
        // needed, and the mark stays absent.
        QTest::newRow("v2, server default name") << true << "pf_1001" << "{}" << QJsonValue(profilesNamed("Profile 1"))
                                                 << true << QVariant();
        QTest::newRow("v2, server default name in Persian")
            << true << "pf_1001" << "{}" << QJsonValue(profilesNamed("پروفایل ۱")) << true << QVariant();
        // The spaces around the name are deliberate: it must be stored trimmed, which the end of
        // the test checks for this row by its tag.
        QTest::newRow("v2, server real name") << true << "pf_1001" << "{}" << QJsonValue(profilesNamed(" نیلا "))
                                              << false << QVariant(true);
        // A failed profile request must not push the user into set-up. Nothing is recorded either,
        // so the failure is not taken for a completed profile.
        QTest::newRow("v2, server failure") << true << "pf_1001" << "{}" << QJsonValue(500) << false << QVariant();
        QTest::newRow("v2, no selected profile") << true << "" << "{}" << none << true << QVariant();
        // The list does hold a real name, but under pf_1001. The name of some other profile must
        // not complete the selected one.
        QTest::newRow("v2, profile not on the server")
            << true << "pf_9999" << "{}" << QJsonValue(profilesNamed("نیلا")) << true << QVariant();
        // Here the check also writes: a stored name with no mark sets profile_setup_completed to
        // true.
        QTest::newRow("a name without the mark completes")
            << false << "-" << "{\"user_logined\": true, \"user_profile\": {\"name\": \"سارا\"}}" << none << false
            << QVariant(true);
        QTest::newRow("legacy, no name, not marked") << false << "-" << "{\"user_logined\": true}" << none << true
                                                     << QVariant();
        QTest::newRow("legacy, no name, completed") << false << "-"
                                                    << "{\"user_logined\": true, \"profile_setup_completed\": true}"
                                                    << none << false << QVariant(true);
        // Only a real bool counts as the mark. The text "true" asks for set-up and is left in the
        // store unchanged.
        QTest::newRow("completed as text is not completed")
            << false << "-" << "{\"user_logined\": true, \"profile_setup_completed\": \"true\"}" << none << true
            << QVariant(QStringLiteral("true"));
        // The blank fullName is found first and ends the search, so the usable "name" behind it is
        // not consulted and the mark stays false.
        QTest::newRow("blank name is no name")
            << false << "-" << "{\"user_logined\": true, \"profile_setup_completed\": false, \"user_profile\": {\"fullName\": \"  \", \"name\": \"سارا\"}}"
            << none << true << QVariant(false);
    }
    void needsSetup()
    {
        QFETCH(bool, v2);
        QFETCH(QString, session);
        QFETCH(QString, stored);
        QFETCH(QJsonValue, server);
        QFETCH(bool, needed);
        QFETCH(QVariant, completedAfter);

        useV2(v2);
        // Three cases: "-" signs nobody in, an empty text signs in a v2 session without a selected
        // profile, and anything else is the id of the selected profile.
        if (session != QStringLiteral("-"))
            api.signIn(session.isEmpty() ? std::nullopt : std::optional<QString>(session));
        storeFixture(stored);
        // An array is served as the body of the profile list, a number as the HTTP status, so
        // QJsonValue(500) makes the request fail.
        if (server.isArray())
            api.sandbox().setAnswer(QJsonObject{{"path", "/api/profiles"}, {"method", "GET"}, {"json", server}});
        else if (server.isDouble())
            api.sandbox().setAnswer(QJsonObject{{"path", "/api/profiles"}, {"method", "GET"}, {"status", server}});

        QCOMPARE(runTask(guard().needsSetup()), needed);
        QCOMPARE(localStoreRead(QStringLiteral("profile_setup_completed")), completedAfter);
        // The server's name is copied under all three keys. hasStoredProfileName() stops at the
        // first key present, so a key left out or stale could hide the name from later checks.
        if (QTest::currentDataTag() == QLatin1String("v2, server real name")) {
            const QVariantMap profile = localStoreRead(QStringLiteral("user_profile")).toMap();
            QCOMPARE(profile.value("fullName").toString(), QStringLiteral("نیلا"));
            QCOMPARE(profile.value("full_name").toString(), QStringLiteral("نیلا"));
            QCOMPARE(profile.value("name").toString(), QStringLiteral("نیلا"));
        }
    }

    void pendingSignInParams_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("some");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<bool>("google");

        // The identity is trimmed and the method decides where it goes: a phone number fills phone
        // and leaves identity empty, google does the reverse.
        QTest::newRow("phone") << "{\"pending_sign_in_identity\": \" 09121234567 \", \"pending_sign_in_method\": \"phone_number\"}"
                               << true << "" << "09121234567" << "" << false;
        QTest::newRow("google") << "{\"pending_sign_in_identity\": \"a@b.test\", \"pending_sign_in_method\": \"google\", "
                                   "\"pending_sign_in_display_name\": \"Sara Rezaei\", \"pending_sign_in_use_google\": true}"
                                << true << "a@b.test" << "" << "Sara Rezaei" << true;
        QTest::newRow("method defaults to phone") << "{\"pending_sign_in_identity\": \"09121234567\"}" << true << ""
                                                  << "09121234567" << "" << false;
        // With no pending identity, user_auth is taken next; the stored method still decides which
        // field it fills.
        QTest::newRow("falls back to user_auth") << "{\"user_auth\": \"a@b.test\", \"pending_sign_in_method\": \"google\"}"
                                                 << true << "a@b.test" << "" << "" << false;
        // The id is stored as a number and has to come out as the text "1001". With no method
        // stored it lands in phone.
        QTest::newRow("then to the v2 user id") << "{\"v2_user_id\": 1001}" << true << "" << "1001" << "" << false;
        QTest::newRow("flag as text is no flag")
            << "{\"pending_sign_in_identity\": \"a@b.test\", \"pending_sign_in_method\": \"google\", \"pending_sign_in_use_google\": \"true\"}"
            << true << "a@b.test" << "" << "" << false;
        // Trimming leaves nothing, which counts as no identity at all, so no parameters are
        // returned.
        QTest::newRow("blank identity") << "{\"pending_sign_in_identity\": \"   \"}" << false << "" << "" << "" << false;
        QTest::newRow("nothing stored") << "{}" << false << "" << "" << "" << false;
    }
    void pendingSignInParams()
    {
        QFETCH(QString, stored);
        QFETCH(bool, some);
        QFETCH(QString, identity);
        QFETCH(QString, phone);
        QFETCH(QString, displayName);
        QFETCH(bool, google);

        storeFixture(stored);
        const std::optional<SignInParams> params = ProfileSetupGuard::pendingSignInParams();
        QCOMPARE(params.has_value(), some);
        // The rows that expect no parameters end here; reading the empty optional below would be
        // undefined.
        if (!params)
            return;
        QCOMPARE(params->identity, identity);
        QCOMPARE(params->phone, phone);
        QCOMPARE(params->displayName, displayName);
        QCOMPARE(params->useGoogle, google);
        // No row stores an Apple flag or a Google id, so both must keep their empty defaults.
        QVERIFY(!params->useApple && params->googleId.isEmpty());
    }

    void hasStoredProfileName_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("named");
        QTest::newRow("fullName") << "{\"user_profile\": {\"fullName\": \"سارا\"}}" << true;
        QTest::newRow("full_name") << "{\"user_profile\": {\"full_name\": \"سارا\"}}" << true;
        QTest::newRow("name") << "{\"user_profile\": {\"name\": \"سارا\"}}" << true;
        // The keys are not merged: a blank value under the first key present gives "no name" even
        // though a later key has one.
        QTest::newRow("first key present wins") << "{\"user_profile\": {\"fullName\": \" \", \"name\": \"سارا\"}}" << false;
        QTest::newRow("empty map") << "{\"user_profile\": {}}" << false;
        QTest::newRow("not a map") << "{\"user_profile\": \"سارا\"}" << false;
        QTest::newRow("absent") << "{}" << false;
    }
    void hasStoredProfileName()
    {
        QFETCH(QString, stored);
        QFETCH(bool, named);
        storeFixture(stored);
        QCOMPARE(ProfileSetupGuard::hasStoredProfileName(), named);
    }

    void markAndComplete()
    {
        runTask(guard().markPendingSignIn(QStringLiteral(" a@b.test "), QStringLiteral("google"),
                                          QStringLiteral(" Sara "), true));
        // Marking a pending sign-in also writes the mark as false, so needsSetup() asks for the
        // profile until complete() is run.
        QCOMPARE(localStoreRead("profile_setup_completed"), QVariant(false));
        QCOMPARE(localStoreRead("pending_sign_in_identity"), QVariant(QStringLiteral("a@b.test")));
        QCOMPARE(localStoreRead("pending_sign_in_display_name"), QVariant(QStringLiteral("Sara")));
        QCOMPARE(localStoreRead("pending_sign_in_use_google"), QVariant(true));
        QCOMPARE(localStoreRead("pending_sign_in_use_apple"), QVariant(false));
        runTask(ProfileSetupGuard::complete());
        QCOMPARE(localStoreRead("profile_setup_completed"), QVariant(true));
        // The pending keys must be gone, not just blank or false: localStoreRead() gives an
        // invalid QVariant only for an absent key. A leftover identity would be offered again by
        // pendingSignInParams().
        for (const char *key : {"pending_sign_in_identity", "pending_sign_in_method", "pending_sign_in_display_name",
                                "pending_sign_in_use_google", "pending_sign_in_use_apple"})
            QVERIFY2(!localStoreRead(QString::fromLatin1(key)).isValid(), key);
    }

    void resumeOpensTheCompletion()
    {
        useV2(true);
        api.signIn();
        storeFixture("{\"pending_sign_in_identity\": \"09121234567\", \"pending_sign_in_method\": \"phone_number\"}");
        runTask(guard().resume());
        const Router &router = Router::instance();
        // A depth of 1 shows that the completion screen replaced the home page from init(), so
        // there is no page to go back to.
        QCOMPARE(router.depth(), 1);
        QCOMPARE(router.currentRoute(), QStringLiteral("/SignInProfileScreen"));
        QCOMPARE(router.stack().last().arguments.value<SignInParams>().phone, QStringLiteral("09121234567"));
    }

    // Nothing pending and no v2 session: the half-signed-in account is
    // signed out and the login screen is the only page.
    void resumeResetsToSignIn_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::newRow("legacy") << false;
        QTest::newRow("v2 without a session") << true;
    }
    void resumeResetsToSignIn()
    {
        QFETCH(bool, v2);
        useV2(v2);
        // Every login trace except user_auth is stored, so the checks below show a change: the
        // three flags must turn false, while the name and the profile must be removed.
        storeFixture("{\"user_logined\": true, \"logined\": true, \"fullName\": \"x\", \"user_profile\": {\"name\": \"x\"},"
                     " \"profile_setup_completed\": true}");
        runTask(guard().resume());
        QCOMPARE(localStoreRead("profile_setup_completed"), QVariant(false));
        QCOMPARE(localStoreRead("user_logined"), QVariant(false));
        QCOMPARE(localStoreRead("logined"), QVariant(false));
        for (const char *key : {"user_auth", "fullName", "user_profile"})
            QVERIFY2(!localStoreRead(QString::fromLatin1(key)).isValid(), key);
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::loginScreen);
        QCOMPARE(Router::instance().depth(), 1);
    }

    void resumeKeepsAV2Session()
    {
        useV2(true);
        api.signIn();
        // The user id is the last fallback of pendingSignInParams(). Without it nothing is
        // pending, and only the live session keeps resume() from signing the user out.
        runTask(localStoreRemove(StoredKeys::v2UserId));
        runTask(guard().resume());
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::home);
        QVERIFY(locator().get<V2Session>().hasSession());
    }

    // A second resume while one runs returns at once.
    void resumeIsSingleFlight()
    {
        useV2(false);
        storeFixture("{\"user_logined\": true}");
        // Created after init() has opened the home page, so it counts only the navigation that
        // resume() causes.
        QSignalSpy navigations(&Router::instance(), &Router::navigated);
        // Started without waiting for its end, so that the second call meets a running one.
        // isResuming() has to be true as soon as the first call gives up control.
        const auto first = startTask(guard().resume());
        QVERIFY(guard().isResuming());
        runTask(guard().resume());
        // The second call has returned while the first is still unfinished, so it neither waited
        // for it nor did the work itself.
        QVERIFY(!first->done);
        QTRY_VERIFY(first->done);
        QVERIFY(!guard().isResuming());
        QCOMPARE(navigations.size(), 1);
    }

    void demoPhone_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("robot");
        // The same number in its three spellings, with the leading 0, without it and with +98,
        // must be recognised each time.
        QTest::newRow("demo") << "09357461825" << true;
        QTest::newRow("demo, ten digits") << "9357461825" << true;
        QTest::newRow("demo, +98") << "+989357461825" << true;
        QTest::newRow("another number") << "09121234567" << false;
    }
    void demoPhone()
    {
        QFETCH(QString, phone);
        QFETCH(bool, robot);
        runTask(guard().markRobotUserForDemoPhone(phone));
        QCOMPARE(localStoreFlag(QStringLiteral("is_robot_user")), robot);
    }
};

QTEST_MAIN(TestItProfileSetupGuard)
#include "tst_it_profile_setup_guard.moc"
