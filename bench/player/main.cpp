// Playback start against a plain mpv. Times, in one process under one display:
//   - the app: from the play request (PlaybackLauncher::launch of a demo film,
//     signed in on a sandbox started for the benchmark) to the first frame the
//     player page's surface draws;
//   - mpv: started idle with its JSON IPC socket, from the "loadfile" command
//     to its "playback-restart" event;
// on the same HLS URL with the same cache options, one warm-up and then ten
// runs each. Prints both medians and their ratio (goal: at most 1.2).
//
//   bench_player [runs, default 10]
//
// Run it under a display (for instance Xvfb with DISPLAY set); without one
// the page renders offscreen.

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
#include <QJsonArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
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

// mpv started idle with its IPC socket; each run loads the URL and times the
// "playback-restart" event.
class IdleMpv
{
public:
    bool start(const QString &dir, const QStringList &options)
    {
        m_socketPath = dir + QStringLiteral("/mpv.sock");
        QStringList arguments{QStringLiteral("--idle=yes"), QStringLiteral("--no-config"),
                              QStringLiteral("--terminal=no"), QStringLiteral("--ao=null"),
                              QStringLiteral("--force-window=yes"), QStringLiteral("--geometry=640x360"),
                              QStringLiteral("--input-ipc-server=") + m_socketPath};
        arguments << options;
        m_process.start(QStringLiteral("mpv"), arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            m_socket.connectToServer(m_socketPath);
            if (m_socket.waitForConnected(200))
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    ~IdleMpv()
    {
        m_socket.abort();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }

    double run(const QString &url)
    {
        m_socket.readAll();
        QElapsedTimer clock;
        clock.start();
        send(QJsonObject{{QStringLiteral("command"), QJsonArray{QStringLiteral("loadfile"), url}}});
        double at = -1;
        while (at < 0 && clock.elapsed() < runTimeoutMs) {
            if (!m_socket.canReadLine() && !m_socket.waitForReadyRead(5))
                continue;
            while (m_socket.canReadLine()) {
                const QJsonObject event = QJsonDocument::fromJson(m_socket.readLine()).object();
                if (event.value(QStringLiteral("event")).toString() == QLatin1String("playback-restart")) {
                    at = clock.nsecsElapsed() / 1e6;
                    break;
                }
            }
        }
        send(QJsonObject{{QStringLiteral("command"), QJsonArray{QStringLiteral("stop")}}});
        QTest::qWait(500);
        return at;
    }

private:
    void send(const QJsonObject &command)
    {
        m_socket.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        m_socket.flush();
    }

    QString m_socketPath;
    QProcess m_process;
    QLocalSocket m_socket;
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
    int status = 0;
    {
        QList<double> app;
        QList<double> mpv;
        appRun(); // warm-up
        for (int i = 0; i < runs; ++i)
            app << appRun();

        IdleMpv player;
        if (!player.start(sandbox.path(), cacheOptions())) {
            std::fprintf(stderr, "mpv did not start with its IPC socket\n");
            status = 1;
        } else {
            player.run(url); // warm-up
            for (int i = 0; i < runs; ++i)
                mpv << player.run(url);
        }
        const double appMs = median(app);
        const double mpvMs = median(mpv);
        std::printf("play request to first frame, median of %d: app %.1f ms, mpv %.1f ms\n", runs, appMs, mpvMs);
        if (appMs > 0 && mpvMs > 0)
            std::printf("ratio %.2f (goal at most %.1f)\n", appMs / mpvMs, goalRatio);
        else
            status = 1;
    }
    return status;
}
