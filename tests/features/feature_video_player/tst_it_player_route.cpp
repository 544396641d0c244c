/*
 * Drives the player route and the playback launcher through the real router and a sandbox server,
 * with a fake engine factory and a recorder for messages. The route test hands a page to a
 * controller, waits for its single load signal, then compares the router, the controller's error
 * state, the recorded snacks and the sandbox's request counts. The launcher test runs the launch
 * as a pending task and watches the review prompt's suppression depth as the stack changes. Both
 * rely on init putting the router at home with the doubles in the service registry, and on cleanup
 * clearing controllers and router before the app goes.
 */
#include "app/core/review/review_prompt_service.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_title.h"
#include "app/core/models/video.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_route_arguments.h"
#include "app/features/feature_video_player/presentation/video_player_route_controller.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/player_stage.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"
#include "tests/support/sandbox_app.h"
#include "tests/support/test_services.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"
#include "tests/support/player_test_doubles.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// The general "playback cannot start" text. The local row expects it behind an error title, so it
// is joined there rather than written out.
const QString kGeneric = QStringLiteral("امکان شروع پخش وجود ندارد.");
} // namespace

// The player route's failures and the launcher, against the sandbox.
class TestItPlayerRoute : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxApp> m_app;
    // Shared with the service registry, so the test can read what the code under test showed.
    std::shared_ptr<RecordedMessages> m_messages;

    Router &router() { return Router::instance(); }

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, so a sandbox that is down is reported
    // once with its own error text.
    void initTestCase() { QVERIFY2(Sandbox::instance().isRunning(), qPrintable(Sandbox::instance().error())); }
    void init()
    {
        m_app = std::make_unique<SandboxApp>();
        // The doubles go in after the app is built and before a route or controller can look them
        // up.
        locator().put<PlayerEngineFactory>(std::make_shared<FakeEngineFactory>());
        m_messages = putSeam<UserMessages>(std::make_shared<RecordedMessages>());
        ControllerRegistry::instance().clear();
        router().resetForTest();
        registerAppRoutes(router());
        // Starting from home gives a route that leaves the stack somewhere to land: the local row
        // expects "/home" afterwards.
        QVERIFY(router().offAll(AppRoutes::home));
    }
    void cleanup()
    {
        // Controllers and routes are dropped while the app still exists; the app is released last.
        ControllerRegistry::instance().clear();
        router().resetForTest();
        m_app.reset();
    }

    // What the route does with a start it cannot finish: it either stays with
    // its failure view (an empty tag) or leaves the stack and runs the
    // failure's action (a snack, the sign-in page, the plans page).
    void failures_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("withTitle");
        QTest::addColumn<int>("plainStatus"); // 0: the start is not scripted
        QTest::addColumn<QString>("route");   // the current route after the load
        QTest::addColumn<QString>("shown");   // the snack, or the view's message
        QTest::addColumn<int>("starts");      // playback starts sent
        // The query string makes location differ from the expected route, so this row counts as
        // leaving, with the snack as its outcome and no start sent.
        QTest::newRow("local is yes") << "/video/niloufar-glass-clocks?local=yes" << true << 0 << "/home"
                                      << QStringLiteral("خطا: ") + kGeneric << 0;
        // An empty route means the router is not compared, because this page never enters the
        // stack.
        QTest::newRow("empty tag") << "" << false << 0 << "" << QStringLiteral("نام فیلم در URL یافت نشد") << 0;
        // Opened with a tag only, in an app that cannot load a title by tag.
        QTest::newRow("no title loader") << "/video/niloufar-glass-clocks" << false << 0
                                         << "/video/niloufar-glass-clocks"
                                         << QStringLiteral("خطا در بارگذاری اطلاعات فیلم") << 0;
        // A 401 renews the access token once and asks again.
        QTest::newRow("plain 401") << "/video/niloufar-glass-clocks" << true << 401 << QString(AppRoutes::loginScreen)
                                   << QString() << 2;
        // Unlike the 401, a 403 is not asked again, hence one start and then the plans page.
        QTest::newRow("plain 403") << "/video/niloufar-glass-clocks" << true << 403 << QString(AppRoutes::plans)
                                   << QString() << 1;
    }
    void failures()
    {
        QFETCH(QString, location);
        QFETCH(bool, withTitle);
        QFETCH(int, plainStatus);
        QFETCH(QString, route);
        QFETCH(QString, shown);
        QFETCH(int, starts);
        m_app->signIn(QStringLiteral("pf_1001"));
        // Taken out before the page is set, so the load already finds no loader. The row passes no
        // title either, which leaves the tag as the only thing to go on.
        if (QByteArray(QTest::currentDataTag()) == "no title loader")
            locator().remove<TitleLoadByTag>();
        // Scripted before navigation, so even the first start meets the failure. Status 0 leaves
        // the sandbox's normal answer in place.
        if (plainStatus)
            (void)Sandbox::instance().control(QStringLiteral("POST"), QStringLiteral("playback/fail"),
                                        QJsonObject{{"plain", true}, {"status", plainStatus}});
        const QVariantMap arguments =
            withTitle ? QVariantMap{{PlayerArgs::data, QVariant::fromValue(demoFilm())}} : QVariantMap();
        VideoPlayerRouteController controller;
        // The spy must exist before setPage, or a load that finishes at once would be missed.
        QSignalSpy finished(&controller, &VideoPlayerRouteController::loadFinished);
        if (location.isEmpty()) {
            // A page whose tag came out empty (not on the stack).
            RouteEntry entry;
            // The entry is built by hand because the empty tag is given straight to the controller
            // and not through a location the router would have to match.
            entry.id = 9999;
            entry.name = QStringLiteral("/video/");
            entry.pattern = QStringLiteral("/video/:tag");
            entry.screen = QStringLiteral("VideoPlayerRoute");
            entry.params = QVariantMap{{PlayerRouteParams::tag, QString()}};
            controller.setPage(entry.toMap());
        } else {
            QVERIFY(router().toNamed(location, arguments));
            // The top of the stack is the entry toNamed has just pushed, so the controller gets
            // the parameters and arguments the router made of the location.
            controller.setPage(router().stack().last().toMap());
        }
        // Spins the event loop for up to ten seconds; the 401 row needs that time for two starts
        // and a renewal between them.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        if (!route.isEmpty())
            QCOMPARE(router().currentRoute(), route);
        // Staying is derived from the row: "no title loader" has route equal to location, so it
        // stays; "plain 403" goes from "/video/..." to the plans page, so it leaves.
        const bool stays = location.isEmpty() || route == location;
        // A route that has left must not also hold an error, so the flag has to equal stays in
        // both directions.
        QCOMPARE(controller.isError(), stays);
        if (stays)
            QCOMPARE(controller.message(), shown);
        else if (!shown.isEmpty())
            QCOMPARE(m_messages->shown, QStringList{shown});
        // Nothing reached the player page.
        for (const RouteEntry &entry : router().stack())
            QVERIFY(entry.screen != VideoPlayerRouteController::playerScreen);
        // Counted at the server, so a start that was repeated or should not have been sent shows
        // up. With no session opened there must be no stop either.
        QCOMPARE(m_app->count(QStringLiteral("/api/playback/start")), starts);
        QCOMPARE(m_app->count(QStringLiteral("/api/playback/stop")), 0);
    }

    // The review prompt's hold is ended on every road out of the launcher.
    void launcherBalancesTheReviewHold_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("routesKnown");
        // The three rows cover refusal before the push, an exception from the push, and a normal
        // return after the player closes.
        QTest::newRow("signed out") << false << true;
        QTest::newRow("push fails") << true << false;
        QTest::newRow("played and closed") << true << true;
    }
    void launcherBalancesTheReviewHold()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, routesKnown);
        if (signedIn)
            m_app->signIn(QStringLiteral("pf_1001"));
        // A fresh service starts the depth count anew for each row, and the test keeps a pointer
        // to read it after the launch.
        auto review = std::make_shared<ReviewPromptService>();
        locator().put<ReviewPromptService>(review);
        // With an empty route table the launcher's push has nothing to match, which is how the
        // failing push is produced.
        if (!routesKnown)
            router().setRoutes({});
        // -1 stands for "no player route seen", so it cannot be mistaken for a depth of 0 or 1.
        int held = -1;
        QObject watcher;
        // The depth is sampled at the moment the stack changes, so the hold must already be in
        // place when the player route appears. The watcher object ends the connection when the
        // test returns, before the captured locals go.
        QObject::connect(&router(), &Router::stackChanged, &watcher, [&] {
            if (router().currentRoute().startsWith(QLatin1String("/video/")))
                held = review->suppressionDepth();
        });
        // Started without waiting: in the played row the launch stays pending until the route is
        // popped, so waiting here would never reach back().
        const auto launch = startTask(PlaybackLauncher::launch(demoFilm(), std::nullopt, std::nullopt, std::nullopt));
        if (signedIn && routesKnown) {
            QTRY_VERIFY(router().currentRoute().startsWith(QLatin1String("/video/")));
            // Held while the player is up.
            QCOMPARE(held, 1);
            // Still pending with the player on the stack, so the hold spans the whole visit and
            // not just the push.
            QVERIFY(!launch->done);
            router().back();
        }
        QTRY_VERIFY(launch->done);
        // Only the row that is signed in with no known routes ends in an error; signing out is
        // handled by the sign-in page, not by throwing.
        QCOMPARE(bool(launch->error), signedIn && !routesKnown);
        // Checked on all three roads: a hold left behind would read 1, and one released twice
        // would not read 0 either.
        QCOMPARE(review->suppressionDepth(), 0);
        if (!signedIn)
            QCOMPARE(router().currentRoute(), QString(AppRoutes::loginScreen));
    }
};

// Generates main with a GUI application. The moc include after it is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestItPlayerRoute)
#include "tst_it_player_route.moc"
