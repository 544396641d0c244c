// Resident memory across episode switches. One player controller on the real
// engine (no sound device, no picture) plays the sandbox's demo series; after
// each of twenty switches it plays for 3 s and the process's VmRSS is read.
// Goal: flat, every value within 10 MB of the one after the first switch.
//
//   bench_episode_memory [switches, default 20]

#include "app/core/api/v2_playback_service.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_registry.h"
#include "app/features/feature_video_player/presentation/player_route_arguments.h"
#include "tests/support/player_stage.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_app.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

#include "bench/support/resident_memory.h"
#include "bench/support/sandbox_process.h"

#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <cstdio>

namespace {
constexpr double goalMb = 10.0;
constexpr int playMs = 3000;

// The id doubles as the title, and the entry is built through the catalogue's own V2 conversion
// instead of being filled in field by field.
EpisoidsData episode(const QString &id)
{
    return PlayerSeriesCatalog::episodeFromV2({{QStringLiteral("id"), id}, {QStringLiteral("title"), id}});
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1. With a single switch the only
    // reading is compared with itself, so the distance is 0.
    const int switches = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    const ScopedSandbox sandbox;
    if (!sandbox.base())
        return 1;
    qputenv("LUNAVEO_SANDBOX_STATE", sandbox.stateDir().toLocal8Bit());
    int status = 0;
    {
        SandboxApp app;
        app.signIn(QStringLiteral("pf_1001"));
        // Registered before the controller is created and the first stream starts, so that an
        // engine made from then on can come from this factory.
        locator().put<PlayerEngineFactory>(std::make_shared<SilentEngineFactory>());
        ControllerRegistry::instance().clear();
        Video series;
        series.tag = QStringLiteral("caravanserai-nights");
        series.type = QStringLiteral("series");
        // The first id is also the one whose manifest is requested below, so the list and the
        // opening stream agree.
        const QList<EpisoidsData> episodes{episode(QStringLiteral("ep_211101")), episode(QStringLiteral("ep_211201")),
                                           episode(QStringLiteral("ep_211202")), episode(QStringLiteral("ep_211301"))};
        auto *player = new NewPageVideoPlayerController(nullptr,
                                                        {{PlayerArgs::data, QVariant::fromValue(series)},
                                                         {PlayerArgs::episoids, QVariant::fromValue(episodes)}},
                                                        registerPlayerControllers());
        ControllerRegistry::instance().putDetached(player);
        try {
            // The manifest has to be fetched and applied before the main stream starts; an
            // exception from any of these steps ends the benchmark with 1.
            player->applyManifest(
                runTask(locator().get<V2PlaybackService>().start(QStringLiteral("ep_211101"), QStringLiteral("episode"))));
            runTask(player->startMainStream(true));
        } catch (...) {
            std::fprintf(stderr, "the first episode did not start\n");
            return 1;
        }
        QList<double> values;
        for (int i = 0; i < switches; ++i) {
            // Wraps round the four episodes: index 2 leads to 3, and 3 leads to (3 + 1) % 4 = 0.
            // Starting from 0, twenty switches make five full rounds.
            const int next = (player->episodeIndex() + 1) % int(episodes.size());
            runTask(player->_switchToEpisode(next), 60000);
            if (player->episodeIndex() != next)
                std::fprintf(stderr, "switch %d did not reach episode %d\n", i + 1, next);
            // qWait keeps the event loop running, so queued events are still handled during these
            // seconds; a plain sleep would hold them up.
            QTest::qWait(playMs);
            values << residentMbOf(QCoreApplication::applicationPid());
            std::printf("after switch %2d: %.1f MB\n", i + 1, values.last());
        }
        double worst = 0;
        // The first reading is the baseline, and a fall counts as much as a rise: readings of 200,
        // 195 and 207 MB give 7.
        for (const double v : std::as_const(values))
            worst = std::max(worst, std::abs(v - values.first()));
        std::printf("largest distance from the first switch: %.1f MB (goal: at most %.0f MB)\n", worst, goalMb);
        // Exactly 10 MB still meets the goal.
        if (worst > goalMb)
            status = 1;
        // The player controllers go first, then the event loop gets half a second to finish
        // pending work before the registry is emptied, all while the sandbox app still exists.
        disposeRegisteredPlayerControllers();
        QTest::qWait(500);
        ControllerRegistry::instance().clear();
    }
    return status;
}
