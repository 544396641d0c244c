/*
 * Plays one sandbox clip through a real media engine and checks that a surface in a small window
 * draws it, whichever of the two is created or destroyed first. Each test makes its own engine and
 * window and joins them with setEngine. The engine's renderContextAttached tells when the surface
 * has taken it up or let it go, and framesDrawn tells that pictures arrive. Both change some time
 * after the call that causes them, so the tests poll for them with a time limit.
 */
#include "app/features/feature_video_player/presentation/video_surface.h"
#include "platform/media_engine.h"
#include "tests/support/picture_checks.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"

#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
const QString kClip = QStringLiteral("/media/hls/demo/master.m3u8");

std::unique_ptr<MediaEngine> surfaceEngine()
{
    MediaEngineOptions options;
    options.audioOutput = QStringLiteral("null");
    return std::make_unique<MediaEngine>(options);
}

// The window owns the surface through its content item, so the plain pointer is valid only while
// the window lives.
struct Stage
{
    std::unique_ptr<QQuickWindow> window;
    VideoSurface *surface = nullptr;
};

// The engine is only borrowed: the caller keeps it. The window may not have rendered yet on
// return, so callers wait for the render context or for frames.
Stage showSurface(PlayerEngine *engine)
{
    Stage stage;
    stage.window = std::make_unique<QQuickWindow>();
    stage.window->setColor(Qt::black);
    stage.window->resize(320, 180);
    stage.surface = new VideoSurface(stage.window->contentItem());
    stage.surface->setSize(QSizeF(320, 180));
    stage.surface->setEngine(engine);
    stage.window->show();
    return stage;
}
}

// The surface draws the engine's picture: in software under the offscreen
// platform (the CTest default), with OpenGL under Xvfb (the same test run
// again under an X server).
class TestItVideoSurface : public QObject
{
    Q_OBJECT

    const Sandbox &sandbox = Sandbox::instance();
    QString clipUrl() const { return sandbox.url() + kClip; }
    QString expectedPath() const
    {
        return QGuiApplication::platformName() == QLatin1String("offscreen") ? QStringLiteral("software")
                                                                             : QStringLiteral("opengl");
    }

private Q_SLOTS:
    // Qt takes the graphics API only before the first scene graph starts, so it is set once here.
    // A failed check here keeps the tests from running.
    void initTestCase()
    {
        QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.error()));
        // As the host asks before its window exists.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }

    void drawsTheEnginesPicture()
    {
        auto engine = surfaceEngine();
        Stage stage = showSurface(engine.get());
        // Connected before the clip is opened, so the first frame's signal cannot be missed.
        QSignalSpy first(stage.surface, &VideoSurface::firstFrameDrawn);
        // The render context exists before anything is loaded.
        QTRY_VERIFY_WITH_TIMEOUT(engine->renderContextAttached(), 5000);
        QCOMPARE(stage.surface->renderPath(), expectedPath());

        runTask(engine->open(clipUrl()));
        QTRY_COMPARE_WITH_TIMEOUT(first.size(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(stage.surface->framesDrawn() >= 12, 15000);
        QVERIFY(engine->position() > 0);
        QCOMPARE(engine->videoHeight(), 360);

        // The window is black by itself, so lit pixels have to come from the clip, here 360 lines
        // drawn into a height of 180.
        const QImage picture = stage.window->grabWindow();
        QVERIFY2(litShare(picture) > 0.3, qPrintable(QString::number(litShare(picture))));
        if (!qEnvironmentVariableIsEmpty("LUNAVEO_SURFACE_SHOT"))
            picture.save(qEnvironmentVariable("LUNAVEO_SURFACE_SHOT"));
        // At least 12 frames have been drawn by now, and still the signal came once.
        QCOMPARE(first.size(), 1);
    }

    // One surface outlives its engine and draws the next one.
    void engineDisposedFirstThenAnother()
    {
        auto engine = surfaceEngine();
        Stage stage = showSurface(engine.get());
        QTRY_VERIFY_WITH_TIMEOUT(engine->renderContextAttached(), 5000);
        runTask(engine->open(clipUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(stage.surface->framesDrawn() > 0, 15000);

        runTask(engine->stop());
        runTask(engine->dispose());
        QVERIFY(!engine->hasNativePlayer());
        QTRY_VERIFY_WITH_TIMEOUT(!engine->renderContextAttached(), 5000);
        // Counted after the old engine has let go: with 40 frames here, the next engine has to
        // bring the count to at least 46.
        const int drawn = stage.surface->framesDrawn();

        auto next = surfaceEngine();
        stage.surface->setEngine(next.get());
        QTRY_VERIFY_WITH_TIMEOUT(next->renderContextAttached(), 5000);
        runTask(next->open(clipUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(stage.surface->framesDrawn() > drawn + 5, 15000);
    }

    // A surface that comes after the media was opened still gets its
    // picture.
    void surfaceAttachedLate()
    {
        MediaEngineOptions options;
        options.audioOutput = QStringLiteral("null");
        options.renderContextWaitMs = 200;
        MediaEngine engine(options);
        runTask(engine.open(clipUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(engine.position() > 0, 10000);
        QVERIFY(!engine.renderContextAttached());

        Stage stage = showSurface(&engine);
        QTRY_VERIFY_WITH_TIMEOUT(stage.surface->framesDrawn() > 0, 15000);
        QVERIFY(litShare(stage.window->grabWindow()) > 0.3);
    }

    // The page's surface may go before the engine: the engine plays on.
    void surfaceGoesFirst()
    {
        auto engine = surfaceEngine();
        {
            // The inner block destroys the window and its surface while the engine is still
            // playing.
            Stage stage = showSurface(engine.get());
            QTRY_VERIFY_WITH_TIMEOUT(engine->renderContextAttached(), 5000);
            runTask(engine->open(clipUrl()));
            QTRY_VERIFY_WITH_TIMEOUT(stage.surface->framesDrawn() > 0, 15000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!engine->renderContextAttached(), 5000);
        // Read after the context is gone, so any advance comes from playing without a surface.
        const qint64 at = engine->position();
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > at, 5000);
        runTask(engine->dispose());
    }
};

QTEST_MAIN(TestItVideoSurface)
#include "tst_it_video_surface.moc"
