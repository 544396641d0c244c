/*
 * Drives the player's gesture layer by calling its gesture methods directly and checks what
 * reaches the fake engine, the overlay, the display and the settings. init() registers the overlay
 * and display controllers, adds the settings and hands all of them to one layer, so a gesture's
 * effect can be read back from the same objects. Engine work may finish later, so tests run the
 * event loop before they read the engine, while timed hiding moves with the fake clock. The speed
 * banner, time text and zoom chip are tested without the layer.
 */
#include "app/features/feature_video_player/presentation/player_gestures.h"
#include "app/features/feature_video_player/presentation/player_registry.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"
#include "tests/support/player_test_doubles.h"

#include <QTest>

// QTest data columns hold their cells by meta-type, so the axis has to be declared before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(_PanAxis)

// The gesture layer's rules over a scripted engine, the overlay's show and
// hide rules and the zoom chip on a hand-moved clock.
class TestPlayerGestures : public QObject
{
    Q_OBJECT

    static constexpr double W = 1000;
    // The layer size that goes with each gesture. Drags are judged as fractions of it, so the
    // expected values below depend on these two numbers.
    static constexpr double H = 600;

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakePlayerEngine> m_engine;
    std::unique_ptr<_PlayerGestureLayerState> m_layer;
    // Handed to the registry in init() and not deleted here; cleanup() empties the registry, after
    // which the pointer must not be used until the next init().
    VideoSettingsController *m_settings = nullptr;

    PlayerOverlayController *overlay() { return ControllerRegistry::instance().get<PlayerOverlayController>(); }
    PlayerDisplayController *display() { return ControllerRegistry::instance().get<PlayerDisplayController>(); }
    // One update carries the whole distance, so the axis is decided and the value applied in the
    // same call. No drag end is sent: whatever a test sees afterwards was done by the update
    // itself.
    void drag(QPointF from, QPointF to)
    {
        m_layer->gestureDragStart(from, 1);
        m_layer->gestureDragUpdate(to, 1.0, 1, W, H);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        startPlayerTestWorld();
        // The clock stands before the controllers and the layer are made and goes last in
        // cleanup(), so it covers their whole life.
        m_clock = std::make_unique<FakeClock>();
        const PlayerSatellites satellites = registerPlayerControllers();
        m_settings = ControllerRegistry::instance().put(new VideoSettingsController);
        m_engine = std::make_unique<FakePlayerEngine>();
        // 100 minutes is 6,000,000 ms, which makes 35 % of the title 2,100,000 ms, or 35:00, in
        // the scrub rows.
        m_engine->reportDurationMs(100 * 60000);
        m_layer = std::make_unique<_PlayerGestureLayerState>();
        m_layer->setPlayer(m_engine.get());
        m_layer->setOverlay(satellites.overlay);
        m_layer->setDisplay(satellites.display);
        m_layer->setSettings(m_settings);
    }
    void cleanup()
    {
        // The layer goes first because its teardown may still write to the engine and the overlay:
        // a hold in progress gives back the rate and hides the banner. Both have to be alive at
        // that point.
        m_layer.reset();
        m_engine.reset();
        ControllerRegistry::instance().clear();
        m_clock.reset();
    }

    // 12 units decide; a drag on the exact 1.35 diagonal waits.
    void axis_data()
    {
        // 27 / 20 is exactly 1.35 and decides nothing, while 27.2 / 20 = 1.36 is horizontal and
        // 13.6 / 10 = 1.36 is vertical. The signs of the offsets play no part.
        QTest::addColumn<QPointF>("d");
        QTest::addColumn<_PanAxis>("axis");
        QTest::newRow("11 across") << QPointF(11, 0) << _PanAxis::none;
        QTest::newRow("12 across") << QPointF(12, 0) << _PanAxis::horizontal;
        QTest::newRow("12 up") << QPointF(0, -12) << _PanAxis::vertical;
        QTest::newRow("on the diagonal") << QPointF(27, 20) << _PanAxis::none;
        QTest::newRow("off the diagonal") << QPointF(27.2, 20) << _PanAxis::horizontal;
        QTest::newRow("steep") << QPointF(-10, 13.6) << _PanAxis::vertical;
    }
    void axis()
    {
        QFETCH(QPointF, d);
        QFETCH(_PanAxis, axis);
        QCOMPARE(decidePanAxis(d), axis);
    }

    // A drag across the full width moves 35 % of a 100-minute title; past
    // the start it stops at 0 and the delta has no sign.
    void scrub_data()
    {
        // From 30:00 a full width adds 2,100,000 ms to 1,800,000, giving 3,900,000 or 1:05:00.
        // From 10:00 a full width back would land at -25:00; it stops at 0, and the delta shows
        // the 10:00 really moved, not the 35:00 asked for.
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<double>("dx");
        QTest::addColumn<QString>("seek");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("delta");
        QTest::newRow("full width") << qint64(30 * 60000) << W << "seek 3900000" << "1:05:00" << "+35:00";
        QTest::newRow("past the start") << qint64(10 * 60000) << -W << "seek 0" << "00:00" << "10:00";
    }
    void scrub()
    {
        QFETCH(qint64, startMs);
        QFETCH(double, dx);
        QFETCH(QString, seek);
        QFETCH(QString, to);
        QFETCH(QString, delta);
        // The start position has to be in the engine before the drag begins, since the target is
        // counted from it.
        m_engine->reportPositionMs(startMs);
        drag(QPointF(500, 300), QPointF(500 + dx, 300));
        QTRY_COMPARE(m_engine->calls().last(), seek);
        QCOMPARE(overlay()->hudType(), PlayerHudType::seek);
        QCOMPARE(overlay()->hudSeekFrom(), formatPlaybackTime(startMs));
        QCOMPARE(overlay()->hudSeekTo(), to);
        QCOMPARE(overlay()->hudSeekDelta(), delta);
    }

    // Vertical drags: the right half sets the volume from its start value,
    // the left half the picture brightness.
    void verticalDrags_data()
    {
        // Each row also checks that the other half's value stays put: 0.0 brightness on the right,
        // 0.3 volume on the left. On the left, half a height adds 0.6, and the panel shows where
        // that lies between -0.8 and 0.8: (0.6 + 0.8) / 1.6 = 0.875.
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("brightness");
        QTest::addColumn<PlayerHudType>("hud");
        QTest::addColumn<double>("hudValue");
        QTest::newRow("right, full height up") << 800.0 << -H << 1.0 << 0.0 << PlayerHudType::volume << 1.0;
        QTest::newRow("right, full height down") << 800.0 << H << 0.0 << 0.0 << PlayerHudType::volume << 0.0;
        QTest::newRow("left, half height up") << 200.0 << -H / 2 << 0.3 << 0.6 << PlayerHudType::brightness << 0.875;
    }
    void verticalDrags()
    {
        QFETCH(double, x);
        QFETCH(double, dy);
        QFETCH(double, volume);
        QFETCH(double, brightness);
        QFETCH(PlayerHudType, hud);
        QFETCH(double, hudValue);
        // Starting at 0.3 leaves less than a full height of travel both ways, so the two
        // right-hand rows end on the limits 1.0 and 0.0.
        m_settings->setVolume(0.3);
        drag(QPointF(x, 300), QPointF(x, 300 + dy));
        QCOMPARE(m_settings->volume, volume);
        // qFuzzyCompare is relative and does not work against 0.0, which some rows expect; adding
        // 1 to both sides gets round that.
        QVERIFY(qFuzzyCompare(display()->brightness + 1, brightness + 1));
        QCOMPARE(overlay()->hudType(), hud);
        QVERIFY(qFuzzyCompare(overlay()->hudValue() + 1, hudValue + 1));
    }

    // Sliding a unit right reaches 8.0, left 0.1; the end gives back the
    // rate from before the hold.
    void holdForSpeed()
    {
        // A rate other than 1.0 shows that the end of the hold restores what was there before and
        // does not simply reset the speed.
        runTaskless(m_engine->setRate(1.25));
        m_layer->gestureHoldStart();
        QCoreApplication::processEvents();
        QCOMPARE(m_engine->rate(), 2.0);
        QVERIFY(overlay()->holdSpeedVisible());
        QVERIFY(!overlay()->controlsVisible());
        m_layer->gestureHoldMove(280, W);
        // The banner's rate changes within the call, so it is read at once; the engine's rate is
        // read only after the event loop has run.
        QCOMPARE(overlay()->holdSpeedRate(), 8.0);
        m_layer->gestureHoldMove(-400, W);
        QCOMPARE(overlay()->holdSpeedRate(), 0.1);
        QCoreApplication::processEvents();
        QCOMPARE(m_engine->rate(), 0.1);
        m_layer->_endHoldSpeed();
        QCoreApplication::processEvents();
        QCOMPARE(m_engine->rate(), 1.25);
        QVERIFY(!overlay()->holdSpeedVisible());
    }

    // The layer going away during a hold gives the engine its rate back.
    void teardownDuringHold()
    {
        runTaskless(m_engine->setRate(1.5));
        m_layer->gestureHoldStart();
        m_layer->gestureHoldMove(100, W);
        // The events run after the layer is destroyed, so giving the rate back must not depend on
        // the layer still being there.
        m_layer.reset();
        QCoreApplication::processEvents();
        QCOMPARE(m_engine->rate(), 1.5);
        QVERIFY(!overlay()->holdSpeedVisible());
    }

    // Exactly half the width jumps forward; the wheel zooms by 1.0018^-dy
    // and ignores steps under 0.01.
    void doubleTapAndWheel()
    {
        // The position is reported once only. The second tap's target of 60000 is 10 s back from
        // the 70000 the first tap sought, so it counts from where that seek landed.
        m_engine->reportPositionMs(60000);
        m_layer->gestureDoubleTap(W / 2, W);
        QTRY_COMPARE(m_engine->calls().last(), QStringLiteral("seek 70000"));
        QCOMPARE(overlay()->seekDirection(), QStringLiteral("forward"));
        m_layer->gestureDoubleTap(W / 2 - 1, W);
        QTRY_COMPARE(m_engine->calls().last(), QStringLiteral("seek 60000"));
        m_layer->gestureWheel(0.005, QPointF(100, 100));
        QCOMPARE(display()->zoom, 1.0);
        // 1.0018 to the power of 100 is about 1.197, hence the tolerance of 0.001.
        m_layer->gestureWheel(-100, QPointF(0, 0));
        QVERIFY(qAbs(display()->zoom - 1.197) < 0.001);
    }

    // Locked controls take taps only.
    void lockedTakesTapsOnly()
    {
        display()->toggleControlsLock();
        // Hidden before the gestures, so that controls seen later can only have been brought up by
        // the tap at the end.
        overlay()->hideControls();
        m_engine->reportPositionMs(60000);
        m_engine->clearRecords();
        m_layer->gestureDoubleTap(W * 0.8, W);
        m_layer->gestureHoldStart();
        drag(QPointF(800, 300), QPointF(800, 0));
        drag(QPointF(100, 300), QPointF(900, 300));
        m_layer->gestureWheel(-100, QPointF(0, 0));
        // Gives any deferred engine call the chance to show up before the empty list is compared.
        QCoreApplication::processEvents();
        QCOMPARE(m_engine->calls(), QStringList());
        QCOMPARE(display()->zoom, 1.0);
        QCOMPARE(m_settings->volume, 1.0);
        QVERIFY(!overlay()->holdSpeedVisible());
        QVERIFY(!overlay()->controlsVisible());
        m_layer->_onTapToggleControls();
        QVERIFY(overlay()->controlsVisible());
    }

    // Shown for 2 s, held through a seek drag, hidden at once by pointer
    // exit and by hold-to-speed, never by a tap.
    void controlsVisibility()
    {
        PlayerOverlayController *o = overlay();
        o->showControlsBriefly();
        m_clock->advance(1999);
        QVERIFY(o->controlsVisible());
        // A tap on visible controls starts the 2 s again and does not hide them, whatever its name
        // suggests: they are still up 3998 ms after the first show and go at 3999.
        m_layer->_onTapToggleControls();
        m_clock->advance(1999);
        QVERIFY(o->controlsVisible());
        m_clock->advance(1);
        QVERIFY(!o->controlsVisible());

        // Starting a seek drag brings hidden controls back and suspends the hiding; letting go
        // starts a fresh 2 s.
        o->setSeekDragging(true);
        QVERIFY(o->controlsVisible());
        m_clock->advance(10000);
        QVERIFY(o->controlsVisible());
        o->setSeekDragging(false);
        m_clock->advance(2000);
        QVERIFY(!o->controlsVisible());

        o->showControlsBriefly();
        o->hideControls();
        QVERIFY(!o->controlsVisible());
        o->showControlsBriefly();
        o->showHoldSpeed(2.0);
        QVERIFY(!o->controlsVisible());
    }

    // The banner: count and direction by rate, the rate as read, and the
    // chevrons' pulse period.
    void holdSpeedBanner_data()
    {
        // The periods lie on a straight line from 880 ms at 0.1 to 140 ms at 4.0, rounded, and
        // stay at 140 beyond it. At 2.0 that is 880 - 740 × 1.9 / 3.9 = 519.49, so 519.
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<int>("pulseMs");
        QTest::newRow("0.1") << 0.1 << "0.1x" << 1 << true << 880;
        QTest::newRow("0.5") << 0.5 << "0.5x" << 1 << true << 804;
        QTest::newRow("1.5") << 1.5 << "1.5x" << 2 << false << 614;
        QTest::newRow("2.0") << 2.0 << "2x" << 2 << false << 519;
        QTest::newRow("3.0") << 3.0 << "3x" << 3 << false << 330;
        QTest::newRow("4.0") << 4.0 << "4x" << 3 << false << 140;
        QTest::newRow("8.0") << 8.0 << "8x" << 3 << false << 140;
    }
    void holdSpeedBanner()
    {
        QFETCH(double, rate);
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(bool, reversed);
        QFETCH(int, pulseMs);
        QCOMPARE(holdSpeedRateText(rate), text);
        QCOMPARE(holdSpeedChevronCount(rate), count);
        QCOMPARE(holdSpeedReversed(rate), reversed);
        QCOMPARE(holdSpeedPulseMs(rate), pulseMs);
    }

    // Part seconds are cut off, not rounded up, so 3599999 ms is still 59:59. The hours appear
    // from 3600000 ms on and are not padded: 3725 s is 1 h, 2 min and 5 s.
    void playbackTime_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("under an hour") << qint64(3599999) << "59:59";
        QTest::newRow("an hour") << qint64(3600000) << "1:00:00";
        QTest::newRow("3725 s") << qint64(3725000) << "1:02:05";
    }
    void playbackTime()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatPlaybackTime(ms), text);
    }

    // Bright for 0.9 s after each change, faint while zoomed, hidden at 100 %.
    void zoomChip()
    {
        // The chip is fed by observe() here and shows while it is active or zoomed. 1.03 therefore
        // stays on after the 900 ms, while 1.002, which reads 100% and does not count as zoomed,
        // disappears.
        PlayerZoomIndicatorState chip;
        chip.setDisplay(display());
        chip.observe(1.03);
        QVERIFY(chip.active() && chip.shown());
        QCOMPARE(chip.text(), QStringLiteral("103%"));
        m_clock->advance(900);
        QVERIFY(!chip.active() && chip.shown());
        chip.observe(1.002);
        QVERIFY(chip.active() && !chip.zoomed());
        QCOMPARE(chip.text(), QStringLiteral("100%"));
        m_clock->advance(900);
        QVERIFY(!chip.shown());
        display()->setZoom(QPointF(30, 30), 2.0);
        chip.observe(2.0);
        // The tap acts on the display controller and resets both zoom and offset, which is why the
        // display is zoomed for real just before.
        chip.tap();
        QCOMPARE(display()->zoom, 1.0);
        QCOMPARE(display()->zoomOffset, QPointF());
    }

private:
    // The task can only be moved, and it is started without being awaited. A test that needs its
    // result must not assume more than the fake engine does at once, or must run the event loop.
    static void runTaskless(QCoro::Task<> task) { startDetached(std::move(task)); }
};

// Runs on QCoreApplication alone, with no display needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPlayerGestures)
#include "tst_player_gestures.moc"
