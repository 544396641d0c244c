#include "app/core/api/lunaveo_api_client.h"
#include "app/core/routes/app_routes.h"
#include "app/core/screens/domain_addressing_screen_controller.h"
#include "app/core/screens/splash_screen_controller.h"
#include "app/core/services/domain_directory.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/app_update_service.h"
#include "platform/dotenv.h"
#include "platform/package_info.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_dialog_presenter.h"
#include "tests/support/sandbox_base.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/test_services.h"
#include "toolkit/router.h"
#include "test_paths.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {
const QString kEdge = QStringLiteral("/api/health/edge");
const QString kUnreachableText = QStringLiteral("دامنه‌های API در دسترس نیستند. آخرین فهرست دامنه‌ها نگه داشته شد.");
} // namespace

// The road to home against the sandbox, with the app's own update check and
// base search: a signed "required" answer keeps the splash behind the force
// overlay, and an addressing screen whose bases all fail leaves by itself
// once they answer again.
class TestItStartRoad : public QObject
{
    Q_OBJECT

    SandboxApi api;
    std::unique_ptr<QSignalSpy> m_navigations;
    std::shared_ptr<FakeDialogPresenter> m_dialogs;

    QStringList navigatedRoutes() const
    {
        QStringList out;
        for (const auto &args : *m_navigations)
            out << args.at(1).toString();
        return out;
    }

    void setUpdateAnswer(const QJsonObject &settings)
    {
        api.sandbox().control(QStringLiteral("POST"), QStringLiteral("update-check"), settings);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        qRegisterMetaType<Router::Verb>();
        qRegisterMetaType<AppUpdateCheckResult>();
        registerAppRoutes(Router::instance());
    }
    void init()
    {
        PackageInfo info = PackageInfo::current();
        info.version = QStringLiteral("1.0.0");
        info.buildNumber = QStringLiteral("42");
        info.installerStore = QString();
        PackageInfo::overrideForTest(info);
        api.start();
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("true"));
        DotEnv::instance().set(QStringLiteral("DOMAIN_MANIFEST_PUBLIC_KEY_FILE"),
                               QStringLiteral(LUNAVEO_FIXTURES_DIR "/domain_manifest/test_public_key.pem"));
        runTask(localStoreWrite(StoredKeys::notFirstTime, false));
        useScriptedStartup();
        m_dialogs = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
        m_dialogs->holdAnswers = true;
        Router::instance().resetForTest();
        Router::instance().offAll(AppRoutes::splash);
        m_navigations = std::make_unique<QSignalSpy>(&Router::instance(), &Router::navigated);
    }
    void cleanup()
    {
        m_navigations.reset();
        m_dialogs.reset();
        api.stop();
        PackageInfo::resetForTest();
    }

    // The check reaches the sandbox, the signature holds, the overlay is up,
    // and the splash never moves on.
    void signedRequiredUpdateBlocksTheSplash()
    {
        setUpdateAnswer(QJsonObject{{"mode", "required"}, {"signed", true}});
        putSeam<ApiBaseBootstrap>(std::make_shared<SandboxApiBase>());
        QPointer<SplashScreenController> splash = new SplashScreenController(this);
        splash->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->shown.size(), 1, 15000);
        QCOMPARE(m_dialogs->shown.at(0).dialog, AppUpdateService::forceUpdateView);
        QCOMPARE(api.requests(QStringLiteral("/api/app/update-check")).size(), 1);
        // The overlay ends the road: a gate that let it on would have led to
        // the next screen in the same step.
        QCOMPARE(navigatedRoutes(), QStringList{});
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::splash);
        delete splash;
    }

    // The same answer with its manifest changed after signing is refused:
    // the app goes on as if no check had answered.
    void tamperedRequiredUpdateLetsTheAppOn()
    {
        setUpdateAnswer(QJsonObject{{"mode", "required"}, {"signed", true}, {"tamper", true}});
        putSeam<ApiBaseBootstrap>(std::make_shared<SandboxApiBase>());
        QPointer<SplashScreenController> splash = new SplashScreenController(this);
        splash->start();
        QTRY_COMPARE_WITH_TIMEOUT(Router::instance().currentRoute(), AppRoutes::home, 15000);
        QCOMPARE(m_dialogs->shown.size(), 0);
        delete splash;
    }

    void addressingLeavesOnceBasesAnswer_data()
    {
        QTest::addColumn<bool>("firstLaunch");
        QTest::addColumn<QString>("route");
        QTest::newRow("later launch: home") << false << "/home";
        QTest::newRow("first launch: onboarding") << true << "/onboard";
    }
    void addressingLeavesOnceBasesAnswer()
    {
        QFETCH(bool, firstLaunch);
        QFETCH(QString, route);
        FakeClock clock;
        // The network itself is up (the probe reaches a listening port); only
        // the API's health answers fail.
        QTcpServer listening;
        QVERIFY(listening.listen(QHostAddress::LocalHost));
        DotEnv::instance().set(QStringLiteral("SKIP_FORCE_UPDATE_CHECK"), QStringLiteral("true"));
        DotEnv::instance().set(QStringLiteral("REACHABILITY_PROBE_HOST"), QStringLiteral("127.0.0.1"));
        DotEnv::instance().set(QStringLiteral("REACHABILITY_PROBE_PORT"), QString::number(listening.serverPort()));
        api.sandbox().setAnswer(0, QJsonObject{{"path", kEdge}, {"status", 503}, {"json", QJsonObject{{"message", "down"}}}});
        api.sandbox().setAnswer(0, QJsonObject{{"path", "/api/health"}, {"status", 503}, {"json", QJsonObject{{"message", "down"}}}});

        Router::instance().offAll(AppRoutes::domainAddressing, QVariantMap{{QStringLiteral("isFirstLaunch"), firstLaunch}});
        QPointer<DomainAddressingScreenController> screen = new DomainAddressingScreenController(this);
        screen->setPage(Router::instance().currentEntry());
        screen->start();
        QTRY_VERIFY_WITH_TIMEOUT(screen->failed(), 15000);
        QCOMPARE(screen->statusText(), kUnreachableText);
        QVERIFY(screen->retryArmed());
        QVERIFY(api.sandbox().requests(0, kEdge).size() >= 1);
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::domainAddressing);

        // The bases answer again; the armed retry finds one with no tap.
        api.sandbox().reset();
        const auto nextRetryAt = locator().get<DomainDirectory>().nextRetryAt();
        clock.advance(DomainAddressingScreenController::retryDelayMs(nextRetryAt, Clock::instance().now()));
        QTRY_COMPARE_WITH_TIMEOUT(Router::instance().currentRoute(), route, 15000);
        QCOMPARE(Router::instance().depth(), 1);
        QVERIFY(!screen->failed());
        delete screen;
    }
};

QTEST_GUILESS_MAIN(TestItStartRoad)
#include "tst_it_start_road.moc"
