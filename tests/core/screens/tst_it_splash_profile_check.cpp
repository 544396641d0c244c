#include "app/core/screens/splash_screen_controller.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_profiles_service.h"
#include "app/core/api/v2_session.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "platform/dotenv.h"
#include "tests/support/sandbox_base.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/test_services.h"
#include "toolkit/router.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
// The PIN page: records the profiles it was opened for.
class RecordedPinPage : public ProfilePinPage
{
public:
    void open(QVariantMap profile) override { opened << profile; }
    QList<QVariantMap> opened;
};
} // namespace

// The splash's check of the stored profile, with the profiles service over
// the sandbox's account: pf_1002 is locked there, pf_1001 is not, and
// "pf_gone" is not one of its profiles.
//
// The check runs before home opens: a locked profile opens the PIN page (its
// PIN token forgotten), or the profile choice while there is no PIN page, and
// never home; a profile the server no longer lists opens the profile choice.
class TestItSplashProfileCheck : public QObject
{
    Q_OBJECT

    SandboxApi api;
    std::unique_ptr<QSignalSpy> m_navigations;
    std::shared_ptr<RecordedPinPage> m_pin;
    QPointer<SplashScreenController> m_splash;

    QStringList navigations() const
    {
        static const char *verbs[] = {"toNamed", "off", "offAll", "push", "back"};
        QStringList out;
        for (const auto &args : *m_navigations)
            out << QLatin1String(verbs[int(args.at(0).value<Router::Verb>())]) + QLatin1Char(' ') + args.at(1).toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        qRegisterMetaType<Router::Verb>();
        registerAppRoutes(Router::instance());
    }
    void init()
    {
        api.start();
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("true"));
        DotEnv::instance().set(QStringLiteral("SKIP_FORCE_UPDATE_CHECK"), QStringLiteral("true"));
        // Onboarding is done (the stored flag reads false once it is).
        runTask(localStoreWrite(StoredKeys::notFirstTime, false));
        // The mature-content question was answered on this device.
        runTask(localStoreWrite(QStringLiteral("mature_content_onboarding_done"), true));
        useScriptedStartup();
        putSeam<ApiBaseBootstrap>(std::make_shared<SandboxApiBase>());
        m_pin = putSeam<ProfilePinPage>(std::make_shared<RecordedPinPage>());
        Router::instance().resetForTest();
        Router::instance().offAll(AppRoutes::splash);
        m_navigations = std::make_unique<QSignalSpy>(&Router::instance(), &Router::navigated);
    }
    void cleanup()
    {
        delete m_splash;
        m_navigations.reset();
        api.stop();
    }

    void storedProfile_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("landing");
        QTest::addColumn<QString>("pinPageFor");
        QTest::addColumn<bool>("pinPage");
        QTest::newRow("locked on the server") << "pf_1002" << QStringList{} << "pf_1002" << true;
        QTest::newRow("locked, no PIN page yet") << "pf_1002" << QStringList{"offAll /profile-choose"} << "" << false;
        QTest::newRow("no longer listed") << "pf_gone" << QStringList{"offAll /profile-choose"} << "" << true;
        QTest::newRow("open profile") << "pf_1001" << QStringList{"off /home"} << "" << true;
    }
    void storedProfile()
    {
        QFETCH(QString, profile);
        QFETCH(QStringList, landing);
        QFETCH(QString, pinPageFor);
        QFETCH(bool, pinPage);
        if (!pinPage)
            locator().remove<ProfilePinPage>();
        api.signIn(QStringLiteral("pf_1002"));
        QVERIFY(runTask(locator().get<V2ProfilesService>().verifyPin("pf_1002", "4826")));
        runTask(localStoreWrite(StoredKeys::v2ProfileId, profile));
        // A returning user: the first-login profile set-up was finished.
        runTask(localStoreWrite(QStringLiteral("profile_setup_completed"), true));
        runTask(localStoreWrite(StoredKeys::userProfile, QVariantMap{{QStringLiteral("fullName"), QStringLiteral("نیلا")}}));

        m_splash = new SplashScreenController(this);
        m_splash->start();
        QTRY_COMPARE_WITH_TIMEOUT(api.requests("/api/profiles").size(), 1, 15000);
        if (landing.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(m_pin->opened.size(), 1, 15000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(navigations(), landing, 15000);
        QCOMPARE(m_pin->opened.size(), pinPageFor.isEmpty() ? 0 : 1);
        if (!pinPageFor.isEmpty()) {
            const QVariantMap opened = m_pin->opened.at(0);
            QCOMPARE(opened.value("id").toString(), pinPageFor);
            QCOMPARE(opened.value("isLocked"), QVariant(true));
            QCOMPARE(opened.value("name").toString(), QStringLiteral("بردیا"));
        }
        if (profile == QLatin1String("pf_1002")) {
            // The PIN must be asked again.
            QVERIFY(!locator().get<V2Session>().profilePinToken());
        }
        // The check asked with the session's credentials.
        const QJsonObject listed = api.requests("/api/profiles").at(0).toObject();
        QVERIFY(listed.value("headers").toObject().value("authorization").toString().startsWith("Bearer "));
        // The landing is the road's last step: nothing follows it.
        QCOMPARE(navigations(), landing);
    }
};

QTEST_GUILESS_MAIN(TestItSplashProfileCheck)
#include "tst_it_splash_profile_check.moc"
