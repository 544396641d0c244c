/*
 * Takes player pages and controllers from manifest to release against the sandbox server, with
 * fake engines in place of real ones. It checks which playback sessions are stopped, which picture
 * settings return and whether playing goes on in the background. Each test starts with a fresh
 * signed-in app and an empty controller registry. Stops are counted on both sides: the tap shows
 * what the client sent, the sandbox's request log what arrived.
 */
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_playback_service.h"
#include "app/channel_names.h"
#include "app/features/feature_video_player/presentation/feature_new_video_player.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_platform_service.h"
#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "app/features/feature_video_player/presentation/player_registry.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_route_arguments.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "platform/named_channels.h"
#include "tests/support/client_tap.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"
#include "tests/support/sandbox_app.h"
#include "toolkit/service_registry.h"
#include "tests/support/player_test_doubles.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {
// Looked up at each use and not kept, because init() makes a new app for every test.
V2PlaybackService &playback() { return locator().get<V2PlaybackService>(); }

// Lists the session id of each stop request the sandbox recorded. Duplicates stay in the list, so
// count() tells how often one session was stopped and size() how many stops there were in all.
QStringList stoppedSessions()
{
    QStringList ids;
    for (const QJsonValue &request : Sandbox::instance().requests(0, QStringLiteral("/api/playback/stop")))
        ids << request["body"]["json"]["session_id"].toString();
    return ids;
}
} // namespace

class TestItPlayerLifecycle : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxApp> m_app;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(Sandbox::instance().isRunning(), qPrintable(Sandbox::instance().error())); }
    void init()
    {
        m_app = std::make_unique<SandboxApp>();
        m_app->signIn(QStringLiteral("pf_1001"));
        // Has to be registered before a page starts: the background test casts the page's engine
        // to FakePlayerEngine and drives it by hand.
        locator().put<PlayerEngineFactory>(std::make_shared<FakeEngineFactory>());
        // The registry is shared by the whole process. A controller left from an earlier test
        // would be found again, and the stored-picture test depends on there being none.
        ControllerRegistry::instance().clear();
    }
    void cleanup()
    {
        // Removed here and not in the test that sets it, because a failed check returns from the
        // test early and would leave the handler behind. Removing it after tests that set none is
        // expected to do nothing.
        ChannelRegistry::instance().removeHandler(HostChannels::window);
        // Controllers are cleared while the app still exists; the other order would leave them
        // registered after it is gone.
        ControllerRegistry::instance().clear();
        m_app.reset();
    }

    // A page that closes after a newer page started stops its own session,
    // once, and leaves the newer one (and its stored id) alone.
    void closingStopsOnlyTheOwnSession()
    {
        const auto tap = ClientTap::on(locator().get<LunaveoApiClient>().httpClient());
        const PlaybackManifest older = runTask(playback().start(QStringLiteral("mv_101"), QStringLiteral("movie")));
        auto *first = new NewPageVideoPlayerController(
            nullptr, QVariantMap{{PlayerArgs::playbackManifest, QVariant::fromValue(older)}});
        ControllerRegistry::instance().putDetached(first);
        // Ties the controller to the older session. The newer one, started next, gets no
        // controller; it is known only through the stored session id.
        first->applyManifest(older);
        const PlaybackManifest newer = runTask(playback().start(QStringLiteral("mv_101"), QStringLiteral("movie")));
        // The same title started twice must give two ids, otherwise the counts below could not
        // tell the sessions apart.
        QVERIFY(newer.sessionId != older.sessionId);

        disposeMainPlayerControllers();
        // The stop travels over HTTP after the call returns, so its arrival is waited for.
        QTRY_COMPARE(stoppedSessions().count(older.sessionId), 1);
        QCOMPARE(stoppedSessions().count(newer.sessionId), 0);
        // The stored id already belongs to the newer session when the older controller closes, so
        // closing must not clear it.
        QCOMPARE(playback().storedSessionId(), std::optional<QString>(newer.sessionId));
        QVERIFY(!ControllerRegistry::instance().isRegistered<NewPageVideoPlayerController>());
        // A second release does nothing more.
        disposeMainPlayerControllers();
        // Counting waits until each request has its answer; a second stop still under way would
        // otherwise be missed.
        QTRY_COMPARE(tap->unanswered(), 0);
        QCOMPARE(tap->sent(QStringLiteral("/api/playback/stop")), 1);
        QCOMPARE(stoppedSessions().count(older.sessionId), 1);
    }

    // Closing stops the page's session only in v2 mode; the legacy service
    // has no playback session to end.
    void closingStopsInV2ModeOnly_data()
    {
        QTest::addColumn<QString>("useV2");
        QTest::addColumn<int>("stops");
        QTest::newRow("v2") << "true" << 1;
        QTest::newRow("legacy") << "false" << 0;
    }
    void closingStopsInV2ModeOnly()
    {
        QFETCH(QString, useV2);
        QFETCH(int, stops);
        const PlaybackManifest manifest = runTask(playback().start(QStringLiteral("mv_101"), QStringLiteral("movie")));
        const auto tap = ClientTap::on(locator().get<LunaveoApiClient>().httpClient());
        // Set after the manifest is fetched, so both rows start from the same kind of session, and
        // before the controller is made and released, which is where the mode matters.
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), useV2);
        auto *controller = new NewPageVideoPlayerController(
            nullptr, QVariantMap{{PlayerArgs::playbackManifest, QVariant::fromValue(manifest)}});
        ControllerRegistry::instance().putDetached(controller);
        controller->applyManifest(manifest);
        disposeMainPlayerControllers();
        QVERIFY(!ControllerRegistry::instance().isRegistered<NewPageVideoPlayerController>());
        // In the legacy row the expected count is 0, which a waiting comparison would accept at
        // once. Letting the client's requests finish first is what gives that zero its meaning.
        QTRY_COMPARE(tap->unanswered(), 0);
        QCOMPARE(tap->sent(QStringLiteral("/api/playback/stop")), stops);
        QTRY_COMPARE(stoppedSessions().count(manifest.sessionId), stops);
        // The total is compared too, so a stop for some other session would also fail the row.
        QCOMPARE(stoppedSessions().size(), stops);
    }

    // The stored picture settings come back when the page makes the display
    // controller; the next page, finding it, starts from a neutral picture
    // (the aspect mode carries over) without writing over what is stored.
    void storedPictureComesBackWithANewDisplayController()
    {
        // Written before the page starts, because the values are read when the display controller
        // is made.
        KeyValueStore &stored = KeyValueStore::container(PlayerDisplayController::containerName);
        stored.write(QStringLiteral("aspect_mode"), QStringLiteral("crop"));
        stored.write(QStringLiteral("zoom_level"), 2.0);
        stored.write(QStringLiteral("contrast"), 1.5);
        // Zero is a real setting here, not a missing one: it must come back as 0.0 and not as the
        // neutral 1.0. It is stored as an integer and read as a floating-point number.
        stored.write(QStringLiteral("saturation"), 0);
        const QVariantMap arguments{{PlayerArgs::playbackManifest, QVariant::fromValue(runTask(
                                        playback().start(QStringLiteral("mv_101"), QStringLiteral("movie"))))}};
        auto &registry = ControllerRegistry::instance();
        // Without this the first page might find an existing controller and take the path meant
        // for the second page.
        QVERIFY(!registry.find<PlayerDisplayController>());

        auto first = std::make_unique<FeatureNewVideoPlayerState>();
        first->start(arguments);
        PlayerDisplayController *display = registry.find<PlayerDisplayController>();
        QVERIFY(display);
        QCOMPARE(display->aspectMode, PlayerAspectMode::crop);
        QCOMPARE(display->zoom, 2.0);
        QCOMPARE(display->contrast, 1.5);
        QCOMPARE(display->saturation, 0.0);
        QVERIFY(display->colorFiltered());
        // Disposing of the page leaves the display controller registered, which is what the second
        // half of the test builds on.
        first->dispose();
        first.reset();

        FeatureNewVideoPlayerState second;
        second.start(arguments);
        // The same object is found again, so the values below were reset on it: zoom from 2.0 to
        // 1.0, contrast from 1.5 to 1.0, saturation from 0 to 1.0.
        QCOMPARE(registry.find<PlayerDisplayController>(), display);
        QCOMPARE(display->aspectMode, PlayerAspectMode::crop);
        QCOMPARE(display->zoom, 1.0);
        QCOMPARE(display->contrast, 1.0);
        QCOMPARE(display->saturation, 1.0);
        QVERIFY(!display->colorFiltered());
        // The controller now shows 1.0 while the store still holds 0, so the reset was not saved.
        QCOMPARE(stored.read(QStringLiteral("saturation")).toDouble(), 0.0);
        second.dispose();
    }

    // Leaving the foreground: the playing state is remembered as the window
    // turns inactive (the system may pause the engine after that), and in
    // picture-in-picture a stream that was playing goes on once the
    // application is in the background; back in front, the flag returns. A
    // disposed page no longer follows the application.
    void backgroundKeepsPictureInPicturePlaying_data()
    {
        QTest::addColumn<bool>("pip");
        QTest::addColumn<bool>("playingBefore");
        QTest::addColumn<int>("resumes");
        QTest::newRow("picture-in-picture, was playing") << true << true << 1;
        QTest::newRow("picture-in-picture, was paused") << true << false << 0;
        QTest::newRow("no picture-in-picture") << false << true << 0;
    }
    void backgroundKeepsPictureInPicturePlaying()
    {
        QFETCH(bool, pip);
        QFETCH(bool, playingBefore);
        QFETCH(int, resumes);
        // Stands in for the host window: "enterPip" is answered with true, and any other method
        // with an empty value.
        ChannelRegistry::instance().setHandler(HostChannels::window, [](const QString &method, const QVariant &) {
            return ChannelReply::ofValue(method == QLatin1String("enterPip") ? QVariant(true) : QVariant());
        });
        const PlaybackManifest manifest = runTask(playback().start(QStringLiteral("mv_101"), QStringLiteral("movie")));
        FeatureNewVideoPlayerState page;
        page.start(QVariantMap{{PlayerArgs::playbackManifest, QVariant::fromValue(manifest)}});
        auto *engine = qobject_cast<FakePlayerEngine *>(page.engine());
        QVERIFY(engine);
        // Waits for the page's own start of playback, so that a late "play" is not counted as a
        // resume below.
        QTRY_VERIFY(engine->calls().contains(QStringLiteral("play")) || engine->playing());
        if (pip)
            QVERIFY(runTask(locator().get<PlayerPipService>().enter()));
        engine->reportPlayingState(playingBefore);
        // Counts entries that are exactly "play"; an "open" entry that merely ends in that word
        // does not match.
        const auto playsSoFar = [engine] { return engine->calls().count(QStringLiteral("play")); };
        const int before = playsSoFar();

        // The order matters. The page has to note the playing state at "inactive", since the
        // engine reports a pause on the next line; by "hidden" and "paused" the engine no longer
        // tells whether the stream had been playing.
        page.onLifecycleChanged(AppLifecycleState::inactive);
        engine->reportPlayingState(false);
        page.onLifecycleChanged(AppLifecycleState::hidden);
        page.onLifecycleChanged(AppLifecycleState::paused);
        QVERIFY(!page.isInForeground());
        // The difference from the earlier count leaves out the plays made while the page was
        // starting.
        QTRY_COMPARE(playsSoFar() - before, resumes);
        page.onLifecycleChanged(AppLifecycleState::resumed);
        QVERIFY(page.isInForeground());

        page.dispose();
        // The flag was true after "resumed"; a page that still listened would turn it false here.
        page.onLifecycleChanged(AppLifecycleState::paused);
        QVERIFY(page.isInForeground());
    }
};

// Unlike the tests with a GUI-less main, this one runs under the GUI application class the build
// links in.
QTEST_MAIN(TestItPlayerLifecycle)
#include "tst_it_player_lifecycle.moc"
