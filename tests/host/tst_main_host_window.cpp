/*
 * Checks MainHostWindow's frame rules directly on a fake native window: size limits, centring,
 * player mode, full screen, picture-in-picture, delayed re-application and the clearing of stored
 * frames. A test sets the fake's fields to play the screen or the user, calls the window and reads
 * the fake back. Two remembered frames run through the tests: lockToDesktopFrame() goes back to
 * the one from before player mode, exitPipMode() to the one from before picture-in-picture.
 * Delayed work is stepped with a FakeClock, so no test waits for the real delay.
 */
#include "tests/support/fake_clock.h"
#include "tests/support/fake_native_window.h"
#include "host/host_user_defaults.h"
#include "host/main_host_window.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// The order of the members matters: fake is initialised first and then handed to the window, which
// owns it from there on. The pointer is borrowed and valid as long as the window.
struct Fixture
{
    FakeNativeWindow *fake = new FakeNativeWindow();
    MainHostWindow window{std::unique_ptr<NativeWindow>(fake)};
};

// The size rule is about content, while the native minimum applies to the whole frame, so the
// title bar is added: 700 + 28 = 728.
const QSizeF kRuleMinFrame(1100, 700 + FakeNativeWindow::titleBarHeight);
} // namespace

class TestMainHostWindow : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dataDir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        // Has to be set before HostUserDefaults::standard() is first used, as
        // persistedFramesAreCleared() expects the store's file in this directory.
        qputenv("LUNAVEO_DATA_DIR", m_dataDir.path().toUtf8());
    }

    void contentSizes_data()
    {
        QTest::addColumn<bool>("hasScreen");
        QTest::addColumn<QSizeF>("visible");
        QTest::addColumn<QSizeF>("minimum");
        QTest::addColumn<QSizeF>("preferred");
        // A margin of 40 leaves 1400 x 835, more than both wanted sizes, so neither is cut.
        QTest::newRow("large screen") << true << QSizeF(1440, 875) << QSizeF(1100, 700) << QSizeF(1280, 800);
        // 1000 - 40 = 960 and 700 - 40 = 660 lie below both wanted sizes, so minimum and preferred
        // size come out the same.
        QTest::newRow("small screen") << true << QSizeF(1000, 700) << QSizeF(960, 660) << QSizeF(960, 660);
        // With no screen to measure, the minimum keeps its full size and the preferred size falls
        // back to 1240 x 760.
        QTest::newRow("no screen") << false << QSizeF() << QSizeF(1100, 700) << QSizeF(1240, 760);
        // 30 - 40 would be negative and is held at 1; 41 - 40 is 1 anyway. A size of zero or less
        // must never reach the window.
        QTest::newRow("narrower than the margin") << true << QSizeF(30, 41) << QSizeF(1, 1) << QSizeF(1, 1);
        QTest::newRow("exactly the margin") << true << QSizeF(40, 40) << QSizeF(1, 1) << QSizeF(1, 1);
    }
    void contentSizes()
    {
        QFETCH(bool, hasScreen);
        QFETCH(QSizeF, visible);
        QFETCH(QSizeF, minimum);
        QFETCH(QSizeF, preferred);
        Fixture f;
        f.fake->main = hasScreen ? std::optional(HostScreen{QRectF(QPointF(0, 0), visible)}) : std::nullopt;
        QCOMPARE(f.window.clampedMinContentSize(), minimum);
        QCOMPARE(f.window.preferredContentSize(), preferred);
        // A screen passed in wins over the main screen.
        f.fake->main = HostScreen{QRectF(0, 0, 5000, 5000)};
        // The 5000 x 5000 main screen would give the full 1280 x 800, so the rows with small
        // screens fail if the argument is ignored. The row without a screen has nothing to pass.
        if (hasScreen) {
            const HostScreen given{QRectF(QPointF(0, 0), visible)};
            QCOMPARE(f.window.clampedMinContentSize(given), minimum);
            QCOMPARE(f.window.preferredContentSize(given), preferred);
        }
    }

    void desktopFrameIsCentredInTheVisibleArea()
    {
        Fixture f;
        // The visible area starts at 25 rather than 0, and that offset must be carried into the
        // frame: 25 + 23.5 = 48.5.
        f.fake->main = HostScreen{QRectF(0, 25, 1440, 875)};
        // 1280 x 800 of content plus the title bar, centred above the dock.
        QCOMPARE(f.window.desktopWindowFrame(), QRectF(80, 25 + (875 - 828) / 2.0, 1280, 828));
        // 960 x 660 of content gives a frame of 960 x 688. It is centred with 20 at the side and 6
        // below, counted from the second screen's own origin at 1440.
        const HostScreen second{QRectF(1440, 0, 1000, 700)};
        QCOMPARE(f.window.desktopWindowFrame(second), QRectF(1440 + 20, (700 - 688) / 2.0, 960, 688));

        f.fake->main.reset();
        // Without a screen there is nothing to centre in, so the frame sits at the origin: 1240
        // wide and 760 + 28 = 788 high.
        QCOMPARE(f.window.desktopWindowFrame(), QRectF(0, 0, 1240, 788));
    }

    void desktopFrameIsAppliedOnceThenOnlyTheLimits()
    {
        Fixture f;
        // True centres the window even if that was done before, as the last call of this test
        // shows. False, once the first frame has been applied, leaves the frame alone.
        f.window.enforceDesktopFrame(true);
        QCOMPARE(f.fake->currentFrame, QRectF(80, (875 - 828) / 2.0, 1280, 828));
        QCOMPARE(f.fake->min, kRuleMinFrame);
        QCOMPARE(f.fake->max, QSizeF(100000, 100000));
        QVERIFY(f.fake->resizable);
        QVERIFY(f.window.didApplyInitialDesktopFrame());

        // The user moves and resizes; a later request keeps that.
        const QRectF moved(10, 20, 1150, 750);
        f.fake->currentFrame = moved;
        // Spoiled on purpose, so that the right minimum below can only come from the next
        // enforceDesktopFrame() call. Player mode is entered for the same reason: the call has to
        // end it.
        f.fake->min = QSizeF(5, 5);
        f.window.applyPlayerFrame();
        f.window.enforceDesktopFrame(false);
        QCOMPARE(f.fake->currentFrame, moved);
        QCOMPARE(f.fake->min, kRuleMinFrame);
        QVERIFY(!f.window.isPlayerMode());

        f.window.enforceDesktopFrame(true);
        QCOMPARE(f.fake->currentFrame, QRectF(80, (875 - 828) / 2.0, 1280, 828));
    }

    void lockRestoresTheFrameOfBeforePlayerMode()
    {
        Fixture f;
        const QRectF before(200, 150, 1200, 760);
        f.fake->currentFrame = before;
        f.window.applyPlayerFrame();
        QVERIFY(f.window.isPlayerMode());
        QCOMPARE(f.window.prePlayerFrame(), std::optional(before));
        // Entering player mode remembers the frame but doesn't move the window.
        QCOMPARE(f.fake->currentFrame, before);

        // A different frame while in player mode. If the second applyPlayerFrame() remembered it,
        // the lock would go back to this one instead of the first.
        f.fake->currentFrame = QRectF(0, 0, 1400, 860);
        f.window.applyPlayerFrame(); // remembers nothing new
        f.window.lockToDesktopFrame();
        QCOMPARE(f.fake->currentFrame, before);
        QVERIFY(!f.window.isPlayerMode());
        // The remembered frame is used up by one lock, which is why the next lock centres the
        // window.
        QVERIFY(!f.window.prePlayerFrame());

        // Nothing remembered any more: centred at the preferred size.
        f.window.lockToDesktopFrame();
        QCOMPARE(f.fake->currentFrame, QRectF(80, (875 - 828) / 2.0, 1280, 828));
    }

    void lockZoomsAWindowThatWasZoomedBefore()
    {
        Fixture f;
        f.fake->zoom();
        f.window.applyPlayerFrame();
        QVERIFY(f.window.prePlayerWasZoomed());
        // Takes the zoom away while staying in player mode, so the lock has to zoom by what it
        // remembered and not by the present state.
        f.window.exitFullscreen(); // unzooms
        QVERIFY(!f.fake->zoomed);

        const int framesSet = f.fake->setFrameCalls;
        f.window.lockToDesktopFrame();
        QVERIFY(f.fake->zoomed);
        // The zoomed state is brought back by zooming alone. Setting the remembered frame as well
        // would show up as a higher count.
        QCOMPARE(f.fake->setFrameCalls, framesSet);
        QVERIFY(!f.window.prePlayerWasZoomed());
    }

    void lockLeavesFullScreenAndUnzooms()
    {
        Fixture f;
        const QRectF before(200, 150, 1200, 760);
        f.fake->currentFrame = before;
        // No applyPlayerFrame() comes first: entering full screen must remember the frame itself,
        // or the lock would have nothing to return to.
        f.window.enterFullscreen();
        QVERIFY(f.fake->fullScreen);
        QVERIFY(f.window.isWindowFullscreen());
        QVERIFY(!f.window.isWindowMaximized());
        f.window.lockToDesktopFrame();
        QVERIFY(!f.fake->fullScreen);
        QVERIFY(!f.fake->zoomed);
        QCOMPARE(f.fake->currentFrame, before);
    }

    void enterFullscreen_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("full screen") << true << true << false;
        // When the native window offers no full screen, it is zoomed instead, and the state is
        // then reported as maximized, not as full screen.
        QTest::newRow("no full screen: zoomed instead") << false << false << true;
    }
    void enterFullscreen()
    {
        QFETCH(bool, available);
        QFETCH(bool, fullScreen);
        QFETCH(bool, maximized);
        Fixture f;
        f.fake->fullScreenAvailable = available;
        f.window.enterFullscreen();
        QVERIFY(f.window.isPlayerMode());
        QCOMPARE(f.window.isWindowFullscreen(), fullScreen);
        QCOMPARE(f.window.isWindowMaximized(), maximized);

        // A second request changes nothing.
        f.window.enterFullscreen();
        // For the zoomed row this matters most: a second request that toggled the zoom would bring
        // the window back to its normal size.
        QCOMPARE(f.window.isWindowFullscreen(), fullScreen);
        QCOMPARE(f.window.isWindowMaximized(), maximized);

        f.window.exitFullscreen();
        QVERIFY(!f.window.isWindowFullscreen());
        QVERIFY(!f.window.isWindowMaximized());
        // Leaving full screen ends the zoom or full screen but not player mode, which lasts until
        // the window goes back to its desktop frame.
        QVERIFY(f.window.isPlayerMode());
    }

    void pictureInPicture()
    {
        Fixture f;
        // The window's own screen is set apart from the main one to show which of them is used.
        // The expected x is 1440 + 1920 - 480 - 24 = 2856 and y is 40 + 24 = 64, counted up from
        // the lower edge.
        f.fake->own = HostScreen{QRectF(1440, 40, 1920, 1040)};
        const QRectF before(300, 200, 1280, 828);
        f.fake->currentFrame = before;
        f.fake->behavior = NativeWindow::FullScreenPrimary;

        QVERIFY(f.window.enterPipMode());
        QVERIFY(f.window.isPipMode());
        QVERIFY(f.window.isPlayerMode());
        // Picture-in-picture entered from the desktop turns player mode on but stores its frame
        // separately, so the pre-player frame stays empty.
        QVERIFY(!f.window.prePlayerFrame());
        QCOMPARE(f.window.pipSavedFrame(), std::optional(before));
        // 24 points from the right and bottom edges of the window's own screen.
        QCOMPARE(f.fake->currentFrame, QRectF(1440 + 1920 - 480 - 24, 40 + 24, 480, 270));
        QCOMPARE(f.fake->currentLevel, NativeWindow::Level::Floating);
        // The two bits are added to what was set before. FullScreenPrimary must survive, and
        // exitPipMode() must take away just the added ones.
        QCOMPARE(f.fake->behavior, unsigned(NativeWindow::FullScreenPrimary | NativeWindow::CanJoinAllSpaces
                                            | NativeWindow::FullScreenAuxiliary));
        // The desktop minimum of 1100 is far wider than the 480 of this frame, so a smaller
        // minimum has to take its place.
        QCOMPARE(f.fake->min, QSizeF(320, 180));
        QCOMPARE(f.fake->orderFrontCalls, 1);

        // Again: true, and nothing moves.
        f.fake->currentFrame = QRectF(1500, 100, 600, 340);
        QVERIFY(f.window.enterPipMode());
        QCOMPARE(f.fake->currentFrame, QRectF(1500, 100, 600, 340));
        // The frame the user gave the small window isn't saved over the original one, or leaving
        // would return to the wrong place.
        QCOMPARE(f.window.pipSavedFrame(), std::optional(before));
        QCOMPARE(f.fake->orderFrontCalls, 1);

        f.window.exitPipMode();
        QVERIFY(!f.window.isPipMode());
        // Leaving restores frame, level, behaviour and minimum size, but player mode stays on.
        QVERIFY(f.window.isPlayerMode());
        QCOMPARE(f.fake->currentFrame, before);
        QVERIFY(!f.window.pipSavedFrame());
        QCOMPARE(f.fake->currentLevel, NativeWindow::Level::Normal);
        QCOMPARE(f.fake->behavior, unsigned(NativeWindow::FullScreenPrimary));
        QCOMPARE(f.fake->min, kRuleMinFrame);
        // Still nothing remembered for the way back to the desktop.
        QVERIFY(!f.window.prePlayerFrame());

        // Outside picture-in-picture nothing happens.
        const int framesSet = f.fake->setFrameCalls;
        f.window.exitPipMode();
        QCOMPARE(f.fake->setFrameCalls, framesSet);
        QVERIFY(f.window.isPlayerMode());
    }

    void pictureInPictureFromFullScreenReturnsToTheSavedFrame()
    {
        Fixture f;
        f.window.enterFullscreen();
        const QRectF fullScreenFrame = f.fake->currentFrame;
        QCOMPARE(fullScreenFrame, f.fake->screenFrame);

        QVERIFY(f.window.enterPipMode());
        // Full screen has to be left on the way in, as the small frame can't be taken while it
        // lasts.
        QVERIFY(!f.fake->fullScreen);
        QCOMPARE(f.fake->currentFrame.size(), QSizeF(480, 270));

        f.window.exitPipMode();
        // The way back restores the saved rectangle, which here is as large as the screen, but
        // doesn't enter full screen again.
        QCOMPARE(f.fake->currentFrame, fullScreenFrame);
        QVERIFY(!f.fake->fullScreen);
        QVERIFY(f.window.isPlayerMode());
        QVERIFY(!f.window.isPipMode());
    }

    void pictureInPictureWithoutAnyScreen()
    {
        Fixture f;
        f.fake->main.reset();
        f.fake->zoomed = true;
        QVERIFY(f.window.enterPipMode());
        QVERIFY(!f.fake->zoomed);
        // With no screen the area counts as empty at the origin, so x is 0 - 480 - 24 = -504 and y
        // is 0 + 24. The zoom is undone as well.
        QCOMPARE(f.fake->currentFrame, QRectF(-504, 24, 480, 270));
    }

    void becomingKeyReappliesLimitsOnlyOnTheDesktop()
    {
        Fixture f;
        f.fake->min = QSizeF(5, 5);
        f.window.windowDidBecomeKey();
        QCOMPARE(f.fake->min, kRuleMinFrame);

        f.window.applyPlayerFrame();
        // Spoiled again: in player mode the wrong minimum must still be there after the window
        // becomes key.
        f.fake->min = QSizeF(5, 5);
        const QRectF frame = f.fake->currentFrame;
        f.window.windowDidBecomeKey();
        QCOMPARE(f.fake->min, QSizeF(5, 5));
        QCOMPARE(f.fake->currentFrame, frame);
        // In player mode a proposed size is passed through unchanged, even below the desktop
        // minimum.
        QCOMPARE(f.window.windowWillResize(QSizeF(700, 500)), QSizeF(700, 500));
    }

    void scheduledReapplication()
    {
        // Declared before the fixture, so the clock is in place before anything is scheduled and
        // is destroyed after the window.
        FakeClock clock;
        Fixture f;
        f.window.scheduleFrameReapply();
        // Nothing is applied inside the call itself. The wait that follows turns the event loop
        // without advancing the clock, so it sees the immediate task alone.
        QVERIFY(!f.window.didApplyInitialDesktopFrame());
        QTRY_VERIFY(f.window.didApplyInitialDesktopFrame());
        QCOMPARE(f.fake->currentFrame, QRectF(80, (875 - 828) / 2.0, 1280, 828));
        // Lets the deferred task of the first schedule run out, so that it can't restore the
        // limits in place of the second one below.
        clock.advance(MainHostWindow::frameReapplyDelayMs);

        // Applied once already: the immediate task leaves a moved window alone,
        // and the deferred one restores the limits, not before its delay.
        const QRectF moved(10, 20, 1150, 750);
        f.fake->currentFrame = moved;
        f.window.scheduleFrameReapply();
        // Runs the immediate task first. The minimum is spoiled after it, so whatever restores it
        // must be the deferred task.
        QCoreApplication::processEvents();
        f.fake->min = QSizeF(5, 5);
        clock.advance(MainHostWindow::frameReapplyDelayMs - 1);
        QCOMPARE(f.fake->min, QSizeF(5, 5));
        clock.advance(1);
        QCOMPARE(f.fake->min, kRuleMinFrame);
        QCOMPARE(f.fake->currentFrame, moved);
    }

    void scheduledReapplicationDoesNothingInPlayerMode()
    {
        FakeClock clock;
        Fixture f;
        f.window.applyPlayerFrame();
        f.window.scheduleFrameReapply();
        f.fake->min = QSizeF(5, 5);
        QCoreApplication::processEvents();
        // Both tasks have come due by now, and neither may centre the window or touch its limits
        // while player mode is on.
        clock.advance(MainHostWindow::frameReapplyDelayMs);
        QVERIFY(!f.window.didApplyInitialDesktopFrame());
        QCOMPARE(f.fake->min, QSizeF(5, 5));
        QVERIFY(f.window.isPlayerMode());
    }

    void scheduledReapplicationOutlivedByNothing()
    {
        FakeClock clock;
        // On the heap, so that the window can be destroyed in the middle of the test, with both
        // tasks still waiting.
        auto *f = new Fixture();
        // The fake goes down with the window. Sharing its call log keeps the record readable
        // afterwards, including the entry for the destruction itself.
        const std::shared_ptr<QStringList> calls = f->fake->calls;
        f->window.scheduleFrameReapply();
        delete f;
        QCoreApplication::processEvents();
        // Both the immediate and the deferred re-application are due by now;
        // neither may reach the gone window.
        clock.advance(MainHostWindow::frameReapplyDelayMs);
        // No delay is left waiting, so the check below isn't passing merely because the deferred
        // task is still to come.
        QCOMPARE(clock.pendingDelays(), 0);
        // The window's last call is the one that unhooks it, as it is destroyed.
        QCOMPARE(*calls, (QStringList{QStringLiteral("setDelegate"), QStringLiteral("destroyed")}));
    }

    void persistedFramesAreCleared()
    {
        KeyValueStore &defaults = HostUserDefaults::standard();
        QCOMPARE(defaults.path(), m_dataDir.filePath(QStringLiteral("host_defaults.json")));
        defaults.write(QStringLiteral("NSWindow Frame MainWindow"), QStringLiteral("0 0 800 600"));
        // The bare prefix with nothing after its space counts as a stored frame too, while the
        // lower-case key further down doesn't match and is kept.
        defaults.write(QStringLiteral("NSWindow Frame "), QStringLiteral("1 1 2 2"));
        defaults.write(QStringLiteral("nswindow frame lower"), QStringLiteral("kept"));
        defaults.write(QStringLiteral("Volume"), 3);
        // Flushed before the count is taken, so that the writes above aren't mistaken for the
        // rewrite made by the clearing.
        QVERIFY(runTask(defaults.flushed()));
        const int rewrites = defaults.rewriteCount();

        MainHostWindow::clearPersistedWindowFrames();

        // One rewrite for all the frames.
        QVERIFY(runTask(defaults.flushed()));
        QCOMPARE(defaults.rewriteCount(), rewrites + 1);
        // A second store reads the file afresh, which shows that the removal reached the disk and
        // not just the first store's memory.
        KeyValueStore reread;
        QVERIFY(reread.init(defaults.path()));
        QStringList keys = reread.keys();
        // Sorted so that the check doesn't depend on the store's order; upper case comes first, so
        // "Volume" precedes "nswindow frame lower".
        keys.sort();
        QCOMPARE(keys, QStringList({QStringLiteral("Volume"), QStringLiteral("nswindow frame lower")}));
    }
};

QTEST_GUILESS_MAIN(TestMainHostWindow)
#include "tst_main_host_window.moc"
