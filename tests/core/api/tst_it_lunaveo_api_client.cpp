/*
 * Exercises the v2 client against the sandbox: the headers and query values it adds, the renewal
 * of a stale access token, and the restoring of a saved session. init() sets up the environment,
 * store and services and then initialises the client; signIn() saves a session that the sandbox
 * knows, and control() or setAnswer() decide how the server reacts next. The tests then compare
 * the server's request log with what V2Session holds, because a renewal shows in both.
 */
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/api/v2_session.h"
#include "app/core/api/v2_token_refresh.h"
#include "app/core/services/secure_storage_service.h"
#include "platform/dotenv.h"
#include "tests/support/fake_keychain.h"
#include "tests/support/http_failures.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>
#include <vector>

namespace {
// The credentials as first issued, kept so that a test can compare them with what the session
// holds after a renewal.
struct SignedIn
{
    QString accessToken;
    QString refreshToken;
    QString userId;
};

// Each call's status, or 0 when it failed without an answer.
QCoro::Task<QList<int>> statusesOf(std::vector<QCoro::Task<HttpResponse>> calls)
{
    // The vector is a by-value parameter, so the coroutine owns the tasks while it is suspended; a
    // reference could outlive the caller's vector.
    QList<int> statuses;
    // Waiting in order does not put the calls in order: a QCoro task starts running when it is
    // created, so they are already under way together and this loop just collects their results.
    for (auto &call : calls) {
        int status = 0;
        try {
            status = (co_await std::move(call)).statusCode;
        } catch (const HttpException &error) {
            status = error.statusCode().value_or(0);
        }
        statuses.append(status);
    }
    co_return statuses;
}

// The time that many seconds from now as ISO text in UTC, with negative values in the past:
// isoIn(-60) is a minute ago. The UTC mark in the text keeps it the same instant in whatever zone
// it is parsed.
QString isoIn(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODate);
}
} // namespace

class TestItLunaveoApiClient : public QObject
{
    Q_OBJECT

    const Sandbox &sandbox = Sandbox::instance();
    std::unique_ptr<TempKeyValueStore> m_store;
    std::shared_ptr<FakeKeychain> m_keychain;

    LunaveoApiClient &client() { return locator().get<LunaveoApiClient>(); }
    V2Session &session() { return locator().get<V2Session>(); }

    // A session the sandbox knows, saved as a sign-in saves it.
    SignedIn signIn(const QJsonObject &options = {}, std::optional<QString> profileId = std::nullopt)
    {
        // The options go to the sandbox as they are and shape the session, for example its access
        // token lifetime, a slow renewal, or a renewal that brings no new refresh token.
        const QJsonObject answer = sandbox.control(QStringLiteral("POST"), QStringLiteral("auth/session"), options)
                                       .toObject();
        const SignedIn signedIn{answer.value(QStringLiteral("access_token")).toString(),
                                answer.value(QStringLiteral("refresh_token")).toString(),
                                answer.value(QStringLiteral("user_id")).toString()};
        runTask(session().saveLogin(signedIn.accessToken, signedIn.refreshToken, signedIn.userId,
                                    QStringLiteral("dev-1"), profileId));
        return signedIn;
    }

    // Counts from the reset in init(), so first tries, resends and refused requests are all
    // included.
    int logged(const QString &path) { return int(sandbox.requests(0, path).size()); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.error())); }

    void init()
    {
        sandbox.reset();
        auto &env = DotEnv::instance();
        env.clear();
        env.set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("true"));
        // With this trailing slash, basedAtTheConfiguredApi also checks the joining: the base must
        // end in one "/api", not in "//api".
        env.set(QStringLiteral("DEBUG_API_BASE_URL"), sandbox.url() + QStringLiteral("/"));
        m_store = std::make_unique<TempKeyValueStore>();
        m_keychain = installCoreServices();
        // Comes last, since the client is looked up among the services just installed and its base
        // address comes from the environment set above.
        runTask(client().init());
    }
    void cleanup()
    {
        m_store.reset();
        DotEnv::instance().clear();
    }

    void basedAtTheConfiguredApi()
    {
        QCOMPARE(client().baseUrl(), sandbox.url() + QStringLiteral("/api"));
        const HttpResponse edge = runTask(client().get(QStringLiteral("/health/edge")));
        QCOMPARE(edge.data.toMap().value(QStringLiteral("service")).toString(), QStringLiteral("lunaveo-api"));
        // The sandbox logs header names in lower case, so the lookups here and in the header test
        // use lower-case names.
        const QJsonObject seen = sandbox.requests(0, QStringLiteral("/api/health/edge")).at(0).toObject();
        const QJsonObject headers = seen.value(QStringLiteral("headers")).toObject();
        QCOMPARE(headers.value(QStringLiteral("accept")).toString(), QStringLiteral("application/json"));
        QCOMPARE(headers.value(QStringLiteral("x-app-version")).toString(), PackageInfo::current().version);
        QCOMPARE(headers.value(QStringLiteral("x-app-build")).toString(), PackageInfo::current().buildNumber);
        QCOMPARE(headers.value(QStringLiteral("x-app-features")).toString(), QStringLiteral("adm_download"));
    }

    // What the pipeline adds, by path, method and session state, as the
    // server saw it.
    void headersAndProfileQuery_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("query");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QVariantMap>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QString>("profileQuery");

        // What an ordinary signed-in request carries for the session saved in
        // headersAndProfileQuery(). The rows below use it as it is or copy it and change one
        // header.
        const QVariantMap signedIn{{"authorization", "Bearer at-1"}, {"x-profile-id", "prof-7"},
                                   {"x-app-channel", "full"}};
        const QStringList noProfile{"authorization", "x-profile-id", "x-profile-pin-token"};

        // The setup saves a session and a valid PIN, so the missing headers are due to the path
        // and not to a lack of anything to send.
        QTest::newRow("sign-in path with a query") << "POST" << "/auth/verify-otp?lang=fa" << QVariantMap() << "pin"
                                                   << QVariantMap{{"x-app-channel", "full"}} << noProfile << "";
        // This path shares the /auth prefix with the sign-in paths yet needs the token, so the
        // prefix alone cannot decide which requests go without it.
        QTest::newRow("current user is not a sign-in path")
            << "GET" << "/auth/me" << QVariantMap() << "" << signedIn << QStringList{"x-robot-user"} << "";
        QTest::newRow("watch history GET") << "GET" << "/watch-history" << QVariantMap() << "" << signedIn
                                           << QStringList() << "prof-7";
        QTest::newRow("caller's profile_id kept")
            << "GET" << "/watch-history" << QVariantMap{{"profile_id", "prof-x"}, {"page", 2}} << "" << signedIn
            << QStringList() << "prof-x";
        // Same path as the GET above, but a POST gets no profile_id in its query; the profile
        // travels in the header alone. The movies row shows the same for a GET on another path.
        QTest::newRow("watch history POST") << "POST" << "/watch-history" << QVariantMap() << "" << signedIn
                                            << QStringList() << "";
        QTest::newRow("movies GET") << "GET" << "/movies/42" << QVariantMap() << "" << signedIn << QStringList()
                                    << "";
        QTest::newRow("layouts GET") << "GET" << "/layouts/home" << QVariantMap() << "" << signedIn
                                     << QStringList() << "prof-7";

        QVariantMap withPin = signedIn;
        withPin.insert("x-profile-pin-token", "pin-7");
        QTest::newRow("valid PIN") << "GET" << "/watchlist" << QVariantMap() << "pin" << withPin << QStringList()
                                   << "prof-7";
        // An unusable PIN does not stop the request: it goes out with the other session headers
        // and without the PIN token. An expiry that cannot be parsed counts as expired, not as
        // unlimited.
        QTest::newRow("expired PIN") << "GET" << "/watchlist" << QVariantMap() << "pin-expired" << signedIn
                                     << QStringList{"x-profile-pin-token"} << "prof-7";
        QTest::newRow("PIN expiry not a date") << "GET" << "/watchlist" << QVariantMap() << "pin-unparsable"
                                               << signedIn << QStringList{"x-profile-pin-token"} << "prof-7";
        QVariantMap otherProfile = signedIn;
        otherProfile.insert("x-profile-id", "prof-8");
        QTest::newRow("PIN of another profile") << "GET" << "/watchlist" << QVariantMap() << "pin-other-profile"
                                                << otherProfile << QStringList{"x-profile-pin-token"} << "prof-8";
        QVariantMap robot = signedIn;
        robot.insert("x-robot-user", "1");
        QTest::newRow("demo catalogue account") << "GET" << "/movies" << QVariantMap() << "robot" << robot
                                                << QStringList() << "";
    }
    void headersAndProfileQuery()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QVariantMap, query);
        QFETCH(QString, setup);
        QFETCH(QVariantMap, present);
        QFETCH(QStringList, absent);
        QFETCH(QString, profileQuery);

        sandbox.setAnswer({{"path", "/api/*"}, {"json", QJsonObject{{"ok", true}}}});
        // Made-up tokens are enough here, because the answer set above covers every /api path.
        // They also let the rows compare headers with fixed texts.
        runTask(session().saveLogin(QStringLiteral("at-1"), QStringLiteral("rt-1"), QStringLiteral("user-1"),
                                    QStringLiteral("dev-1"), QStringLiteral("prof-7")));
        if (setup.startsWith(QLatin1String("pin"))) {
            // One hour ahead unless the setup says otherwise. "pin-other-profile" keeps this valid
            // expiry, so the change of profile is the one reason left to withhold the PIN.
            QString until = isoIn(3600);
            if (setup == QLatin1String("pin-expired"))
                until = isoIn(-60);
            else if (setup == QLatin1String("pin-unparsable"))
                until = QStringLiteral("next week");
            runTask(session().setProfilePin(QStringLiteral("pin-7"), QStringLiteral("prof-7"), until));
            // The order matters: the PIN is saved for prof-7 first, and then prof-8 becomes the
            // current profile, which leaves a PIN that belongs to someone else's profile.
            if (setup == QLatin1String("pin-other-profile"))
                runTask(session().selectProfile(QStringLiteral("prof-8")));
        } else if (setup == QLatin1String("robot")) {
            KeyValueStore::instance().write(QStringLiteral("is_robot_user"), true);
        }

        if (method == QLatin1String("GET"))
            runTask(client().get(path, query));
        else
            runTask(client().post(path, QJsonObject{{"code", "123456"}}));

        const QJsonArray log = sandbox.requests();
        // Exactly one entry means that no renewal or extra call slipped in, so entry 0 is the
        // request under test.
        QCOMPARE(log.size(), 1);
        const QJsonObject seen = log.at(0).toObject();
        const QJsonObject headers = seen.value(QStringLiteral("headers")).toObject();
        for (auto it = present.cbegin(); it != present.cend(); ++it)
            QCOMPARE(headers.value(it.key()).toString(), it.value().toString());
        for (const QString &name : absent)
            QVERIFY2(!headers.contains(name), qPrintable(name));
        const QJsonObject sentQuery = seen.value(QStringLiteral("query")).toObject();
        if (profileQuery.isEmpty())
            QVERIFY(!sentQuery.contains(QStringLiteral("profile_id")));
        else
            QCOMPARE(sentQuery.value(QStringLiteral("profile_id")).toString(), profileQuery);
        if (path.contains(QLatin1Char('?')))
            QCOMPARE(sentQuery.value(QStringLiteral("lang")).toString(), QStringLiteral("fa"));
    }

    // The renewal is shared: every request that meets the stale token waits
    // for the one renewal and is resent once.
    void staleTokenRenewsOnceForParallelRequests()
    {
        // The 300 ms delay holds the renewal open, so that the other requests can meet their own
        // 401 while it is still running.
        const SignedIn before = signIn({{"refresh_delay_ms", 300}});
        // The token goes stale on the server while the client still holds it as good, so the
        // client learns of it from a 401.
        sandbox.control(QStringLiteral("POST"), QStringLiteral("auth/expire"));

        std::vector<QCoro::Task<HttpResponse>> calls;
        for (int i = 0; i < 5; ++i)
            calls.push_back(client().get(QStringLiteral("/auth/me")));
        QCOMPARE(runTask(statusesOf(std::move(calls))), QList<int>(5, 200));

        QCOMPARE(logged(QStringLiteral("/api/auth/refresh")), 1);
        // Five first tries answered with 401 plus five resends make ten. More would mean that a
        // request was resent twice.
        QCOMPARE(logged(QStringLiteral("/api/auth/me")), 10);
        QVERIFY(!client().isRefreshing());
        const auto access = runTask(session().accessToken());
        // The server issued a new pair, so both tokens must differ from the ones saved at sign-in.
        // A kept old refresh token would leave the next renewal with a replaced one.
        QVERIFY(access && !access->isEmpty() && *access != before.accessToken);
        const auto refresh = runTask(session().refreshToken());
        QVERIFY(refresh && *refresh != before.refreshToken);
        // The renewal carried the token and none of the session headers.
        const QJsonObject renewal = sandbox.requests(0, QStringLiteral("/api/auth/refresh")).at(0).toObject();
        QCOMPARE(renewal[QStringLiteral("body")][QStringLiteral("json")][QStringLiteral("refresh_token")].toString(),
                 before.refreshToken);
        QVERIFY(!renewal[QStringLiteral("headers")].toObject().contains(QStringLiteral("authorization")));
        QVERIFY(!renewal[QStringLiteral("headers")].toObject().contains(QStringLiteral("x-app-channel")));
    }

    void renewalWithoutNewRefreshTokenKeepsTheOldOne()
    {
        // With rotate off, the renewal brings a new access token but no refresh token. The saved
        // one must survive, or the next renewal would have nothing to send.
        const SignedIn before = signIn({{"rotate", false}});
        sandbox.control(QStringLiteral("POST"), QStringLiteral("auth/expire"));
        QCOMPARE(runTask(client().get(QStringLiteral("/auth/me"))).statusCode, 200);
        QCOMPARE(runTask(session().refreshToken()), std::optional<QString>(before.refreshToken));
        QVERIFY(runTask(session().accessToken()) != std::optional<QString>(before.accessToken));
    }

    void unusableRenewalAnswerChangesNothing_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        // This answer does hold a new refresh token. If the fields were saved one by one, rt-new
        // would end up beside the old access token; the answer has to be taken whole or not at
        // all.
        QTest::newRow("empty access token") << QJsonValue(QJsonObject{{"access_token", ""}, {"refresh_token", "rt-new"}});
        QTest::newRow("not an object") << QJsonValue(QJsonArray{1, 2});
    }
    void unusableRenewalAnswerChangesNothing()
    {
        QFETCH(QJsonValue, answer);
        const SignedIn before = signIn();
        sandbox.setAnswer({{"path", "/api/auth/refresh"}, {"json", answer}});
        // Calls the renewal directly, without a 401 to set it off. An unusable answer is reported
        // as false, and the session stays signed in.
        QVERIFY(!runTask(locator().get<V2TokenRefresh>().refresh()));
        QCOMPARE(runTask(session().accessToken()), std::optional<QString>(before.accessToken));
        QCOMPARE(runTask(session().refreshToken()), std::optional<QString>(before.refreshToken));
        QVERIFY(session().hasSession());
    }

    // A wrong one-time code costs neither a renewal nor a second attempt.
    void unauthorizedSignInIsTheAnswer()
    {
        // The saved session makes a renewal possible, so the missing refresh request below shows
        // that a 401 on a sign-in path is taken as the final answer.
        signIn();
        sandbox.setAnswer({{"path", "/api/auth/verify-otp"},
                           {"status", 401},
                           {"json", QJsonObject{{"message", "کد وارد شده صحیح نیست"}, {"error_code", "invalid_otp"}}}});
        const auto error = failureOf(client().post(QStringLiteral("/auth/verify-otp"), QJsonObject{{"code", "000000"}}));
        QVERIFY(error);
        QCOMPARE(error->statusCode(), std::optional<int>(401));
        QCOMPARE(error->serverMessage(), QStringLiteral("کد وارد شده صحیح نیست"));
        QCOMPARE(logged(QStringLiteral("/api/auth/verify-otp")), 1);
        QCOMPARE(logged(QStringLiteral("/api/auth/refresh")), 0);
        QVERIFY(session().hasSession());
    }

    void refusedRenewal_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("401 clears the session") << 401 << true;
        QTest::newRow("403 clears the session") << 403 << true;
        // A 401 or 403 says that the refresh token itself is refused, so keeping it is pointless.
        // A 500 says nothing about the token, which may still work later.
        QTest::newRow("500 keeps it") << 500 << false;
    }
    void refusedRenewal()
    {
        QFETCH(int, status);
        QFETCH(bool, cleared);
        signIn();
        sandbox.control(QStringLiteral("POST"), QStringLiteral("auth/expire"));
        sandbox.setAnswer({{"path", "/api/auth/refresh"}, {"status", status}, {"json", QJsonObject{{"message", "no"}}}});

        const auto error = failureOf(client().get(QStringLiteral("/auth/me")));
        QVERIFY(error);
        // The caller gets the 401 of its own request, not the status of the renewal: in the 500
        // row this is still 401.
        QCOMPARE(error->statusCode(), std::optional<int>(401));
        // Without a new token there is no resend, so the request is logged once.
        QCOMPARE(logged(QStringLiteral("/api/auth/me")), 1);
        QCOMPARE(logged(QStringLiteral("/api/auth/refresh")), 1);
        QCOMPARE(session().hasSession(), !cleared);
        QCOMPARE(runTask(session().accessToken()).has_value(), !cleared);
    }

    void restoreSession_data()
    {
        QTest::addColumn<int>("accessLifetime");
        QTest::addColumn<int>("renewals");
        // Together the two rows place the limit for renewing early somewhere from 100 to 200
        // seconds of remaining lifetime, without fixing the exact value.
        QTest::newRow("expires in 200 s: used as it is") << 200 << 0;
        QTest::newRow("expires in 100 s: renewed") << 100 << 1;
    }
    void restoreSession()
    {
        QFETCH(int, accessLifetime);
        QFETCH(int, renewals);
        signIn({{"access_ttl_s", accessLifetime}});
        // Both rows restore the session with true; what differs is whether a renewal was needed on
        // the way.
        QCOMPARE(runTask(V2AuthService::restoreSession()), std::optional<bool>(true));
        QCOMPARE(logged(QStringLiteral("/api/auth/refresh")), renewals);
    }

    void restoreSessionWithoutOrWithRefusedSession()
    {
        // The result has three values: nullopt when there is no session to restore, true when it
        // is usable, and false when the server refused it. Without a session, no request is sent
        // either.
        QCOMPARE(runTask(V2AuthService::restoreSession()), std::optional<bool>());
        QCOMPARE(logged(QStringLiteral("/api/auth/refresh")), 0);

        // Thirty seconds is less than the 100 that already cause a renewal above, so restoring
        // must renew, and it meets the 401 set on the next line.
        signIn({{"access_ttl_s", 30}});
        sandbox.setAnswer({{"path", "/api/auth/refresh"}, {"status", 401}, {"json", QJsonObject()}});
        QCOMPARE(runTask(V2AuthService::restoreSession()), std::optional<bool>(false));
        QVERIFY(!session().hasSession());
    }
};

QTEST_GUILESS_MAIN(TestItLunaveoApiClient)
#include "tst_it_lunaveo_api_client.moc"
