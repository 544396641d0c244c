// Start-up against its floor. Runs the floor (a bare Qt Quick program built
// in the same tree) and the app alternately, several rounds, on the same
// display, each app run pointed at a sandbox started for the benchmark, as
// scripts/run does: a first start (fresh data folder, its route /onboard) and
// a returning start (signed in to the demo account, its route /home). Prints
// the medians, and exits non-zero when one misses its goal:
//   - time to the first frame (goal: at most 1.3 times the floor's);
//   - time to the first route after the splash (goal: at most the floor's
//     first frame + the splash's 350 ms minimum + 200 ms);
//   - resident memory after the first route (goal: at most the floor's +
//     40 MB).
// Times run from the start of the process. A frame counts when Qt Quick's
// render loop reports it (the same log line for both programs); a route when
// the app's navigation log names the first route after "/".
//
//   bench_startup [rounds, default 7] [baseline program]
//
// A baseline program (a copy of an earlier build's program with its App
// library and the libraries beside it, all in one folder) runs in the same
// rounds, so a change is measured side by side under the same load; its
// medians are printed after the app's, and only the app's count for the
// goals.
//
// Run it under a display (for instance xvfb-run); without one both programs
// render offscreen.

#include "bench/support/resident_memory.h"
#include "bench/support/sandbox_process.h"
#include "bench/support/signed_in_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr double splashMinimumMs = 350;
constexpr double routeMarginMs = 200;
constexpr double firstFrameFactor = 1.3;
constexpr double memoryMarginMb = 40;
constexpr int runTimeoutMs = 60000;

struct Run
{
    double firstFrameMs = -1;
    double routeMs = -1;
    double residentMb = -1;
    QString route;
};

bool isFrameLine(const QByteArray &line)
{
    return line.contains("Frame rendered") || line.contains("frame rendered");
}

// Starts `program` and reads its output line by line as it comes, timing
// the lines that matter, until the program ends or `done` says so.
Run runOnce(const QString &program, const QProcessEnvironment &env, bool isApp)
{
    static const QRegularExpression routeLine(QStringLiteral("\\[Router\\] \\S+ (\\S+)"));
    static const QRegularExpression floorMemory(QStringLiteral("floor resident kB (\\d+)"));
    Run run;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted(10000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return run;
    }
    bool finished = false;
    while (!finished && clock.elapsed() < runTimeoutMs) {
        if (!process.canReadLine() && !process.waitForReadyRead(5)) {
            if (process.state() == QProcess::NotRunning)
                break;
            continue;
        }
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            const double at = clock.nsecsElapsed() / 1e6;
            if (run.firstFrameMs < 0 && isFrameLine(line))
                run.firstFrameMs = at;
            if (isApp) {
                const QRegularExpressionMatch route = routeLine.match(QString::fromUtf8(line));
                if (route.hasMatch() && route.captured(1) != QLatin1String("/") && run.routeMs < 0) {
                    run.routeMs = at;
                    run.route = route.captured(1);
                    run.residentMb = residentMbOf(process.processId());
                }
                finished = run.routeMs >= 0 && run.firstFrameMs >= 0;
            } else {
                const QRegularExpressionMatch memory = floorMemory.match(QString::fromUtf8(line));
                if (memory.hasMatch())
                    run.residentMb = memory.captured(1).toDouble() / 1024.0;
            }
        }
    }
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    return run;
}

// One program's figures over the rounds; index 0 the first start, 1 the
// returning one.
struct Series
{
    QList<double> frame[2], route[2], memory[2];
    QString routes[2];
};

double median(QList<double> values)
{
    values.removeIf([](double v) { return v < 0; });
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 7;

    const ScopedSandbox work;
    const std::optional<QString> &base = work.base();
    if (!base)
        return 1;
    const QString configDir = work.filePath(QStringLiteral("config"));
    if (!writeSandboxDotEnv(configDir, *base))
        return 1;

    QProcessEnvironment common = QProcessEnvironment::systemEnvironment();
    if (!common.contains(QStringLiteral("DISPLAY")) && !common.contains(QStringLiteral("WAYLAND_DISPLAY")))
        common.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    common.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop=true"));
    std::printf("display: %s, %d rounds, sandbox at %s\n",
                qPrintable(common.value(QStringLiteral("DISPLAY"), QStringLiteral("offscreen"))), rounds,
                qPrintable(*base));

    QList<double> floorFrame, floorMemory;
    // The app, and the baseline when one is given.
    QStringList programs{QStringLiteral(LUNAVEO_APP_PROGRAM)};
    if (argc > 2)
        programs << QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    // Per program: the first start and the returning one.
    QList<Series> series(programs.size());
    for (int round = 0; round < rounds; ++round) {
        const Run floor = runOnce(QStringLiteral(LUNAVEO_FLOOR_PROGRAM), common, false);
        std::printf("round %d: floor frame %.0f ms, %.1f MB", round + 1, floor.firstFrameMs, floor.residentMb);
        floorFrame << floor.firstFrameMs;
        floorMemory << floor.residentMb;
        for (qsizetype p = 0; p < programs.size(); ++p) {
            QProcessEnvironment programEnv = common;
            if (p > 0) {
                // The baseline's own App library, ahead of the one its
                // run path names.
                const QString folder = QFileInfo(programs[p]).absolutePath();
                const QString paths = common.value(QStringLiteral("LD_LIBRARY_PATH"));
                programEnv.insert(QStringLiteral("LD_LIBRARY_PATH"),
                                  paths.isEmpty() ? folder : folder + QLatin1Char(':') + paths);
                std::printf("\n  baseline");
            }
            for (int returning = 0; returning < 2; ++returning) {
                QTemporaryDir data;
                if (returning && !seedSignedInData(data.path(), *base)) {
                    std::printf("\nthe returning user's data could not be written\n");
                    return 1;
                }
                QProcessEnvironment env = programEnv;
                env.insert(QStringLiteral("LUNAVEO_DATA_DIR"), data.path());
                env.insert(QStringLiteral("LUNAVEO_CONFIG_DIR"), configDir);
                env.insert(QStringLiteral("LUNAVEO_APP_LINKS_SOCKET"), data.filePath(QStringLiteral("links")));
                env.insert(QStringLiteral("LUNAVEO_LOG"), QStringLiteral("1"));
                const Run app = runOnce(programs[p], env, true);
                std::printf("; %s: frame %.0f ms, route %s at %.0f ms, %.1f MB", returning ? "returning" : "first",
                            app.firstFrameMs, qPrintable(app.route), app.routeMs, app.residentMb);
                Series &start = series[p];
                start.frame[returning] << app.firstFrameMs;
                start.route[returning] << app.routeMs;
                start.memory[returning] << app.residentMb;
                start.routes[returning] = app.route;
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    const double floorFrameMs = median(floorFrame);
    const double floorMb = median(floorMemory);
    if (floorFrameMs < 0) {
        std::printf("incomplete: the floor showed no frame\n");
        return 1;
    }
    const double routeGoalMs = floorFrameMs + splashMinimumMs + routeMarginMs;
    const double memoryGoalMb = floorMb + memoryMarginMb;
    std::printf("medians of %d rounds (floor: first frame %.0f ms, %.1f MB):\n", rounds, floorFrameMs, floorMb);
    bool met = true;
    for (qsizetype p = 0; p < programs.size(); ++p) {
        const Series &start = series[p];
        if (p > 0)
            std::printf("baseline %s:\n", qPrintable(programs[p]));
        for (int returning = 0; returning < 2; ++returning) {
            const double frameMs = median(start.frame[returning]);
            const double routeMs = median(start.route[returning]);
            const double mb = median(start.memory[returning]);
            std::printf("%s start (route %s):\n", returning ? "returning signed-in" : "first",
                        qPrintable(start.routes[returning]));
            if (frameMs < 0 || routeMs < 0) {
                std::printf("  incomplete: the app showed no frame or reached no route\n");
                met = met && p > 0;
                continue;
            }
            std::printf("  first frame: %.0f ms, %.2f times the floor (goal: at most %.1f)\n", frameMs,
                        frameMs / floorFrameMs, firstFrameFactor);
            std::printf("  first route after the splash: %.0f ms (goal: at most %.0f ms = floor %.0f + splash %.0f + %.0f)\n",
                        routeMs, routeGoalMs, floorFrameMs, splashMinimumMs, routeMarginMs);
            std::printf("  resident memory after the first route: %.1f MB, floor + %.1f (goal: at most %.1f MB = floor %.1f + %.0f)\n",
                        mb, mb - floorMb, memoryGoalMb, floorMb, memoryMarginMb);
            if (p == 0)
                met = met && frameMs <= firstFrameFactor * floorFrameMs && routeMs <= routeGoalMs && mb <= memoryGoalMb;
        }
    }
    return met ? 0 : 1;
}
