/*
 * Tests how the app's service locator and its global controllers are set up. Each test starts from
 * an emptied router, controller registry and locator, runs either the real set-up or a small
 * hand-made list of steps or rows, then checks what got registered. Test doubles and rows append
 * to one call list and the log sink fills another, so the order of steps and the reported failures
 * can be compared afterwards. The tests share these process-wide singletons and lists, so they
 * depend on the reset that runs before each of them.
 */
#include "app/locator.h"

#include "app/core/routes/app_routes.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "app/features/feature_home/presentation/bottom_app_bar_controller.h"
#include "app/features/feature_profile/presentation/profile_session_controller.h"
#include "toolkit/router.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "app/core/services/user_session_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTest>

namespace {
// Stand-ins for a feature chain and the controller built from it.
struct HomeUseCaseStandIn
{
};
struct ArtistUseCasesStandIn
{
};
// Keeps the shared pointer it was built with, so a test can check that the very instance put in
// the locator reached the controller.
class ArtistListStandIn : public QObject
{
    Q_OBJECT
public:
    explicit ArtistListStandIn(std::shared_ptr<ArtistUseCasesStandIn> useCases) : useCases(std::move(useCases)) {}
    std::shared_ptr<ArtistUseCasesStandIn> useCases;
};
// Serves only as a type to register: the one factory for it throws before an object exists.
class BrokenStandIn : public QObject
{
    Q_OBJECT
};

// Lives at namespace scope because the sink is a plain function and has no object to keep the
// lines in.
QStringList g_lines;
void captureLine(const QString &line) { g_lines << line; }

// Holds entries in the order the steps ran, so a single list comparison checks both which steps
// ran and their sequence.
QStringList g_calls;

// A record store that is locked by another process.
class LockedRecords : public RecordDatabase
{
public:
    QCoro::Task<> init() override
    {
        // Both must already be registered when the record store opens; if either is missing, the
        // other text is recorded and the list comparison in setupRunsItsStepsInOrder fails.
        const bool ready = ControllerRegistry::instance().isRegistered<ProfileSessionController>()
                           && locator().isRegistered<UserSessionService>();
        g_calls << (ready ? QStringLiteral("records after controllers and session")
                          : QStringLiteral("records too early"));
        // The co_return after this is never reached, but it makes the function a coroutine. The
        // exception is therefore stored in the task and surfaces when the task is awaited, not at
        // the call itself.
        throw std::runtime_error("database is locked");
        co_return;
    }
};

class RecordedDownloader : public DownloaderSetup
{
public:
    void put() override { g_calls << QStringLiteral("downloader"); }
};
} // namespace

class TestLocator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test calls this slot once, before the first init(), so the store, the routes and the
        // log sink are set up a single time for all tests.
        KeyValueStore::instance().initInMemory();
        registerAppRoutes(Router::instance());
        DebugLog::setSink(&captureLine);
    }

    void init()
    {
        // Qt Test calls this slot before every test function. Without it, controllers, services
        // and recorded lines from one test would change the counts and list comparisons of the
        // next.
        Router::instance().resetForTest();
        ControllerRegistry::instance().clear();
        locator().reset();
        g_lines.clear();
        g_calls.clear();
    }

    void cleanupTestCase() { DebugLog::setSink(nullptr); }

    void emptyRegistryGivesOnlyBottomBarAndProfileSession()
    {
        QVERIFY_THROWS_NO_EXCEPTION(ensureGlobalControllers());
        auto &controllers = ControllerRegistry::instance();
        QCOMPARE(controllers.size(), std::size_t(2));
        QVERIFY(controllers.isRegistered<BottomAppBarController>());
        QVERIFY(controllers.isRegistered<ProfileSessionController>());
        // The two differ in lifetime: the bottom bar may be released with its route, while the
        // profile session is permanent.
        QVERIFY(!controllers.isPermanent<BottomAppBarController>());
        QVERIFY(controllers.isPermanent<ProfileSessionController>());
        QCOMPARE(controllers.find<BottomAppBarController>()->selectedTab(), 0);
        QCOMPARE(controllers.find<ProfileSessionController>()->maxProfiles(), 1);
        QVERIFY(!controllers.find<ProfileSessionController>()->activeProfile().isValid());
    }

    void secondRunRegistersNothingNew()
    {
        ensureGlobalControllers();
        auto &controllers = ControllerRegistry::instance();
        // The pointers are taken before the second run because a count of 2 would also hold if
        // both controllers had been replaced; only comparing addresses shows that they were kept.
        auto *bottom = controllers.find<BottomAppBarController>();
        auto *session = controllers.find<ProfileSessionController>();
        ensureGlobalControllers();
        QCOMPARE(controllers.size(), std::size_t(2));
        QCOMPARE(controllers.find<BottomAppBarController>(), bottom);
        QCOMPARE(controllers.find<ProfileSessionController>(), session);
    }

    void permanentControllersOutliveTheirRoute()
    {
        auto &router = Router::instance();
        auto &controllers = ControllerRegistry::instance();
        // A route has to be current before the controllers are made, since the bottom bar is tied
        // to the route that is on top at that moment.
        QVERIFY(router.offAll(QStringLiteral("/")));
        ensureGlobalControllers();
        // QPointer turns null when its object is destroyed, so it can be tested after the release,
        // where a raw pointer would dangle.
        QPointer<BottomAppBarController> bottom = controllers.find<BottomAppBarController>();
        QPointer<ProfileSessionController> session = controllers.find<ProfileSessionController>();

        // Pushing on top keeps the splash, so nothing is released.
        QVERIFY(router.toNamed(QStringLiteral("/detail/a")));
        QVERIFY(controllers.isRegistered<BottomAppBarController>());

        QVERIFY(router.offAll(QStringLiteral("/home")));
        QVERIFY(!controllers.isRegistered<BottomAppBarController>());
        // Unregistering and destruction are checked separately: the registry entry must be gone at
        // once, while this check runs the event loop and allows the deletion to come later.
        QTRY_VERIFY(bottom.isNull());
        QCOMPARE(controllers.find<ProfileSessionController>(), session.data());
        QVERIFY(!session.isNull());

        // The next screen that needs them gets a fresh bottom bar, tied to
        // its own route.
        ensureGlobalControllers();
        QPointer<BottomAppBarController> fresh = controllers.find<BottomAppBarController>();
        QVERIFY(fresh);
        QCOMPARE(controllers.find<ProfileSessionController>(), session.data());
        QVERIFY(router.off(QStringLiteral("/search")));
        QTRY_VERIFY(fresh.isNull());
        QVERIFY(!session.isNull());
    }

    // A controller is built only when every service it looks up is there, so
    // a registry filled part way never makes the set-up throw.
    void partialRegistrySkipsTheController()
    {
        // The first template argument is the controller, the others are the services it needs,
        // handed to the factory as shared pointers in the same order.
        const std::vector<GlobalControllerStep> steps = {
            globalController<ArtistListStandIn, HomeUseCaseStandIn, ArtistUseCasesStandIn>(
                "ArtistListStandIn", false,
                [](std::shared_ptr<HomeUseCaseStandIn>, std::shared_ptr<ArtistUseCasesStandIn> useCases) {
                    return new ArtistListStandIn(std::move(useCases));
                }),
        };
        auto &controllers = ControllerRegistry::instance();

        // Only one of the two services is present, so the first run must skip the step without
        // calling the factory. Once the second is put, running the same steps again builds the
        // controller.
        locator().put<HomeUseCaseStandIn>(std::make_shared<HomeUseCaseStandIn>());
        QVERIFY_THROWS_NO_EXCEPTION(runGlobalControllerSteps(steps));
        QVERIFY(!controllers.isRegistered<ArtistListStandIn>());

        auto useCases = std::make_shared<ArtistUseCasesStandIn>();
        locator().put<ArtistUseCasesStandIn>(useCases);
        runGlobalControllerSteps(steps);
        QVERIFY(controllers.isRegistered<ArtistListStandIn>());
        QCOMPARE(controllers.find<ArtistListStandIn>()->useCases, useCases);
    }

    void failingConstructionIsLoggedAndTheRestGoOn()
    {
        // The failing step comes first, so the bottom bar can only be registered if the loop
        // carries on after the exception. The lambda needs its written return type, because a body
        // that only throws would be deduced as void.
        const std::vector<GlobalControllerStep> steps = {
            globalController<BrokenStandIn>("BrokenStandIn", false,
                                            []() -> BrokenStandIn * { throw std::runtime_error("no network"); }),
            globalController<BottomAppBarController>("BottomAppBarController", false,
                                                     [] { return new BottomAppBarController(); }),
        };
        QVERIFY_THROWS_NO_EXCEPTION(runGlobalControllerSteps(steps));
        QVERIFY(!ControllerRegistry::instance().isRegistered<BrokenStandIn>());
        QVERIFY(ControllerRegistry::instance().isRegistered<BottomAppBarController>());
        QVERIFY(g_lines.join('\n').contains(QStringLiteral("BrokenStandIn not registered: no network")));
    }

    void setupRunsItsStepsInOrder()
    {
        // Row 2 has a null builder and must be passed over, so the calls go from "row 1" straight
        // to "row 3". The unary plus turns each captureless lambda into a plain function pointer.
        const std::vector<LocatorRow> rows = {
            {1, "first", +[](ServiceRegistry &) { g_calls << QStringLiteral("row 1"); }},
            {2, "not built", nullptr},
            {3, "third", +[](ServiceRegistry &r) {
                 g_calls << QStringLiteral("row 3");
                 r.put<HomeUseCaseStandIn>(std::make_shared<HomeUseCaseStandIn>());
             }},
        };
        putSeam<RecordDatabase>(std::make_shared<LockedRecords>());
        putSeam<DownloaderSetup>(std::make_shared<RecordedDownloader>());

        // The record store's exception must not leave the set-up: it is logged under [Database],
        // and the downloader step still runs after it.
        QVERIFY_THROWS_NO_EXCEPTION(runTask(runLocatorSetup(rows)));
        // The global controllers are in place before the session service,
        // and both before the record store opens.
        QCOMPARE(g_calls, (QStringList{QStringLiteral("row 1"), QStringLiteral("row 3"),
                                       QStringLiteral("records after controllers and session"),
                                       QStringLiteral("downloader")}));
        QVERIFY(locator().isRegistered<HomeUseCaseStandIn>());
        QVERIFY(g_lines.join('\n').contains(QStringLiteral("[Database]")));
        QVERIFY(g_lines.join('\n').contains(QStringLiteral("database is locked")));
    }

    void failingRowEndsTheSetup()
    {
        const std::vector<LocatorRow> rows = {
            {1, "broken", +[](ServiceRegistry &) { throw std::runtime_error("row failed"); }},
            {2, "later", +[](ServiceRegistry &) { g_calls << QStringLiteral("row 2"); }},
        };
        // The downloader double is there to reveal a set-up that goes on after the failure: it or
        // row 2 would then leave an entry in g_calls, which must stay empty.
        putSeam<DownloaderSetup>(std::make_shared<RecordedDownloader>());
        bool failed = false;
        try {
            runTask(runLocatorSetup(rows));
        } catch (const std::runtime_error &e) {
            // Comparing the message makes sure the row's own exception came through, not some
            // other runtime_error. Unlike a failing record store, a failing row is passed on to
            // the caller.
            failed = QString::fromUtf8(e.what()) == QStringLiteral("row failed");
        }
        QVERIFY(failed);
        QVERIFY(g_calls.isEmpty());
        // The global controllers come later through ensureGlobalControllers.
        QCOMPARE(ControllerRegistry::instance().size(), std::size_t(0));
    }

    void appSetupPutsTheFrameControllers()
    {
        // The rows come after the core's registration, as in the app.
        installRunState();
        runTask(setupLocator());
        QVERIFY(ControllerRegistry::instance().isRegistered<BottomAppBarController>());
        QVERIFY(ControllerRegistry::instance().isPermanent<ProfileSessionController>());
        // Numbers must run without gaps from 1, so index 0 holds row 1 and index 17 holds row 18.
        // Adding or removing a row means changing this count as well.
        QCOMPARE(locatorRows().size(), std::size_t(18));
        for (std::size_t i = 0; i < locatorRows().size(); ++i)
            QCOMPARE(locatorRows()[i].number, int(i + 1));
    }
};

// Starts a QCoreApplication without any GUI, which still supplies the event loop that the QTRY
// checks need. The moc file is included below because the Q_OBJECT classes are defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestLocator)
#include "tst_locator.moc"
