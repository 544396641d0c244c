/*
 * Drives the welcome page's controller from its waiting state to the home route, with device
 * authorisation, transport, storage and time replaced by test doubles. Each case gets a new set of
 * these from init() and begins with the onboarding route as the whole stack. A case starts the
 * page, lets the fake authorisation finish or fail, then checks the ready flag, the button label,
 * the stored values and the route. Fake time moves by advance(), while QTRY checks let real work
 * such as disk writes finish.
 */
#include "app/core/routes/app_routes.h"
#include "app/core/screens/ob_boarding_screen_controller.h"
#include "app/core/services/local_store.h"
#include "platform/dotenv.h"
#include "platform/http_client.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_transport.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "toolkit/router.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {
// A device authorisation that takes its time, or fails.
class SlowAuthorization : public LegacyDeviceAuthorization
{
public:
    qint64 delayMs = 0;
    bool fails = false;
    // Set before the wait is requested, in the same uninterrupted run. A test that sees it true
    // can therefore advance the fake clock and be sure that the delay is already pending.
    bool started = false;
    QCoro::Task<> ensureUserAuthorized() override
    {
        started = true;
        if (delayMs > 0)
            co_await Clock::instance().delay(delayMs);
        if (fails)
            throw std::runtime_error("region lookup failed");
    }
};
} // namespace

// The first run's welcome page.
class TestOnboarding : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<FakeTransport> m_transport;
    std::shared_ptr<SlowAuthorization> m_authorization;

private Q_SLOTS:
    void initTestCase() { registerAppRoutes(Router::instance()); }
    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        m_clock = std::make_unique<FakeClock>();
        m_transport = std::make_shared<FakeTransport>();
        HttpClient::setDefaultTransport(m_transport);
        DotEnv::instance().setValues({{QStringLiteral("USE_V2_API"), QStringLiteral("true")}});
        installCoreServices();
        useScriptedStartup();
        // The typed pointer is kept so that a case can still set the delay or the failure after
        // init() has installed the fake.
        m_authorization = putSeam<LegacyDeviceAuthorization>(std::make_shared<SlowAuthorization>());
        Router::instance().resetForTest();
        Router::instance().offAll(AppRoutes::onboard);
    }
    void cleanup()
    {
        HttpClient::setDefaultTransport(nullptr);
        locator().reset();
        DotEnv::instance().clear();
        m_clock.reset();
        m_store.reset();
    }

    void startsOnlyWhenReady()
    {
        m_authorization->delayMs = 1000;
        ObBoardingScreenController page;
        page.start();
        QVERIFY(!page.ready());
        QCOMPARE(page.buttonLabel(), QStringLiteral("در حال اتصال به سرور…"));
        // A press before the page is ready must have no effect: the flag stays unset and the route
        // stays the same.
        page._start();
        m_clock->advance(0);
        QVERIFY(!localStoreRead(QStringLiteral("isNotFirestTime")).isValid());
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::onboard);

        // The registration stores its tag on disk before the authorisation
        // starts its wait.
        QTRY_VERIFY(m_authorization->started);
        m_clock->advance(1000);
        QTRY_VERIFY(page.ready());
        QCOMPARE(page.buttonLabel(), QStringLiteral("شروع"));
        page._start();
        QTRY_COMPARE(Router::instance().currentRoute(), AppRoutes::home);
        // The stored value is false, not true, once the user has pressed start; before that the
        // key is absent, which reads as an invalid variant.
        QCOMPARE(localStoreRead(QStringLiteral("isNotFirestTime")), QVariant(false));
        QCOMPARE(Router::instance().depth(), 1);
    }

    // In v2 mode the registration sends nothing but always makes a new tag.
    void v2RegistrationSendsNothing()
    {
        // An existing tag is planted first, so that the comparison below proves it was replaced
        // and not merely created.
        runTask(localStoreWrite(QStringLiteral("user_tag"), QStringLiteral("OLDTAG")));
        ObBoardingScreenController page;
        page.start();
        QTRY_VERIFY(page.ready());
        const QString tag = localStoreText(QStringLiteral("user_tag"));
        QVERIFY(tag != QStringLiteral("OLDTAG"));
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{10}$")).match(tag).hasMatch());
        // The start-up warm-ups of an earlier case may still reach the
        // transport; none of that is the registration.
        for (const RecordedRequest &request : m_transport->requests()) {
            QVERIFY2(!request.path().endsWith(QStringLiteral("register.php")), qPrintable(request.url.toString()));
            QVERIFY2(!request.url.toString().contains(tag), qPrintable(request.url.toString()));
        }
    }

    // A failed step never keeps the user here; v2 lets the user in.
    void failedBootstrapStillGetsReady()
    {
        m_authorization->fails = true;
        ObBoardingScreenController page;
        page.start();
        QTRY_VERIFY(page.ready());
        QCOMPARE(localStoreRead(QStringLiteral("logined")), QVariant(true));
        QCOMPARE(localStoreRead(QStringLiteral("Authorizedd")), QVariant(true));
    }

    void legacyLabelWhileWaiting()
    {
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("false"));
        ObBoardingScreenController page;
        // The page is not started here: the label follows the mode as soon as the controller
        // exists.
        QCOMPARE(page.buttonLabel(), QStringLiteral("در حال آماده‌سازی…"));
    }

    void buttonWidth_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("fraction");
        // The limits are inclusive at the lower side: 600 still gives 0.9, while 601 already gives
        // 0.7.
        QTest::newRow("600, mobile") << 600.0 << 0.9;
        QTest::newRow("601, tablet") << 601.0 << 0.7;
        QTest::newRow("1024, tablet") << 1024.0 << 0.7;
        QTest::newRow("1280, desktop") << 1280.0 << 0.4;
    }
    void buttonWidth()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, fraction);
        QCOMPARE(ObBoardingScreenController::buttonWidthFraction(width), fraction);
    }
};

QTEST_GUILESS_MAIN(TestOnboarding)
#include "tst_onboarding.moc"
