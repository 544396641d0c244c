/*
 * Checks the path from a key press to its effect: the key maps to an intent, and the intent acts
 * on the player, its settings, the overlay, the display or the window. init() builds a real player
 * controller over a fake engine and a host channel that records each method name, so the order of
 * window calls can be compared. press() sends a key and then runs the event loop; timed steps wait
 * for the fake clock. Some tests skip the keys and work directly on the engine scaling, the
 * feedback panel, the stored display record or picture-in-picture.
 */
#include "app/channel_names.h"
#include "app/features/feature_video_player/data/repository/video_player_repository.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_keyboard.h"
#include "app/features/feature_video_player/presentation/player_platform_service.h"
#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "app/features/feature_video_player/presentation/player_overlay_controller.h"
#include "app/features/feature_video_player/presentation/player_registry.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/key_value_store.h"
#include "platform/named_channels.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"
#include "tests/support/player_test_doubles.h"

#include <QRegularExpression>
#include <QTest>

namespace {
using I = PlayerKeyIntent;
// Plain ints, because the key functions and the data columns take the modifiers as int.
constexpr int shift = Qt::ShiftModifier;
constexpr int keypad = Qt::KeypadModifier;
} // namespace

// Needed for the optional intent to serve as a QTest column type; an empty optional stands for a
// key that does nothing.
Q_DECLARE_METATYPE(std::optional<PlayerKeyIntent>)

// The player's keyboard commands, the feedback panel's timers, the stored
// display record and the window modes over a recording host channel.
class TestPlayerKeyboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<NewPageVideoPlayerController> m_player;
    // Borrowed from m_player, which got it from the fake factory; it is good only for as long as
    // that player lives.
    FakePlayerEngine *m_engine = nullptr;
    VideoSettingsController *m_settings = nullptr;
    // Lives as long as the test object and so outlasts each test's player; init() has to point it
    // at the new one every time.
    PlayerKeyboard m_keys;
    QStringList m_hostCalls;
    // What the host answers to "enterPip". It starts out invalid in every test, which counts as a
    // refusal, so a test that wants picture-in-picture must set it to true first.
    QVariant m_pipAnswer;

    PlayerOverlayController *overlay() { return ControllerRegistry::instance().get<PlayerOverlayController>(); }
    PlayerDisplayController *display() { return ControllerRegistry::instance().get<PlayerDisplayController>(); }
    PlayerPipService *pip() { return locator().find<PlayerPipService>(); }
    // The container the display controller itself loads from and saves to, so tests can prepare a
    // record or read what was stored.
    KeyValueStore &displayStore() { return KeyValueStore::container(PlayerDisplayController::containerName); }
    void press(int key, int modifiers = 0)
    {
        // QVERIFY in a helper returns from the helper only: an unhandled key marks the test as
        // failed, but the lines after press() still run.
        QVERIFY(m_keys.handleKey(key, modifiers));
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        startPlayerTestWorld();
        m_clock = std::make_unique<FakeClock>();
        // Has to be registered before the player is constructed, because the cast to
        // FakePlayerEngine below relies on this factory having supplied the engine.
        locator().put<PlayerEngineFactory>(std::make_shared<FakeEngineFactory>());
        locator().put<PlayerPipService>(std::make_shared<PlayerPipService>());
        m_hostCalls.clear();
        m_pipAnswer = QVariant();
        // Every window call is noted by name in the order it comes in; all methods but "enterPip"
        // get an empty answer.
        ChannelRegistry::instance().setHandler(HostChannels::window, [this](const QString &method, const QVariant &) {
            m_hostCalls << method;
            return ChannelReply::ofValue(method == QLatin1String("enterPip") ? m_pipAnswer : QVariant());
        });
        PlayerSatellites satellites = registerPlayerControllers();
        m_settings = ControllerRegistry::instance().put(new VideoSettingsController);
        // Gives the player the same settings object the tests read, so that a key's change to the
        // volume or speed shows up in m_settings.
        satellites.settings = m_settings;
        m_player = std::make_unique<NewPageVideoPlayerController>(std::make_shared<VideoPlayerUseCase>(nullptr),
                                                                  QVariantMap{}, satellites);
        m_engine = qobject_cast<FakePlayerEngine *>(m_player->player());
        // One hour, or 3600000 ms; the seek test relies on it to aim past the end.
        m_engine->reportDurationMs(3600000);
        m_keys.setPlayer(m_player.get());
    }
    void cleanup()
    {
        // The player goes before the registry is emptied, since it was built on the controllers
        // registered there. The channel handler stays until both are gone and is then removed,
        // because it captures this object.
        m_player.reset();
        ControllerRegistry::instance().clear();
        ChannelRegistry::instance().removeHandler(HostChannels::window);
        m_clock.reset();
    }

    // Shift picks the 30 s seeks and silences the other bindings; Control,
    // Alt and Meta silence all; plus and minus come from either key.
    void bindings_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<std::optional<PlayerKeyIntent>>("intent");
        // Turns both a bare intent and nullopt into the optional type of the column; QTest
        // requires the streamed type to match the declared one.
        const auto row = [](const char *name, int key, int modifiers, std::optional<PlayerKeyIntent> intent) {
            QTest::newRow(name) << key << modifiers << intent;
        };
        row("space", Qt::Key_Space, 0, I::_PlayPauseIntent);
        row("right", Qt::Key_Right, 0, I::_SeekForwardIntent);
        row("left", Qt::Key_Left, 0, I::_SeekBackIntent);
        row("shift right", Qt::Key_Right, shift, I::_SeekForward30Intent);
        row("shift left", Qt::Key_Left, shift, I::_SeekBack30Intent);
        row("up", Qt::Key_Up, 0, I::_VolumeUpIntent);
        row("shift up", Qt::Key_Up, shift, std::nullopt);
        row("down", Qt::Key_Down, 0, I::_VolumeDownIntent);
        row("m", Qt::Key_M, 0, I::_MuteIntent);
        row("shift m", Qt::Key_M, shift, std::nullopt);
        row("f", Qt::Key_F, 0, I::_FullscreenIntent);
        row("control f", Qt::Key_F, Qt::ControlModifier, std::nullopt);
        row("p", Qt::Key_P, 0, I::_PipIntent);
        row("escape", Qt::Key_Escape, 0, I::_EscapeIntent);
        row("s", Qt::Key_S, 0, I::_SubtitleToggleIntent);
        row("plus", Qt::Key_Plus, 0, I::_SpeedUpIntent);
        // Many keyboard layouts need Shift to type a plus, so Shift must not silence this key as
        // it does the letters.
        row("plus typed with shift", Qt::Key_Plus, shift, I::_SpeedUpIntent);
        row("keypad plus", Qt::Key_Plus, keypad, I::_SpeedUpIntent);
        row("minus", Qt::Key_Minus, 0, I::_SpeedDownIntent);
        row("keypad minus", Qt::Key_Minus, keypad, I::_SpeedDownIntent);
        row("1", Qt::Key_1, 0, I::_SpeedResetIntent);
        // The keypad modifier is accepted for plus and minus, but the speed reset answers to the
        // main row's 1 alone.
        row("keypad 1", Qt::Key_1, keypad, std::nullopt);
        row("a", Qt::Key_A, 0, I::_AudioMenuIntent);
        row("r", Qt::Key_R, 0, I::_AspectIntent);
        row("alt right", Qt::Key_Right, Qt::AltModifier, std::nullopt);
        row("q", Qt::Key_Q, 0, std::nullopt);
    }
    void bindings()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(std::optional<PlayerKeyIntent>, intent);
        // Tests the mapping by itself; no player or engine takes part.
        QCOMPARE(playerIntentForKey(key, modifiers), intent);
    }

    // Steps from the ladder (an off-ladder speed steps from 1.0), held at
    // its ends and at the plan's limit; the engine follows the stored speed.
    void speed_data()
    {
        // The keys are cast to int because the column is int and QTest compares the types exactly.
        // 1.1 is not a step of the ladder, so plus counts from 1.0 and gives 1.25. 3.0 and 0.25
        // are the two ends, and without premium the way up already stops at 2.0.
        QTest::addColumn<double>("start");
        QTest::addColumn<bool>("premium");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("expected");
        QTest::newRow("1.1 plus") << 1.1 << true << int(Qt::Key_Plus) << 1.25;
        QTest::newRow("3.0 plus") << 3.0 << true << int(Qt::Key_Plus) << 3.0;
        QTest::newRow("0.25 minus") << 0.25 << true << int(Qt::Key_Minus) << 0.25;
        QTest::newRow("1.5 minus") << 1.5 << false << int(Qt::Key_Minus) << 1.25;
        QTest::newRow("non-premium 2.0 plus") << 2.0 << false << int(Qt::Key_Plus) << 2.0;
        QTest::newRow("1 resets") << 2.5 << true << int(Qt::Key_1) << 1.0;
    }
    void speed()
    {
        QFETCH(double, start);
        QFETCH(bool, premium);
        QFETCH(int, key);
        QFETCH(double, expected);
        // The plan is read from the store, so it must be written before the key is pressed.
        KeyValueStore::instance().write(QStringLiteral("is_premium"), premium);
        m_settings->playbackSpeed = start;
        press(key);
        QCOMPARE(m_settings->playbackSpeed, expected);
        // Holds for the rows at a limit as well: even when the step changes nothing, the engine
        // has to run at the stored speed.
        QCOMPARE(m_engine->rate(), expected);
    }

    // Mute goes to 0 and back to full volume, not to the level before.
    void volume()
    {
        m_settings->setVolume(0.35);
        press(Qt::Key_M);
        QCOMPARE(m_settings->volume, 0.0);
        press(Qt::Key_M);
        QCOMPARE(m_settings->volume, 1.0);
        // Up from 0.98 is cut to 1.0, and the next step down of 0.05 counts from that 1.0, giving
        // 0.95.
        m_settings->setVolume(0.98);
        press(Qt::Key_Up);
        QCOMPARE(m_settings->volume, 1.0);
        press(Qt::Key_Down);
        QCOMPARE(m_settings->volume, 0.95);
    }

    // Seeks never go below 0 and pass a target past the end unchanged; the
    // seek indicator shows the direction and the seconds for 600 ms.
    void seeks()
    {
        // 4000 ms less 10 s would be -6000, so the seek goes to 0. The indicator still says 10
        // seconds, the size of the step and not the 4 s really moved.
        m_engine->reportPositionMs(4000);
        press(Qt::Key_Left);
        QCOMPARE(m_engine->calls().last(), QStringLiteral("seek 0"));
        QCOMPARE(overlay()->seekDirection(), QStringLiteral("backward"));
        QCOMPARE(overlay()->seekSeconds(), 10);
        // 3590000 + 30000 = 3620000, which is 20 s beyond the reported duration and goes to the
        // engine as it is.
        m_engine->reportPositionMs(3590000);
        press(Qt::Key_Right, shift);
        QCOMPARE(m_engine->calls().last(), QStringLiteral("seek 3620000"));
        QCOMPARE(overlay()->seekDirection(), QStringLiteral("forward"));
        QCOMPARE(overlay()->seekSeconds(), 30);
        m_clock->advance(599);
        QCOMPARE(overlay()->seekDirection(), QStringLiteral("forward"));
        m_clock->advance(1);
        QCOMPARE(overlay()->seekDirection(), QString());
        // Only the direction is cleared when the time is up; the seconds keep their last value, so
        // an empty direction is the sign that the indicator is hidden.
        QCOMPARE(overlay()->seekSeconds(), 30);
    }

    // S with no track chosen before only flips the flag.
    void subtitleToggle()
    {
        m_settings->attachPlayer(m_engine);
        // Drops whatever attaching the player sent, so that the list below holds the key presses'
        // calls alone.
        m_engine->clearRecords();
        QVERIFY(m_settings->subtitleEnabled);
        press(Qt::Key_S);
        QVERIFY(!m_settings->subtitleEnabled);
        press(Qt::Key_S);
        QVERIFY(m_settings->subtitleEnabled);
        QStringList chosen = m_engine->calls().filter(QRegularExpression(QStringLiteral("^sid ")));
        // Two presses make one call: switching off sends "sid no", while switching on again has no
        // earlier track to go back to and sends no "sid" at all.
        QCOMPARE(chosen, QStringList{QStringLiteral("sid no")});
    }

    // R after original comes back to fit to screen, shows its label and
    // stores its name.
    void aspectCycle()
    {
        // Original is the last mode of the cycle, so the first press wraps round to the start and
        // the second moves on to Fill Screen.
        display()->setAspectMode(PlayerAspectMode::original);
        press(Qt::Key_R);
        QCOMPARE(display()->aspectMode, PlayerAspectMode::fitScreen);
        QCOMPARE(overlay()->hudType(), PlayerHudType::aspect);
        QCOMPARE(overlay()->hudLabel(), QStringLiteral("Fit to Screen"));
        // The store gets the mode's own name, not the label shown on screen.
        QCOMPARE(displayStore().read(QStringLiteral("aspect_mode")).toString(), QStringLiteral("fitScreen"));
        press(Qt::Key_R);
        QCOMPARE(overlay()->hudLabel(), QStringLiteral("Fill Screen"));
    }

    // Each mode writes the same four scaling properties to the engine; crop
    // covers the view only for a picture narrower than it (the picture's
    // aspect read from the engine).
    void aspectEngineWrites_data()
    {
        // The values are in the order of the property names listed in the test. The view is 16:9,
        // about 1.778: a 1.333 picture is narrower, so crop sets panscan to 1, while 2.39 is wider
        // and leaves it at 0. An empty aspect cannot be compared and is treated like a wide
        // picture.
        QTest::addColumn<PlayerAspectMode>("mode");
        QTest::addColumn<QString>("pictureAspect");
        QTest::addColumn<QStringList>("values");
        const QString none;
        QTest::newRow("fit") << PlayerAspectMode::fitScreen << none << QStringList{"yes", "0", "no", "no"};
        QTest::newRow("fill") << PlayerAspectMode::fillScreen << none << QStringList{"yes", "1", "no", "no"};
        QTest::newRow("stretch") << PlayerAspectMode::stretch << none << QStringList{"no", "0", "no", "no"};
        QTest::newRow("crop 4:3 picture") << PlayerAspectMode::crop << "1.333333" << QStringList{"yes", "1", "no", "no"};
        QTest::newRow("crop wide picture") << PlayerAspectMode::crop << "2.39" << QStringList{"yes", "0", "no", "no"};
        QTest::newRow("crop, aspect unknown") << PlayerAspectMode::crop << "" << QStringList{"yes", "0", "no", "no"};
        QTest::newRow("16:9") << PlayerAspectMode::ratio16x9 << none << QStringList{"yes", "0", "16:9", "no"};
        QTest::newRow("4:3") << PlayerAspectMode::ratio4x3 << none << QStringList{"yes", "0", "4:3", "no"};
        QTest::newRow("original") << PlayerAspectMode::original << none << QStringList{"yes", "0", "no", "yes"};
    }
    void aspectEngineWrites()
    {
        QFETCH(PlayerAspectMode, mode);
        QFETCH(QString, pictureAspect);
        QFETCH(QStringList, values);
        // Crop reads this property while it is applied, so it has to be set beforehand.
        m_engine->setPropertyValue(QStringLiteral("video-params/aspect"), pictureAspect);
        runTask(applyAspectMode(m_engine, mode, 16.0 / 9.0));
        const QStringList names{"keepaspect", "panscan", "video-aspect-override", "video-unscaled"};
        QList<FakePlayerEngine::Write> expected;
        for (int i = 0; i < names.size(); ++i)
            expected.append({names.at(i), values.at(i)});
        QList<FakePlayerEngine::Write> scaling;
        // Other writes to the engine are passed over, but the scaling ones are compared as a whole
        // list, so a repeated, missing or reordered write fails the row.
        for (const FakePlayerEngine::Write &write : m_engine->writes())
            if (names.contains(write.name))
                scaling.append(write);
        QCOMPARE(scaling, expected);
    }

    // The newest request decides when the panel hides.
    void hudHidesAfterTheLatestRequest()
    {
        PlayerHudOptions volume;
        volume.value = 0.5;
        overlay()->showHud(PlayerHudType::volume, volume);
        m_clock->advance(500);
        overlay()->showHud(PlayerHudType::aspect);
        // A request without options starts from the defaults, so the volume's 0.5 does not linger
        // in the next panel.
        QCOMPARE(overlay()->hudValue(), 0.0);
        // 899 ms after the second request is 1399 ms after the first. Had the first request's 900
        // ms still counted, the panel would have closed 400 ms after the second.
        m_clock->advance(899);
        QCOMPARE(overlay()->hudType(), PlayerHudType::aspect);
        m_clock->advance(1);
        QCOMPARE(overlay()->hudType(), PlayerHudType::none);
    }

    // The stored record: an unknown mode loads fit to screen, a zoom within
    // 0.01 of 1 loads no offset; a save writes all seven keys.
    void displayRecord_data()
    {
        QTest::addColumn<QString>("aspect");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<PlayerAspectMode>("mode");
        QTest::addColumn<QPointF>("offset");
        // The zoom itself loads as stored, 1.005, and not as 1; only the offset of (12, -4) is
        // dropped, because the zoom is within 0.01 of 1.
        QTest::newRow("unknown mode, near 1") << "wide" << 1.005 << PlayerAspectMode::fitScreen << QPointF();
        QTest::newRow("crop, zoomed") << "crop" << 1.5 << PlayerAspectMode::crop << QPointF(12, -4);
    }
    void displayRecord()
    {
        QFETCH(QString, aspect);
        QFETCH(double, zoom);
        QFETCH(PlayerAspectMode, mode);
        QFETCH(QPointF, offset);
        KeyValueStore &store = displayStore();
        store.write(QStringLiteral("aspect_mode"), aspect);
        store.write(QStringLiteral("zoom_level"), zoom);
        // Whole numbers and doubles are mixed on purpose in these rows of the record: the loader
        // has to take either for a numeric value.
        store.write(QStringLiteral("zoom_offset_dx"), 12);
        store.write(QStringLiteral("zoom_offset_dy"), -4.0);
        store.write(QStringLiteral("saturation"), 0);
        // The constructor reads the store, so the record has to be complete before this line.
        PlayerDisplayController loaded;
        QCOMPARE(loaded.aspectMode, mode);
        QCOMPARE(loaded.zoom, zoom);
        QCOMPARE(loaded.zoomOffset, offset);
        // A stored 0 is a real value and is kept, whereas the contrast, which was not written,
        // gets its default of 1.0.
        QCOMPARE(loaded.saturation, 0.0);
        QCOMPARE(loaded.contrast, 1.0);
        // Emptied first, so that the seven keys counted below all come from the single save that
        // setBrightness() makes. The 2.0 is cut to the upper limit of 0.8 before it is stored.
        store.clear();
        loaded.setBrightness(2.0);
        QCOMPARE(store.keys().size(), 7);
        QCOMPARE(store.read(QStringLiteral("video_brightness")).toDouble(), 0.8);
    }

    // Full screen on: the player frame, then full screen; off: leave full
    // screen, 100 ms, the player frame; the flag follows each.
    void fullScreenSequences()
    {
        press(Qt::Key_F);
        QTRY_VERIFY(m_player->isDesktopFullscreen());
        QCOMPARE(m_hostCalls, (QStringList{"applyPlayerFrame", "enterFullscreen"}));
        m_hostCalls.clear();
        press(Qt::Key_F);
        // Waits until the sequence has reached its 100 ms pause. Moving the clock earlier would
        // pass the time before the delay exists, and the sequence would then hang.
        QTRY_COMPARE(m_clock->pendingDelays(), 1);
        QCOMPARE(m_hostCalls, QStringList{"exitFullscreen"});
        m_clock->advance(99);
        QCOMPARE(m_hostCalls, QStringList{"exitFullscreen"});
        // The flag still says full screen during the pause; it drops only once the player frame is
        // back, so it must not be read as proof that the window has already left full screen.
        QVERIFY(m_player->isDesktopFullscreen());
        m_clock->advance(1);
        QTRY_COMPARE(m_hostCalls, (QStringList{"exitFullscreen", "applyPlayerFrame"}));
        QTRY_VERIFY(!m_player->isDesktopFullscreen());
    }

    // Escape leaves picture-in-picture without touching full screen; without
    // it, it toggles full screen as F does (entering it too).
    void escape()
    {
        // Without this answer the host would refuse, and the first Escape would go to full screen
        // instead.
        m_pipAnswer = true;
        press(Qt::Key_P);
        QTRY_VERIFY(pip()->isActive());
        // Cleared so that the list holds what Escape sends, not the earlier "enterPip".
        m_hostCalls.clear();
        press(Qt::Key_Escape);
        QTRY_VERIFY(!pip()->isActive());
        QCOMPARE(m_hostCalls, QStringList{"exitPip"});
        QVERIFY(!m_player->isDesktopFullscreen());
        m_hostCalls.clear();
        press(Qt::Key_Escape);
        QTRY_VERIFY(m_player->isDesktopFullscreen());
        QCOMPARE(m_hostCalls, (QStringList{"applyPlayerFrame", "enterFullscreen"}));
    }

    // A host that answers "enterPip" with nothing leaves it off, and no
    // "exitPip" is sent later.
    void pipRefusedByTheHost()
    {
        // The host's answer is left at its invalid default, so toggle() reports false and the
        // service stays inactive.
        QVERIFY(!runTask(pip()->toggle()));
        QVERIFY(!pip()->isActive());
        runTask(pip()->exit());
        // Restoring the window must not send "exitPip" either; the exact two-entry list covers
        // both this call and the exit() before it.
        runTask(PlayerPlatformService::restoreDesktopWindow());
        QCOMPARE(m_hostCalls, (QStringList{"enterPip", "lockDesktopFrame"}));
    }
};

QTEST_GUILESS_MAIN(TestPlayerKeyboard)
#include "tst_player_keyboard.moc"
