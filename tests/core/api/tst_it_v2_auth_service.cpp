/*
 * Signs in by phone code and by Google against the sandbox server, and checks the requests sent,
 * the keys stored and the steps other parts are asked to take. SignInSteps sits behind four seams
 * and notes each call with the session state at that moment, so one list of texts proves the
 * order. The sandbox gives its own answers unless setAnswer() replaces them, which is how
 * failures, incomplete bodies and slow replies are made. init() builds the app first and then
 * registers the seams and the service, anew for each test and each table row.
 */
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/api/v2_session.h"
#include "app/core/services/seams_notifications.h"
#include "app/core/services/seams_session.h"
#include "platform/key_value_store.h"
#include "platform/package_info.h"
#include "tests/support/client_tap.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_app.h"
#include "tests/support/test_services.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {
// The sandbox accepts this phone with the code below; wrongCodeStoresNothing() sends another code
// and gets a 401.
const QString phone = QStringLiteral("09121234567");
const QString code = QStringLiteral("24680");
const QString googleToken = QStringLiteral("sandbox-google-id-token");

KeyValueStore &store() { return KeyValueStore::instance(); }
// A missing key reads as an empty text here, just like an empty value. Tests that must tell the
// two apart ask contains() instead.
QString stored(const QString &key) { return store().read(key).toString(); }

// The sign-in steps of other parts, standing in for them: each call is
// written down with what was stored at that moment.
class SignInSteps : public PendingSignInMark,
                    public DemoPhoneMark,
                    public PushChannelRefresh,
                    public StoreAccessFullResolution
{
public:
    // One list for all four seams, so the entries also show the order between different seams.
    QStringList calls;
    // When true, resolveStoreAccessAsFull() throws after noting its call.
    bool failResolution = false;

    // Reads the live session and store at the moment of the call. "[session=yes method=]"
    // therefore means that the login was already saved and the sign-in method was not.
    static QString state()
    {
        return QStringLiteral("[session=%1 method=%2]")
            .arg(locator().get<V2Session>().hasSession() ? "yes" : "no",
                 KeyValueStore::instance().read(QStringLiteral("account_sign_in_method")).toString());
    }
    QCoro::Task<> markPendingSignIn(QString identity, QString method, std::optional<QString> displayName,
                                    bool useGoogle) override
    {
        // A dash stands for no display name and for a sign-in without Google, as in "pending
        // 09121234567 phone_number - - [session=yes method=]".
        calls << QStringLiteral("pending %1 %2 %3 %4 %5")
                     .arg(identity, method, displayName.value_or(QStringLiteral("-")), useGoogle ? "google" : "-",
                          state());
        // Makes the body a coroutine; without it the function would have to return a task built
        // some other way.
        co_return;
    }
    QCoro::Task<> markRobotUserForDemoPhone(QString p) override
    {
        calls << QStringLiteral("demo %1 %2").arg(p, state());
        co_return;
    }
    void refreshForUser() override { calls << QStringLiteral("push ") + state(); }
    // The different prefix makes a guest refresh during a sign-in show up as a mismatch in the
    // compared list.
    void refreshForGuest() override { calls << QStringLiteral("guest push ") + state(); }
    QCoro::Task<> resolveStoreAccessAsFull() override
    {
        // Noted before the throw, so the list proves the attempt even when it fails.
        calls << QStringLiteral("resolve full");
        if (failResolution)
            throw std::runtime_error("gate unavailable");
        co_return;
    }
};

V2AuthService &auth() { return locator().get<V2AuthService>(); }

QJsonObject authState() { return Sandbox::instance().control("GET", "auth/state").toObject(); }
// Taken from the sandbox's record of the newest sign-in, so it shows what the server received. At
// least one sign-in must have happened, as last() needs a non-empty list.
QJsonObject lastDevice() { return authState()["sign_ins"].toArray().last()["device"].toObject(); }
} // namespace

class TestItV2AuthService : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxApp> m_app;
    // Shared, because the same object is registered under four seams while the tests read its
    // calls.
    std::shared_ptr<SignInSteps> m_steps;

    // Registers a new service whose machine id lookup gives this text; an empty text plays a
    // machine without an id. It also acts like a restart: what the old service held in memory is
    // gone while the store stays.
    void useMachineId(const QString &id)
    {
        // The id is captured by value, since the lookup can run long after this function has
        // returned.
        locator().put<V2AuthService>(std::make_shared<V2AuthService>([id] { return id; }));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(Sandbox::instance().isRunning(), qPrintable(Sandbox::instance().error())); }
    void init()
    {
        m_app = std::make_unique<SandboxApp>();
        m_steps = std::make_shared<SignInSteps>();
        putSeam<PendingSignInMark>(m_steps);
        putSeam<DemoPhoneMark>(m_steps);
        putSeam<PushChannelRefresh>(m_steps);
        putSeam<StoreAccessFullResolution>(m_steps);
        useMachineId(QStringLiteral("machine-7"));
    }
    void cleanup()
    {
        m_steps.reset();
        m_app.reset();
    }

    // The login is saved first, then the push channels, the pending set-up,
    // the sign-in method and the demo phone, in this order.
    void codeSignIn()
    {
        const OTPModel answer = runTask(auth().verifyOtp(phone, code));
        QCOMPARE(answer.status, QStringLiteral("success"));
        QCOMPARE(answer.message, QStringLiteral("Code verified successfully"));
        // The states trace the order: the session is there from the first entry on, and the method
        // is still empty in the first two and set in the third. The full comparison also shows
        // that "resolve full" is not called outside a store build.
        QCOMPARE(m_steps->calls,
                 (QStringList{"push [session=yes method=]", "pending 09121234567 phone_number - - [session=yes method=]",
                              "demo 09121234567 [session=yes method=phone_number]"}));
        QCOMPARE(stored("v2_user_id"), QStringLiteral("usr_demo_1001"));
        QCOMPARE(stored("v2_profile_id"), QStringLiteral("pf_1001"));
        QCOMPARE(stored("v2_device_id"), QStringLiteral("machine-7"));
        QCOMPARE(stored("account_sign_in_method"), QStringLiteral("phone_number"));
        // value_or() turns a missing token into an empty text, so one check covers both cases.
        QVERIFY(!runTask(locator().get<V2Session>().accessToken()).value_or(QString()).isEmpty());

        const QJsonObject body = m_app->requests("/api/auth/verify-otp").at(0)["body"]["json"].toObject();
        QCOMPARE(body["phone"].toString(), phone);
        QCOMPARE(body["code"].toString(), code);
        // The whole object is compared, which also proves that no push_token is sent when none is
        // stored.
        QCOMPARE(body["device"].toObject(),
                 (QJsonObject{{"device_id", "machine-7"}, {"device_type", "tablet"}, {"platform", "ios"},
                              {"app_version", PackageInfo::current().version}}));
    }

    // The device id: stored once, then sent as stored; "push_token" only
    // when a token is stored.
    void deviceId_data()
    {
        QTest::addColumn<QString>("machineId");
        QTest::addColumn<QString>("storedId");
        QTest::addColumn<QString>("pushToken");
        // Only the start of the id is compared, because the rest of a generated id is not known
        // beforehand.
        QTest::addColumn<QString>("prefix");
        QTest::newRow("machine id") << "machine-7" << "" << "" << "machine-7";
        QTest::newRow("no machine id: generated") << "" << "" << "" << "macos-lunaveo-";
        QTest::newRow("stored id wins") << "machine-7" << "dev-earlier" << "" << "dev-earlier";
        QTest::newRow("with a push token") << "machine-7" << "" << "push-abc" << "machine-7";
    }
    void deviceId()
    {
        QFETCH(QString, machineId);
        QFETCH(QString, storedId);
        QFETCH(QString, pushToken);
        QFETCH(QString, prefix);
        useMachineId(machineId);
        // An empty column leaves the key unwritten, so the row tests a missing key and not an
        // empty value.
        if (!storedId.isEmpty())
            store().write("v2_device_id", storedId);
        if (!pushToken.isEmpty())
            store().write("user_noti", pushToken);

        runTask(auth().verifyOtp(phone, code));
        const QJsonObject first = lastDevice();
        const QString id = first["device_id"].toString();
        QVERIFY2(id.startsWith(prefix), qPrintable(id));
        // Whatever its source, the id that was sent must also be the one stored.
        QCOMPARE(stored("v2_device_id"), id);
        QCOMPARE(first.contains("push_token"), !pushToken.isEmpty());
        if (!pushToken.isEmpty())
            QCOMPARE(first["push_token"].toString(), pushToken);

        // A new service with another machine id still has to send the first id, which it can only
        // have from the store. For the generated id this proves that it is made once and then
        // kept.
        useMachineId(QStringLiteral("machine-other"));
        runTask(auth().verifyOtp(phone, code));
        QCOMPARE(lastDevice()["device_id"].toString(), id);
    }

    void wrongCodeStoresNothing()
    {
        // Written out as try and catch, because the status and the error code are checked and not
        // just the exception type.
        try {
            runTask(auth().verifyOtp(phone, QStringLiteral("11111")));
            // Reached only when no exception came. QFAIL records the failure and leaves the
            // function.
            QFAIL("a wrong code signed in");
        } catch (const HttpException &error) {
            QCOMPARE(error.statusCode(), 401);
            QCOMPARE(error.errorCode(), QStringLiteral("OTP_INVALID"));
        }
        QVERIFY(!locator().get<V2Session>().hasSession());
        QVERIFY(!store().contains("v2_user_id"));
        QVERIFY(!store().contains("account_sign_in_method"));
        QVERIFY(m_steps->calls.isEmpty());
        // A 401 for a wrong code must not be taken for an expired session: no token refresh, and
        // the request is not repeated.
        QCOMPARE(authState()["refreshes"].toInt(), 0);
        QCOMPARE(m_app->count("/api/auth/verify-otp"), 1);
    }

    // An answer without what a session needs is a failed sign-in: no login
    // with empty tokens.
    void answerWithoutTokensIsAFailure_data()
    {
        QTest::addColumn<QString>("path");
        // A QJsonValue, so that a row can also hold a body that is not an object, such as the list
        // [1].
        QTest::addColumn<QJsonValue>("answer");
        const QJsonObject user{{"id", "usr_demo_1001"}};
        QTest::newRow("code: no tokens") << "/api/auth/verify-otp" << QJsonValue(QJsonObject{{"user", user}});
        QTest::newRow("code: no refresh token")
            << "/api/auth/verify-otp" << QJsonValue(QJsonObject{{"access_token", "at"}, {"user", user}});
        QTest::newRow("code: no user")
            << "/api/auth/verify-otp" << QJsonValue(QJsonObject{{"access_token", "at"}, {"refresh_token", "rt"}});
        QTest::newRow("code: not an object") << "/api/auth/verify-otp" << QJsonValue(QJsonArray{1});
        QTest::newRow("google: no access token")
            << "/api/auth/google" << QJsonValue(QJsonObject{{"refresh_token", "rt"}, {"user", user}});
        QTest::newRow("google: no user") << "/api/auth/google" << QJsonValue(QJsonObject{{"access_token", "at"}});
    }
    void answerWithoutTokensIsAFailure()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, answer);
        // The request itself goes through, so it is the service's own look at the body that has to
        // refuse it.
        Sandbox::instance().setAnswer({{"path", path}, {"json", answer}});
        if (path.endsWith(QLatin1String("google")))
            QVERIFY_THROWS_EXCEPTION(IncompleteSignInAnswer, runTask(auth().signInWithGoogle(QString(), googleToken)));
        else
            QVERIFY_THROWS_EXCEPTION(IncompleteSignInAnswer, runTask(auth().verifyOtp(phone, code)));
        // Nothing may be left half saved: no session, no user id, no login flag, no keychain item,
        // and no later step may have run.
        QVERIFY(!locator().get<V2Session>().hasSession());
        QVERIFY(!store().contains("v2_user_id"));
        QVERIFY(!store().contains("logined"));
        QVERIFY(m_app->keychain().items.isEmpty());
        QVERIFY(m_steps->calls.isEmpty());
    }

    void requestOtp_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("status");
        // The empty object means that no answer is set and the sandbox's own is used.
        QTest::newRow("sent") << QJsonObject() << "success";
        QTest::newRow("success false") << QJsonObject{{"json", QJsonObject{{"success", false}}}} << "error";
        // Only a JSON true counts as sent; the text "true" is an error like any other value.
        QTest::newRow("success as text") << QJsonObject{{"json", QJsonObject{{"success", "true"}}}} << "error";
        QTest::newRow("a JSON text") << QJsonObject{{"json", "OK"}} << "error";
        QTest::newRow("a list") << QJsonObject{{"json", QJsonArray{true}}} << "error";
    }
    void requestOtp()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, status);
        // Skipped for the "sent" row. QFETCH made a local copy, so adding the path does not change
        // the table.
        if (!answer.isEmpty()) {
            answer.insert("path", "/api/auth/request-otp");
            Sandbox::instance().setAnswer(answer);
        }
        const OTPModel model = runTask(auth().requestOtp(phone));
        QCOMPARE(model.status, status);
        // The refused answers carry no message of their own, so the error text must come from the
        // service.
        QCOMPARE(model.message, status == QLatin1String("success") ? QStringLiteral("OTP sent")
                                                                    : QStringLiteral("خطا در ارسال کد"));
        QCOMPARE(m_app->requests("/api/auth/request-otp").at(0)["body"]["json"].toObject(),
                 (QJsonObject{{"phone", phone}}));
    }

    void requestOtpFailureReachesTheCaller()
    {
        // A refused number comes out as an exception and is not turned into a model with the
        // status "error".
        QVERIFY_THROWS_EXCEPTION(HttpException, runTask(auth().requestOtp(QStringLiteral("12345"))));
        // A page that is not JSON at all is a failed request, not a refusal.
        Sandbox::instance().setAnswer({{"path", "/api/auth/request-otp"}, {"kind", "html"}});
        try {
            runTask(auth().requestOtp(phone));
            QFAIL("an HTML page was read as an answer");
        } catch (const HttpException &error) {
            // The kind together with status 200 says that the request got through and only reading
            // the body failed.
            QCOMPARE(error.kind(), HttpErrorKind::badResponse);
            QCOMPARE(error.statusCode(), 200);
        }
    }

    // Without a display name the first profile's name is the full name; the
    // e-mail is the identity of the pending set-up.
    void googleSignIn()
    {
        // A name of blanks counts as none: the request must leave display_name out, and the
        // profile's name is used.
        const UserLoginModel user = runTask(auth().signInWithGoogle(QStringLiteral("   "), googleToken));
        QCOMPARE(user.fullName, QStringLiteral("نیلا"));
        QCOMPARE(user.userTag, QStringLiteral("usr_demo_1001"));
        QCOMPARE(user.userStatus, QStringLiteral("premium"));
        QCOMPARE(user.tokenType, QStringLiteral("Bearer"));
        QCOMPARE(user.accessToken, runTask(locator().get<V2Session>().accessToken()));
        QCOMPARE(stored("user_auth"), QStringLiteral("demo.viewer@orvanta.test"));
        QCOMPARE(stored("account_sign_in_method"), QStringLiteral("google"));
        // The method is still empty in this entry although the check above finds it stored, so the
        // step ran before the method was written. It also gets the profile's name, not the blank
        // one.
        QCOMPARE(m_steps->calls.at(1),
                 QStringLiteral("pending demo.viewer@orvanta.test google نیلا google [session=yes method=]"));
        const QJsonObject body = m_app->requests("/api/auth/google").at(0)["body"]["json"].toObject();
        QVERIFY(!body.contains("display_name"));
        QCOMPARE(body["id_token"].toString(), googleToken);

        // A given name goes to the server trimmed and to the set-up.
        Sandbox::instance().control("POST", "subscription", {{"state", "free"}});
        // The sandbox was switched to the free plan between the two sign-ins, so the status must
        // follow the server and not what the first sign-in left behind.
        const UserLoginModel named = runTask(auth().signInWithGoogle(QStringLiteral(" سارا "), googleToken));
        QCOMPARE(m_app->requests("/api/auth/google").at(1)["body"]["json"]["display_name"].toString(),
                 QStringLiteral("سارا"));
        // Being last in the list also shows that no demo phone step follows a Google sign-in.
        QVERIFY(m_steps->calls.last().contains(QStringLiteral(" google سارا google ")));
        QCOMPARE(named.userStatus, QStringLiteral("free"));
    }

    // The store gate asks again after a Google sign-in in a store build; a
    // full build only forgets the earlier answer.
    void googleGateKeys_data()
    {
        QTest::addColumn<bool>("storeBuild");
        QTest::newRow("full build") << false;
        QTest::newRow("store build") << true;
    }
    void googleGateKeys()
    {
        QFETCH(bool, storeBuild);
        store().write("runtime_is_store_build", storeBuild);
        // These two keys play an earlier answer of the gate, which must be gone after the sign-in
        // in both builds.
        store().write("store_access_gate_resolved", true);
        store().write("store_access_runtime_channel", QStringLiteral("full"));
        runTask(auth().signInWithGoogle(QString(), googleToken));
        QVERIFY(!store().contains("store_access_gate_resolved"));
        QVERIFY(!store().contains("store_access_runtime_channel"));
        // A missing key reads as an invalid QVariant, so a full build must leave the key out and
        // not store false.
        QCOMPARE(store().read("store_google_gate_pending"), storeBuild ? QVariant(true) : QVariant());
    }

    // A phone sign-in in a store build resolves the gate as full; a failure
    // there is logged and the sign-in stands.
    void codeSignInResyncsTheChannel()
    {
        store().write("runtime_is_store_build", true);
        m_steps->failResolution = true;
        // Starts capturing before the sign-in, or the logged line would be missed.
        LogCapture log;
        QCOMPARE(runTask(auth().verifyOtp(phone, code)).status, QStringLiteral("success"));
        QVERIFY(m_steps->calls.contains(QStringLiteral("resolve full")));
        // Exactly one line: the failure is reported once and the attempt is not logged again.
        QCOMPARE(log.matching(QStringLiteral("post-otp channel sync failed: ")).size(), 1);
        QVERIFY(locator().get<V2Session>().hasSession());
    }

    void currentUser()
    {
        // Without a session the call fails with a logic_error, unlike the server failures that
        // currentUserToleratesFailures() shows being absorbed.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, runTask(auth().fetchCurrentUser(QString())));

        m_app->signIn(QStringLiteral("pf_1001"));
        // A name of blanks is no rename, so the profile must not be requested at all.
        const UserLoginModel user = runTask(auth().fetchCurrentUser(QStringLiteral("  ")));
        QCOMPARE(m_app->count("/api/profiles/pf_1001"), 0);
        QCOMPARE(user.userTag, QStringLiteral("usr_demo_1001"));
        QCOMPARE(user.fullName, QStringLiteral("کاربر نمایشی"));
        QCOMPARE(user.userAuth, QStringLiteral("demo.viewer@orvanta.test"));
        QCOMPARE(user.userStatus, QStringLiteral("premium"));
        QCOMPARE(user.downloadMax, QStringLiteral("5"));
        QVERIFY(user.timeOutPremium);
        QCOMPARE(stored("user_status"), QStringLiteral("premium"));

        // The blanks around the name are cut before it is sent, and the result carries the cut
        // form too.
        const UserLoginModel renamed = runTask(auth().fetchCurrentUser(QStringLiteral(" نیلا جان ")));
        QCOMPARE(renamed.fullName, QStringLiteral("نیلا جان"));
        QCOMPARE(m_app->requests("/api/profiles/pf_1001").at(0)["body"]["json"].toObject(),
                 (QJsonObject{{"name", "نیلا جان"}}));
    }

    // Each of the three requests may fail without failing the call.
    void currentUserToleratesFailures()
    {
        m_app->signIn(QStringLiteral("pf_1001"));
        store().write("user_auth", QStringLiteral("kept@orvanta.test"));
        const Sandbox &sandbox = Sandbox::instance();
        sandbox.setAnswer({{"path", "/api/profiles/pf_1001"}, {"status", 500}});
        sandbox.setAnswer({{"path", "/api/auth/me"}, {"status", 500}});
        sandbox.setAnswer({{"path", "/api/subscription"}, {"status", 500}});
        const UserLoginModel user = runTask(auth().fetchCurrentUser(QStringLiteral("نیلا")));
        // The rename is tried twice and then given up. The wanted name still comes back as the
        // full name, as the last check shows.
        QCOMPARE(m_app->count("/api/profiles/pf_1001"), 2);
        // With all three requests failing, the tag and the address can only come from what was
        // held locally. The status falls back to free and the download limit stays unset.
        QCOMPARE(user.userTag, QStringLiteral("usr_demo_1001"));
        QCOMPARE(user.userAuth, QStringLiteral("kept@orvanta.test"));
        QCOMPARE(user.userStatus, QStringLiteral("free"));
        QVERIFY(!user.downloadMax);
        QCOMPARE(user.fullName, QStringLiteral("نیلا"));
    }

    // A rename that hangs is given 12 s per attempt, twice, on the clock.
    void currentUserCapsTheRename()
    {
        m_app->signIn(QStringLiteral("pf_1001"));
        // This delay passes in real time on the sandbox while the cap runs on the fake clock, so
        // the test is over long before the answer would come.
        Sandbox::instance().setAnswer({{"path", "/api/profiles/pf_1001"}, {"delay_ms", 13000}, {"json", QJsonObject()}});
        // Set up after the sign-in but before the call, so that the cap's timer runs on it.
        FakeClock clock(QDateTime::currentDateTime());
        // Counts requests as the client sends them, so a second attempt made too early shows even
        // before the sandbox has logged it.
        const auto tap = ClientTap::on(locator().get<LunaveoApiClient>().httpClient());
        // Started but not awaited: the test has to move the clock while the rename hangs.
        auto call = auth().fetchCurrentUser(QStringLiteral("نیلا"));
        QTRY_COMPARE(m_app->count("/api/profiles/pf_1001"), 1);
        // One millisecond before the cap the first attempt must still be the only one.
        clock.advance(V2AuthService::profileRenameCapMs - 1);
        QCOMPARE(tap->sent(QStringLiteral("/api/profiles/pf_1001")), 1);
        QCOMPARE(m_app->count("/api/profiles/pf_1001"), 1);
        clock.advance(1);
        // Waits for the second attempt to arrive before moving on; advancing sooner could pass the
        // cap before its timer had started.
        QTRY_COMPARE(m_app->count("/api/profiles/pf_1001"), 2);
        clock.advance(V2AuthService::profileRenameCapMs);
        const UserLoginModel user = runTask(std::move(call));
        QCOMPARE(user.fullName, QStringLiteral("نیلا"));
        // Giving up on the rename does not end the call: the user is still fetched, once.
        QCOMPARE(m_app->count("/api/auth/me"), 1);
    }
};

// The class is defined in a .cpp file, so the moc output for its Q_OBJECT has to be included
// below.
QTEST_GUILESS_MAIN(TestItV2AuthService)
#include "tst_it_v2_auth_service.moc"
