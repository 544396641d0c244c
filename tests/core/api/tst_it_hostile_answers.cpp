/*
 * Calls the v2 client and V2AuthService::syncSubscription while the sandbox serves odd bodies or
 * content types, and reads the effect from the entitlement keys in the store. init() signs in and
 * syncs once, so each test begins with a stored premium plan. A test then replaces the answer for
 * the subscription path, calls the client directly to see the error or the data, and syncs again
 * to see whether the stored plan changed.
 */
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/api/v2_session.h"
#include "app/core/services/stored_keys.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "tests/support/http_failures.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QJsonObject>
#include <QTest>

#include <memory>

// A server that answers 200 with something other than JSON: the v2 client
// reports a bad response, and the subscription refresh, a reader of it,
// takes its failure road (the entitlements stay as they were) instead of
// reading the page as a free plan.
class TestItHostileAnswers : public QObject
{
    Q_OBJECT

    const Sandbox &sandbox = Sandbox::instance();
    std::unique_ptr<TempKeyValueStore> m_store;
    QString m_accessToken;

    LunaveoApiClient &client() { return locator().get<LunaveoApiClient>(); }
    KeyValueStore &store() { return m_store->store(); }

    // The plan is stored under two keys, a boolean and a text, and both must tell the same story
    // after a sync.
    void expectPremium(bool premium)
    {
        QCOMPARE(store().read(StoredKeys::isPremium).toBool(), premium);
        QCOMPARE(store().read(StoredKeys::userStatus).toString(),
                 premium ? QStringLiteral("premium") : QStringLiteral("free"));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.error())); }

    void init()
    {
        sandbox.reset();
        DotEnv::instance().setValues({{"USE_LOCAL_API", "true"}, {"DEBUG_API_BASE_URL", sandbox.url()}});
        // The store comes before the services, and the services before client(), which looks the
        // client up in the locator.
        m_store = std::make_unique<TempKeyValueStore>();
        installCoreServices();
        runTask(client().init());
        const QJsonObject session =
            sandbox.control(QStringLiteral("POST"), QStringLiteral("auth/session")).toObject();
        m_accessToken = session[QStringLiteral("access_token")].toString();
        runTask(locator().get<V2Session>().saveLogin(m_accessToken, session[QStringLiteral("refresh_token")].toString(),
                                                     session[QStringLiteral("user_id")].toString(),
                                                     QStringLiteral("dev-1"), std::nullopt));
        // The demo user's plan is active.
        runTask(V2AuthService::syncSubscription());
        // A premium start gives the later checks their meaning: from a free plan, a broken page
        // misread as free would leave the same values as a refresh that failed properly.
        expectPremium(true);
    }
    void cleanup()
    {
        locator().reset();
        m_store.reset();
        DotEnv::instance().clear();
    }

    void brokenAnswerIsAFailure_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("start");
        QTest::newRow("invalid JSON as JSON") << "invalid_json" << R"({"data": [1, 2,)";
        QTest::newRow("HTML page") << "html" << "<!doctype html>";
    }
    void brokenAnswerIsAFailure()
    {
        QFETCH(QString, kind);
        QFETCH(QString, start);
        sandbox.setAnswer({{"path", "/api/subscription"}, {"kind", kind}});

        const auto error = failureOf(client().get(QStringLiteral("/subscription")));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::badResponse);
        // The error still carries status 200, because it is the body that failed. A caller that
        // looks at the status alone would take this for a success.
        QCOMPARE(error->statusCode(), 200);
        // The first bytes of the answer, for the log.
        QVERIFY2(error->responseData().toString().startsWith(start), qPrintable(error->responseData().toString()));

        LogCapture log;
        // The same broken answer now goes through the subscription refresh, which must finish
        // without throwing, log one failure and leave the plan premium.
        runTask(V2AuthService::syncSubscription());
        expectPremium(true);
        const QStringList failed = log.matching(QStringLiteral("[Subscription] refresh failed"));
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().contains(QLatin1String("not valid JSON")), qPrintable(failed.first()));
        // The refresh runs with the user's token, and its log lines must not contain it.
        QVERIFY(log.matching(m_accessToken).isEmpty());
    }

    // JSON that its server labels as plain text is still read as JSON.
    void jsonServedAsTextIsRead()
    {
        sandbox.control(QStringLiteral("POST"), QStringLiteral("subscription"), {{"state", "free"}});
        // Takes the server's own free-plan answer as the body to replay later. The state then goes
        // back to active, so the replayed body is the one source of a free plan, and the final
        // check can pass only if the sync read it.
        const QVariant free = runTask(client().get(QStringLiteral("/subscription"))).data;
        QVERIFY(free.toMap().contains(QStringLiteral("is_active")));
        sandbox.control(QStringLiteral("POST"), QStringLiteral("subscription"), {{"state", "active"}});
        sandbox.setAnswer({{"path", "/api/subscription"}, {"kind", "json_as_text"}, {"json", QJsonValue::fromVariant(free)}});

        const HttpResponse response = runTask(client().get(QStringLiteral("/subscription")));
        QVERIFY(response.headers.value(QStringLiteral("Content-Type")).startsWith(QLatin1String("text/plain")));
        // Equality with the earlier map shows that the body was parsed, not handed over as text.
        QCOMPARE(response.data, free);

        runTask(V2AuthService::syncSubscription());
        expectPremium(false);
    }
};

QTEST_GUILESS_MAIN(TestItHostileAnswers)
#include "tst_it_hostile_answers.moc"
