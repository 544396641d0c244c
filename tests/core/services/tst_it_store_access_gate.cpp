/*
 * Walks through the store access gate from a pending sign-in to the home page and checks how the
 * request headers change. Stored flags put the app in the pending state, navigation then leads to
 * the gate, and a hand-made screen controller submits a wrong answer and has its dialog confirmed.
 * The same API request is sent before and after, and the sandbox log shows which channel and robot
 * headers it carried. Router and environment are process-wide, so init() puts them back to a known
 * state.
 */
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/config/app_channel_config.h"
#include "app/core/routes/app_routes.h"
#include "app/core/screens/store_access_gate_screen_controller.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/local_store.h"
#include "app/core/services/store_access_gate_headers.h"
#include "app/core/utils/store_access_gate_navigation.h"
#include "platform/dotenv.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

// A store build whose Google sign-in left the gate pending, answered wrong
// and confirmed: the requests that follow carry the demo catalogue's
// headers, as the sandbox's request log shows.
class TestItStoreAccessGate : public QObject
{
    Q_OBJECT

    const Sandbox &sandbox = Sandbox::instance();
    std::unique_ptr<TempKeyValueStore> m_store;

    LunaveoApiClient &client() { return locator().get<LunaveoApiClient>(); }
    OverlayHost *overlays() { return locator().find<OverlayHost>(); }

    // Reads the newest request for the path, so the same request can be sent twice and checked
    // after each. With no request logged it returns an empty object, and the header comparisons
    // then fail on empty text.
    QJsonObject lastHeaders(const QString &path) const
    {
        const QJsonArray seen = sandbox.requests(0, path);
        return seen.isEmpty() ? QJsonObject() : seen.last().toObject().value(QStringLiteral("headers")).toObject();
    }

    // Returns an empty name while no route is current, which lets QTRY_COMPARE keep polling during
    // a page change.
    static QString currentName()
    {
        const RouteEntry *entry = Router::instance().current();
        return entry ? entry->name : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.error()));
        // Done once for the whole run; init() calls resetForTest() on the same router and then
        // starts from the splash page.
        registerAppRoutes(Router::instance());
    }
    void init()
    {
        sandbox.reset();
        auto &env = DotEnv::instance();
        env.clear();
        env.set(QStringLiteral("USE_V2_API"), QStringLiteral("true"));
        env.set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("true"));
        env.set(QStringLiteral("DEBUG_API_BASE_URL"), sandbox.url() + QStringLiteral("/"));
        m_store = std::make_unique<TempKeyValueStore>();
        installCoreServices();
        Router::instance().resetForTest();
        Router::instance().offAll(AppRoutes::splash);
        // Comes last, after the debug base URL, the store and the services it depends on are in
        // place.
        runTask(client().init());
    }
    void cleanup()
    {
        locator().reset();
        DotEnv::instance().clear();
        m_store.reset();
    }

    void wrongAnswerConfirmedSendsTheDemoHeaders()
    {
        // The two sources disagree on purpose: the build's channel is "full" while the stored
        // native channel is "store". The first request below shows that the stored one wins while
        // the gate is pending.
        locator().put<AppChannelConfig>(std::make_shared<AppChannelConfig>(QStringLiteral("full")));
        runTask(localStoreWrite(StoreAccessKeys::nativeAppChannel, QStringLiteral("store")));
        runTask(localStoreWrite(QStringLiteral("logined"), true));
        runTask(localStoreWrite(QStringLiteral("v2_session_present"), true));
        runTask(localStoreWrite(StoreAccessKeys::googleGatePending, true));
        // Runs after the flags are written, so that the channel it applies reflects them.
        runTask(locator().get<ApiFailoverService>().applyAppChannel(false));

        // Before the answer: the store channel, no robot header.
        runTask(client().get(QStringLiteral("/health/edge")));
        // The client puts "/api" in front of the path, so "/health/edge" is logged as
        // "/api/health/edge".
        QJsonObject headers = lastHeaders(QStringLiteral("/api/health/edge"));
        QCOMPARE(headers.value(QStringLiteral("x-app-channel")).toString(), QStringLiteral("store"));
        QVERIFY(!headers.contains(QStringLiteral("x-robot-user")));

        // The road home opens the gate as the only page.
        locator().get<StoreAccessGateNavigation>().goHome(false, std::nullopt);
        // Navigation finishes through the event loop, so the name is polled and not compared at
        // once.
        QTRY_COMPARE(currentName(),
                     QStringLiteral("/") + StoreAccessGateNavigation::gateScreen);

        // No visible screen is needed: the controller gets the router's current entry as its page
        // and is driven directly.
        StoreAccessGateScreenController screen;
        screen.setPage(Router::instance().currentEntry());
        screen._submit(QStringLiteral("هفت"));
        QTRY_COMPARE(overlays()->dialogViews(), QStringList{StoreAccessGateScreenController::confirmDialogView});
        // Closing the dialog with true is the user's confirmation. The wrong answer alone opens
        // the dialog; the way home follows only after this.
        overlays()->close(overlays()->topDialogId(), true);
        QTRY_COMPARE(currentName(), QStringLiteral("/home"));

        runTask(client().get(QStringLiteral("/health/edge")));
        // The headers must be read again, as the earlier object is a copy from the first request.
        headers = lastHeaders(QStringLiteral("/api/health/edge"));
        QCOMPARE(headers.value(QStringLiteral("x-app-channel")).toString(), QStringLiteral("full"));
        QCOMPARE(headers.value(QStringLiteral("x-robot-user")).toString(), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestItStoreAccessGate)
#include "tst_it_store_access_gate.moc"
