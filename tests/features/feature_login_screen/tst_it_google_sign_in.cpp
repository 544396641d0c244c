#include "app/core/routes/app_routes.h"
#include "app/core/services/deep_link_service.h"
#include "app/core/services/local_store.h"
#include "app/core/services/profile_setup_guard.h"
#include "app/features/feature_login_screen/google/google_sign_in_macos_oauth.h"
#include "app/features/feature_login_screen/google/google_sign_in_web_button.h"
#include "app/features/feature_login_screen/presentation/sign_in_profile_controller.h"
#include "platform/app_links.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/peer_settle.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_browser.h"
#include "toolkit/async.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTest>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace {
const QString kGoogleLinkSocket = QStringLiteral("lunaveo-google-test-%1").arg(QCoreApplication::applicationPid());

// Plays the desktop's browser for the sandbox's Google page: the page is
// asked for without following its redirect, and the redirect to the app's
// scheme goes to the app as the desktop sends it, by a second start of the
// program with the link (with `socketName`), or straight to the link
// dispatcher (without).
class GoogleBrowserStandIn : public UrlLauncher, public std::enable_shared_from_this<GoogleBrowserStandIn>
{
public:
    QString socketName;
    // Runs just before the redirect is handed over.
    std::function<void()> beforeRedirect;
    QList<QUrl> opened;
    QList<QUrl> redirects;
    int handedOver = 0;

    QString openerProgram() const override { return QStringLiteral("google-browser-stand-in"); }
    bool launch(const QUrl &url) override
    {
        opened << url;
        startDetached(visit(shared_from_this(), url), QStringLiteral("google browser stand-in"));
        return true;
    }

private:
    // The visit keeps the stand-in, and its network with it, until it ends:
    // a test that failed may have let go of it meanwhile.
    static QCoro::Task<> visit(std::shared_ptr<GoogleBrowserStandIn> self, QUrl url)
    {
        const auto [status, location] = co_await browserGet(self->m_network, url);
        if (status != 302 || location.scheme() != QLatin1String("lunaveo"))
            co_return;
        self->redirects << location;
        if (self->beforeRedirect)
            self->beforeRedirect();
        if (self->socketName.isEmpty()) {
            DeepLinkService::dispatch(location);
            ++self->handedOver;
            co_return;
        }
        auto *program = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LUNAVEO_APP_LINKS_SOCKET"), self->socketName);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program->setProcessEnvironment(environment);
        QObject::connect(program, &QProcess::finished, program, [self, program](int exitCode) {
            if (exitCode == 0)
                ++self->handedOver;
            program->deleteLater();
        });
        program->start(QStringLiteral(LUNAVEO_APP_BINARY), {location.toString(QUrl::FullyEncoded)});
    }

    QNetworkAccessManager m_network;
};

QString googleQueryValue(const QUrl &url, const char *key)
{
    return QUrlQuery(url).queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}
} // namespace

// The browser sign-in against the sandbox's stand-in Google provider and the
// service: the redirects and token answers the flow meets, the backend step
// in both server generations, and the whole road through a second start of
// the program to the profile completion screen.
class TestItGoogleSignIn : public QObject
{
    Q_OBJECT

    SandboxApi api;
    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<OverlayHost> m_overlay;
    std::shared_ptr<GoogleBrowserStandIn> m_browser;
    QString m_clientId;

    const Sandbox &sandbox() const { return api.sandbox(); }
    void redirectWith(const QJsonObject &options)
    {
        sandbox().control(QStringLiteral("POST"), QStringLiteral("google/redirect"), options);
    }
    void tokenAnswer(const QString &answer)
    {
        sandbox().control(QStringLiteral("POST"), QStringLiteral("google/token"), QJsonObject{{"answer", answer}});
    }
    QJsonArray exchanges() const
    {
        return sandbox().control(QStringLiteral("GET"), QStringLiteral("google/state"))["exchanges"].toArray();
    }
    QString snackMessage() const { return m_overlay->snackProperties().value(QStringLiteral("message")).toString(); }

    // The flow's outcome: "tokens <email>", "none", or what it threw.
    QString signInOutcome()
    {
        try {
            const std::optional<GoogleOAuthTokens> tokens = runWithPeer(*m_clock, GoogleSignInMacosOAuth::signIn());
            return tokens ? QStringLiteral("tokens ") + tokens->email : QStringLiteral("none");
        } catch (const HttpException &error) {
            return QStringLiteral("http %1").arg(error.statusCode().value_or(0));
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
    }

    // Presses the button and waits until its sign-in has ended.
    void pressAndSettle(GoogleSignInWebButtonController &button)
    {
        button.press();
        QVERIFY(button.signingIn());
        QVERIFY(settleWithPeer(*m_clock, [&button] { return !button.signingIn(); }));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(sandbox().isRunning(), qPrintable(sandbox().error()));
        registerAppRoutes(Router::instance());
        QVERIFY(AppLinks::instance().listen(kGoogleLinkSocket));
        m_clientId = sandbox().control(QStringLiteral("GET"), QStringLiteral("google/state"))["client_id"].toString();
        QVERIFY(!m_clientId.isEmpty());
    }
    void init()
    {
        api.start();
        // The links reach the steps through this registry's subscription.
        DeepLinkService::start();
        api.useLegacyApi(false);
        auto &env = DotEnv::instance();
        env.set(QStringLiteral("GOOGLE_OAUTH_CLIENT_ID"), m_clientId);
        env.set(QStringLiteral("GOOGLE_OAUTH_AUTHORIZATION_ENDPOINT"), sandbox().url() + QStringLiteral("/o/oauth2/v2/auth"));
        env.set(QStringLiteral("GOOGLE_OAUTH_TOKEN_ENDPOINT"), sandbox().url() + QStringLiteral("/token"));
        m_clock = std::make_unique<FakeClock>(QDateTime::currentDateTime());
        m_overlay = std::make_shared<OverlayHost>();
        locator().put<OverlayHost>(m_overlay);
        m_browser = std::make_shared<GoogleBrowserStandIn>();
        locator().put<UrlLauncher>(m_browser);
        Router::instance().resetForTest();
        Router::instance().offAll(AppRoutes::home);
        Router::instance().toNamed(AppRoutes::loginScreen);
        redirectWith({{"mode", "code"}});
    }
    void cleanup()
    {
        GoogleSignInMacosOAuth::cancelPendingCallback();
        Router::instance().resetForTest();
        // A visit still under way keeps the stand-in: what a step gave it
        // to run may point at the step's locals.
        m_browser->beforeRedirect = {};
        m_browser.reset();
        m_clock.reset();
        api.stop();
    }

    void redirects_data()
    {
        QTest::addColumn<QJsonObject>("redirect");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("a code") << QJsonObject{{"mode", "code"}} << "tokens sara.rezaei@gmail.orvanta.test";
        QTest::newRow("the second account") << QJsonObject{{"mode", "code"}, {"account", 1}}
                                            << "tokens omid.karimi@gmail.orvanta.test";
        QTest::newRow("another state") << QJsonObject{{"mode", "wrong_state"}} << GoogleSignInMacosOAuth::badStateText;
        QTest::newRow("declined") << QJsonObject{{"mode", "access_denied"}} << "none";
        QTest::newRow("another error") << QJsonObject{{"mode", "error"}, {"error", "invalid_scope"}} << "invalid_scope";
        QTest::newRow("no code") << QJsonObject{{"mode", "no_code"}} << GoogleSignInMacosOAuth::noCodeText;
    }
    void redirects()
    {
        QFETCH(QJsonObject, redirect);
        QFETCH(QString, outcome);
        redirectWith(redirect);
        QCOMPARE(signInOutcome(), outcome);
        QVERIFY(!GoogleSignInMacosOAuth::isAwaitingCallback());
        // Only a redirect with a code reaches the token endpoint.
        QCOMPARE(exchanges().size(), outcome.startsWith(QLatin1String("tokens")) ? 1 : 0);
    }

    void tokenAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("empty") << "empty" << GoogleSignInMacosOAuth::emptyTokenAnswerText;
        QTest::newRow("no id token") << "no_id_token" << GoogleSignInMacosOAuth::noIdTokenText;
        QTest::newRow("one part: no claims") << "one_part" << "tokens ";
        QTest::newRow("payload needs ==") << "padded" << "tokens sara.rezaei@gmail.orvanta.test";
        QTest::newRow("server error") << "server_error" << "http 500";
    }
    void tokenAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, outcome);
        tokenAnswer(answer);
        QCOMPARE(signInOutcome(), outcome);
        QVERIFY(!GoogleSignInMacosOAuth::isAwaitingCallback());
        // The exchange itself passed the provider's checks, PKCE included.
        const QJsonArray done = exchanges();
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first()["pkce"].toBool(), true);
        // The code was spent.
        const QJsonObject request = api.onlyRequest(QStringLiteral("/token"));
        const QString form = request["body"].toObject()["text"].toString();
        QVERIFY2(form.contains(QStringLiteral("grant_type=authorization_code")), qPrintable(form));
        QVERIFY2(form.contains(QStringLiteral("redirect_uri=lunaveo%3A%2Foauth2callback")), qPrintable(form));
    }

    // A token without claims still goes to the service, which refuses it:
    // the refusal is shown and nothing is recorded.
    void aTokenWithoutClaimsStillReachesTheBackend()
    {
        tokenAnswer(QStringLiteral("one_part"));
        GoogleSignInWebButtonController button;
        pressAndSettle(button);
        QCOMPARE(jsonBodyOf(api.onlyRequest(QStringLiteral("/api/auth/google")))["id_token"].toString(),
                 QStringLiteral("sandbox-one-part-id-token"));
        QCOMPARE(snackMessage(), QStringLiteral("ورود با گوگل تأیید نشد"));
        QVERIFY(!localStoreRead(ProfileSetupGuard::pendingIdentityKey).isValid());
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::loginScreen);
    }

    // The page closed while the browser was out: the tokens arrive to no
    // button, and nothing goes to the service.
    void theButtonGoneBeforeTheTokensSendsNothing()
    {
        LogCapture log;
        auto button = std::make_unique<GoogleSignInWebButtonController>();
        m_browser->beforeRedirect = [&button] { button.reset(); };
        button->press();
        QVERIFY(settleWithPeer(*m_clock, [&log] {
            return !log.matching(QStringLiteral("Google macOS OAuth error: the sign-in page closed")).isEmpty();
        }));
        QCOMPARE(exchanges().size(), 1);
        QCOMPARE(api.requests(QStringLiteral("/api/auth/google")).size(), 0);
        QVERIFY(!localStoreRead(ProfileSetupGuard::pendingIdentityKey).isValid());
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::loginScreen);
        QVERIFY(snackMessage().isEmpty());
    }

    // Legacy interface: no backend request at the button; the completion
    // screen carries the account id and the id token, and the legacy
    // sign-in sends the token, which the server checks against the id.
    void legacyCompletionSendsTheIdToken()
    {
        api.useLegacyApi(true);
        auto &env = DotEnv::instance();
        env.set(QStringLiteral("GOOGLE_OAUTH_AUTHORIZATION_ENDPOINT"), sandbox().url() + QStringLiteral("/o/oauth2/v2/auth"));
        env.set(QStringLiteral("GOOGLE_OAUTH_TOKEN_ENDPOINT"), sandbox().url() + QStringLiteral("/token"));
        GoogleSignInWebButtonController button;
        pressAndSettle(button);
        QCOMPARE(api.requests(QStringLiteral("/api/auth/google")).size(), 0);
        QVERIFY(settleWithPeer(*m_clock, [] {
            return Router::instance().currentRoute() == QStringLiteral("/SignInProfileScreen");
        }));
        const SignInParams params = Router::instance().current()->arguments.value<SignInParams>();
        QVERIFY(params.useGoogle);
        QCOMPARE(params.identity, QStringLiteral("sara.rezaei@gmail.orvanta.test"));
        QCOMPARE(params.googleId, QStringLiteral("109876543210987654321"));
        QVERIFY(params.googleToken.has_value());
        QCOMPARE(GoogleSignInMacosOAuth::decodeJwtPayload(*params.googleToken).value("sub").toString(), params.googleId);
        // Kept in memory only.
        QCOMPARE(localStoreAsText(ProfileSetupGuard::pendingMethodKey), QStringLiteral("google"));
        const QString signature = params.googleToken->section(QLatin1Char('.'), 2);
        for (const QString &key : KeyValueStore::instance().keys())
            QVERIFY2(!localStoreAsText(key).contains(signature), qPrintable(key));

        SignInProfileController profile;
        profile.setPage(Router::instance().currentEntry());
        QVERIFY(settleWithPeer(*m_clock, [&profile] { return profile.loadStatus() == PageStatus::success; }));
        profile.setName(QStringLiteral("سارا"));
        runWithPeer(*m_clock, profile.submit());
        QCOMPARE(profile.submitStatus(), PageStatus::success);
        const QString form = api.onlyRequest(QStringLiteral("/v10/orvanta/login_v2.php"))["body"].toObject()["text"].toString();
        QVERIFY2(form.contains(QStringLiteral("google_id=109876543210987654321")), qPrintable(form));
        QVERIFY2(form.contains(QStringLiteral("google_token=") + QUrl::toPercentEncoding(*params.googleToken)),
                 qPrintable(form));
        QVERIFY2(form.contains(QStringLiteral("sign_in_method=google")), qPrintable(form));
    }

    // The whole road: the press opens the provider's page in the browser,
    // the redirect comes back through a second start of the program, the
    // code is exchanged and the service signs the account in; the pending
    // set-up is recorded and the completion screen opens with the e-mail
    // and the Google name. The log holds neither the code nor the token.
    void endToEnd()
    {
        LogCapture log;
        m_browser->socketName = kGoogleLinkSocket;
        GoogleSignInWebButtonController button;
        pressAndSettle(button);
        QCOMPARE(m_browser->handedOver, 1);
        QVERIFY(settleWithPeer(*m_clock, [] {
            return Router::instance().currentRoute() == QStringLiteral("/SignInProfileScreen");
        }));
        QCOMPARE(Router::instance().depth(), 2);

        const QJsonArray done = exchanges();
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first()["ok"].toBool(), true);
        QCOMPARE(done.first()["pkce"].toBool(), true);
        const QJsonObject backend = jsonBodyOf(api.onlyRequest(QStringLiteral("/api/auth/google")));
        const QString idToken = backend["id_token"].toString();
        QCOMPARE(idToken.count(QLatin1Char('.')), 2);
        QCOMPARE(backend["display_name"].toString(), QStringLiteral("سارا رضایی"));

        QCOMPARE(localStoreRead(ProfileSetupGuard::setupCompletedKey), QVariant(false));
        QCOMPARE(localStoreAsText(ProfileSetupGuard::pendingIdentityKey), QStringLiteral("sara.rezaei@gmail.orvanta.test"));
        QCOMPARE(localStoreAsText(ProfileSetupGuard::pendingMethodKey), QStringLiteral("google"));
        QCOMPARE(localStoreAsText(ProfileSetupGuard::pendingDisplayNameKey), QStringLiteral("سارا رضایی"));

        SignInProfileController profile;
        profile.setPage(Router::instance().currentEntry());
        QVERIFY(settleWithPeer(*m_clock, [&profile] { return profile.loadStatus() == PageStatus::success; }));
        QCOMPARE(profile.contact(), QStringLiteral("sara.rezaei@gmail.orvanta.test"));
        QCOMPARE(profile.name(), QStringLiteral("سارا"));
        QCOMPARE(profile.familyName(), QStringLiteral("رضایی"));

        QCOMPARE(m_browser->redirects.size(), 1);
        const QString code = googleQueryValue(m_browser->redirects.first(), "code");
        QVERIFY(!code.isEmpty());
        QVERIFY(!log.matching(QStringLiteral("Google macOS OAuth callback: lunaveo:/oauth2callback")).isEmpty());
        const QString encodedCode = QString::fromLatin1(QUrl::toPercentEncoding(code));
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains(code) && !line.contains(encodedCode), qPrintable(line));
            QVERIFY2(!line.contains(idToken.section(QLatin1Char('.'), 2)), qPrintable(line));
        }
    }
};

QTEST_MAIN(TestItGoogleSignIn)
#include "tst_it_google_sign_in.moc"
