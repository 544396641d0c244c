// Playback start against a fresh mpv on the same drawing path. Runs
// alternate in one process under one display, on the sandbox's same HLS
// stream and with the player's cache options:
//   - the app: from the play request (PlaybackLauncher::launch of a demo
//     film, signed in on a sandbox started for the benchmark) to the first
//     frame the player page's surface draws (libmpv's OpenGL render API in a
//     Qt Quick window), on a new page and a new engine each run;
//   - mpv: a new process each run, drawing through OpenGL in a window of its
//     own on the same display and renderer (--vo=gpu --gpu-api=opengl; its
//     X11 OpenGL context is EGL, Qt's is GLX), from its start to its first
//     frame (its "playback-restart", written out by a small script).
// One warm-up each, then `runs` each. Prints both medians and their ratio;
// exits non-zero when a run fails or the ratio misses the goal (at most 1.2).
//
//   xvfb-run -a build/bench/bench_player [runs, default 10]
//
// Without a display the app renders offscreen and mpv has no window: the
// figures then compare nothing.

#include "app/core/routes/app_routes.h"
#include "app/core/models/video.h"
#include "app/features/feature_video_player/domain/player_stream_cache_profile.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/video_player_route_controller.h"
#include "platform/media_engine.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/player_stage.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"
#include "tests/support/sandbox_app.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include "bench/support/sandbox_process.h"

#include <QFile>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr double goalRatio = 1.2;
constexpr int runTimeoutMs = 30000;

double median(QList<double> values)
{
    values.removeIf([](double v) { return v < 0; });
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The options the player writes before and after it opens a stream, as mpv
// command-line options.
QStringList cacheOptions()
{
    FakePlayerEngine recorder;
    runTask(applyStreamCacheProfile(&recorder, PlayerStreamCacheProfile::defaultProfile()));
    QStringList out;
    for (const FakePlayerEngine::Write &write : recorder.writes())
        out << QStringLiteral("--%1=%2").arg(write.name, write.value);
    return out;
}

// One app run: milliseconds from the play request to the first frame, or -1.
double appRun()
{
    SandboxApp app;
    app.signIn(QStringLiteral("pf_1001"));
    const QTemporaryDir records;
    putTemporaryRecordTables(records);
    locator().put<PlayerEngineFactory>(std::make_shared<SilentEngineFactory>());
    ControllerRegistry::instance().clear();
    Router &router = Router::instance();
    router.resetForTest();
    registerAppRoutes(router);
    router.offAll(AppRoutes::home);
    double firstFrameMs = -1;
    {
        PlayerStage stage(QSize(640, 360));
        QElapsedTimer clock;
        QObject::connect(&stage, &PlayerStage::pageMounted, &stage, [&] {
            QObject::connect(stage.surface(), &VideoSurface::firstFrameDrawn, &stage,
                             [&] { firstFrameMs = clock.nsecsElapsed() / 1e6; });
        });
        bool done = false;
        auto launch = [&done]() -> QCoro::Task<> {
            try {
                co_await PlaybackLauncher::launch(demoFilm());
            } catch (...) {
            }
            done = true;
        };
        clock.start();
        startDetached(launch(), QStringLiteral("launch"));
        // A run without a frame in time counts as failed (negative).
        if (!QTest::qWaitFor([&] { return firstFrameMs >= 0; }, runTimeoutMs))
            qWarning("player bench: no first frame within %d ms", runTimeoutMs);
        if (router.depth() > 1)
            router.back();
        if (!QTest::qWaitFor([&] { return done; }, runTimeoutMs))
            qWarning("player bench: the launch did not end within %d ms", runTimeoutMs);
    }
    // The engine shuts down off the page's lifetime.
    QTest::qWait(500);
    ControllerRegistry::instance().clear();
    router.resetForTest();
    return firstFrameMs;
}

// A new mpv process per run, from its start to its first frame.
class FreshMpv
{
public:
    FreshMpv(const QString &dir, QStringList options) : m_options(std::move(options))
    {
        m_script = dir + QStringLiteral("/first-frame.lua");
        QFile script(m_script);
        if (script.open(QIODevice::WriteOnly))
            script.write("mp.register_event('playback-restart', function()\n"
                         "  io.stdout:write('first-frame\\n')\n"
                         "  io.stdout:flush()\n"
                         "end)\n");
    }

    // Milliseconds from the start of the process to its first frame, or -1.
    double run(const QString &url)
    {
        QProcess mpv;
        QStringList arguments{QStringLiteral("--no-config"),      QStringLiteral("--terminal=no"),
                              QStringLiteral("--ao=null"),        QStringLiteral("--vo=gpu"),
                              QStringLiteral("--gpu-api=opengl"), QStringLiteral("--gpu-context=x11egl"),
                              QStringLiteral("--geometry=640x360"), QStringLiteral("--force-window=yes"),
                              QStringLiteral("--script=") + m_script};
        arguments << m_options << url;
        QElapsedTimer clock;
        clock.start();
        mpv.start(QStringLiteral("mpv"), arguments);
        double at = -1;
        QByteArray out;
        while (at < 0 && clock.elapsed() < runTimeoutMs && mpv.state() != QProcess::NotRunning) {
            if (!mpv.waitForReadyRead(20))
                continue;
            out += mpv.readAllStandardOutput();
            if (out.contains("first-frame"))
                at = clock.nsecsElapsed() / 1e6;
        }
        if (at < 0)
            qWarning("player bench: mpv showed no frame within %d ms (%s)", runTimeoutMs,
                     mpv.readAllStandardError().constData());
        mpv.terminate();
        if (!mpv.waitForFinished(5000)) {
            mpv.kill();
            mpv.waitForFinished();
        }
        return at;
    }

private:
    QString m_script;
    QStringList m_options;
};

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;

    const ScopedSandbox sandbox;
    const std::optional<QString> &base = sandbox.base();
    if (!base)
        return 1;
    qputenv("LUNAVEO_SANDBOX_STATE", sandbox.stateDir().toLocal8Bit());
    const QString url = *base + QStringLiteral("/media/hls/demo/master.m3u8");
    FreshMpv mpv(sandbox.path(), cacheOptions());

    QList<double> app;
    QList<double> player;
    // Warm-ups: the media cached by the sandbox, the libraries paged in.
    appRun();
    mpv.run(url);
    for (int i = 0; i < runs; ++i) {
        app << appRun();
        player << mpv.run(url);
    }
    const bool allRan = !app.contains(-1) && !player.contains(-1);
    const double appMs = median(app);
    const double mpvMs = median(player);
    std::printf("start to first frame, median of %d alternating runs: app %.1f ms (play request), "
                "fresh mpv %.1f ms (process start), same OpenGL path\n",
                runs, appMs, mpvMs);
    if (appMs <= 0 || mpvMs <= 0) {
        std::printf("a side never showed a frame\n");
        return 1;
    }
    const double ratio = appMs / mpvMs;
    std::printf("ratio %.2f (goal at most %.1f)%s\n", ratio, goalRatio,
                allRan ? "" : "; some runs showed no frame");
    return allRan && ratio <= goalRatio ? 0 : 1;
}
