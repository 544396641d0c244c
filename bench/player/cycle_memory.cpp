// Resident memory across plays: home -> play -> first frame -> back, again
// and again in one process. Signed in to a sandbox started for the
// benchmark, the router stands on the home; each cycle launches the demo film
// as its title page does, waits for the first frame the player page's
// surface draws (real QML page, new engine, libmpv's OpenGL render API in a
// Qt Quick window), goes back and lets the engine shut down. Prints the
// resident memory after cycles 1, 5, 10 and 20 and the growth per cycle after
// the second. Goal: at most 1 MB per cycle.
//
//   xvfb-run -a build/bench/bench_cycle_memory [cycles, default 20]

#include "app/core/routes/app_routes.h"
#include "platform/process_memory.h"
#include "tests/support/player_stage.h"
#include "tests/support/sandbox_app.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"

#include "bench/support/resident_memory.h"
#include "bench/support/sandbox_process.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr double goalMbPerCycle = 1.0;
constexpr int runTimeoutMs = 30000;

// One play from the home and back; false when no frame came or the launch
// did not end.
bool playOnce(Router &router, PlayerStage &stage)
{
    bool drawn = false;
    bool done = false;
    const QMetaObject::Connection mounted = QObject::connect(&stage, &PlayerStage::pageMounted, &stage, [&] {
        QObject::connect(stage.surface(), &VideoSurface::firstFrameDrawn, &stage, [&] { drawn = true; });
    });
    auto launch = [&done]() -> QCoro::Task<> {
        try {
            co_await PlaybackLauncher::launch(demoFilm());
        } catch (...) {
        }
        done = true;
    };
    startDetached(launch(), QStringLiteral("launch"));
    const bool framed = QTest::qWaitFor([&] { return drawn; }, runTimeoutMs);
    QObject::disconnect(mounted);
    if (router.depth() > 1)
        router.back();
    const bool ended = QTest::qWaitFor([&] { return done; }, runTimeoutMs);
    // The engine shuts down after the page has gone; the freed memory goes
    // back to the system from the event loop.
    QTest::qWait(1000);
    return framed && ended;
}

} // namespace

int main(int argc, char **argv)
{
    // As the app's own start does.
    ProcessMemory::limitArenas();
    QGuiApplication application(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    const int cycles = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    const ScopedSandbox sandbox;
    if (!sandbox.base())
        return 1;
    qputenv("LUNAVEO_SANDBOX_STATE", sandbox.stateDir().toLocal8Bit());
    int status = 0;
    {
        SandboxApp app;
        const QTemporaryDir records;
        preparePlayerWorld(app, records);
        Router &router = Router::instance();
        router.offAll(AppRoutes::home);
        PlayerStage stage(QSize(1280, 720));

        const qint64 pid = QCoreApplication::applicationPid();
        std::printf("before the first play: %.1f MB\n", residentMbOf(pid));
        QList<double> after;
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            if (!playOnce(router, stage)) {
                std::fprintf(stderr, "cycle %d: no first frame or the launch did not end\n", cycle);
                status = 1;
            }
            after << residentMbOf(pid);
            if (cycle == 1 || cycle == 5 || cycle == 10 || cycle == 20 || cycle == cycles)
                std::printf("after cycle %2d: %.1f MB\n", cycle, after.last());
            std::fflush(stdout);
        }
        const double perCycle = (after.last() - after[1]) / (cycles - 2);
        std::printf("growth per cycle after the second: %.2f MB (goal: at most %.1f MB)\n", perCycle, goalMbPerCycle);
        if (perCycle > goalMbPerCycle)
            status = 1;
        ControllerRegistry::instance().clear();
        router.resetForTest();
    }
    return status;
}
