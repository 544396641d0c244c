// The long home page: memory and frames while scrolling. The app starts
// signed in to the sandbox's demo account on a home layout of 40 sections,
// as scripts/run starts it; once the home shows, the pointer wheel scrolls
// the page to its end (loading the rest of the sections on the way) and back
// to the top, twice. After each pass the app's resident memory is read, and
// the frames rendered while scrolling are timed from Qt Quick's render loop.
// Goals: resident memory after the two passes at most the floor window's
// (bench_startup_floor, run once on the same display) + 100 MB, the second
// pass adds less than 10 MB to the first, and frames while scrolling take at
// most 20 ms at the 95th percentile.
//
//   bench_home [wheel steps per direction, default 240]
//
// Run it under an X display (xvfb-run -s "-screen 0 1320x840x24"): the
// wheel goes through xdotool.

#include "bench/support/resident_memory.h"
#include "bench/support/sandbox_process.h"
#include "bench/support/signed_in_data.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double residentMarginMb = 100;
constexpr double frameGoalMs = 20;
constexpr double growthGoalMb = 10;
constexpr int sectionCount = 40;
constexpr int homeTimeoutMs = 60000;

// The app's output as it comes: frame times and the route it shows.
class AppOutput
{
public:
    explicit AppOutput(QProcess &process) : m_process(process) {}

    // Reads what has come; answers false once the app has ended.
    bool poll(int waitMs)
    {
        static const QRegularExpression frameLine(QStringLiteral("[Ff]rame rendered.* in (\\d+)ms"));
        static const QRegularExpression routeLine(QStringLiteral("\\[Router\\] \\S+ (\\S+)"));
        if (!m_process.canReadLine())
            m_process.waitForReadyRead(waitMs);
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine());
            const QRegularExpressionMatch frame = frameLine.match(line);
            if (frame.hasMatch())
                frames << frame.captured(1).toDouble();
            const QRegularExpressionMatch route = routeLine.match(line);
            if (route.hasMatch())
                lastRoute = route.captured(1);
        }
        return m_process.state() != QProcess::NotRunning;
    }

    QList<double> frames;
    QString lastRoute;

private:
    QProcess &m_process;
};

QString windowOf(qint64 pid)
{
    return QString::fromUtf8(runHelperProgram(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                            QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                            QString::number(pid)}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        .value(0);
}

// Turns the wheel `steps` times over the page (button 5 scrolls down, 4 up),
// reading the app's output between the steps.
void scroll(const QString &window, int steps, bool down, AppOutput &output)
{
    runHelperProgram(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                    QStringLiteral("700"), QStringLiteral("500")});
    for (int i = 0; i < steps; ++i) {
        // Through the XTEST extension: Qt drops events sent to a window.
        runHelperProgram(QStringLiteral("xdotool"), {QStringLiteral("click"), down ? QStringLiteral("5") : QStringLiteral("4")});
        output.poll(15);
    }
    // Let the page settle and the loads that the end asked for arrive.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        output.poll(50);
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min<qsizetype>(values.size() - 1, qsizetype(p * (values.size() - 1) + 0.5))];
}

// The floor window's resident memory at its first frame, in MB (-1 when it
// could not be read).
double floorResidentMb()
{
    static const QRegularExpression floorMemory(QStringLiteral("floor resident kB (\\d+)"));
    const QRegularExpressionMatch match =
        floorMemory.match(QString::fromUtf8(runHelperProgram(QStringLiteral(LUNAVEO_FLOOR_PROGRAM), {})));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int steps = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 240;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_home needs an X display (run it under xvfb-run)\n");
        return 2;
    }

    const double floorMb = floorResidentMb();
    if (floorMb < 0) {
        std::fprintf(stderr, "the floor window did not run\n");
        return 1;
    }
    const ScopedSandbox work;
    const std::optional<QString> &base = work.base();
    if (!base)
        return 1;
    int status = 1;
    const QString configDir = work.filePath(QStringLiteral("config"));
    const QString dataDir = work.filePath(QStringLiteral("data"));
    QDir().mkpath(dataDir);
    if (!writeSandboxDotEnv(configDir, *base) || !seedSignedInData(dataDir, *base)
        || postSandboxControl(*base, QStringLiteral("/__sandbox/layouts/home-sections"),
                       QByteArray("{\"count\":") + QByteArray::number(sectionCount) + "}")
               .isEmpty()) {
        std::fprintf(stderr, "the sandbox could not be prepared\n");
        return 1;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop=true"));
    env.insert(QStringLiteral("LUNAVEO_DATA_DIR"), dataDir);
    env.insert(QStringLiteral("LUNAVEO_CONFIG_DIR"), configDir);
    env.insert(QStringLiteral("LUNAVEO_APP_LINKS_SOCKET"), work.filePath(QStringLiteral("links")));
    env.insert(QStringLiteral("LUNAVEO_START_ROUTE"), QStringLiteral("/home"));
    env.insert(QStringLiteral("LUNAVEO_LOG"), QStringLiteral("1"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // LUNAVEO_BENCH_WRAPPER runs the app under a profiler (heaptrack, perf
    // record ...); the figures then read the wrapper's process.
    const QStringList wrapper =
        qEnvironmentVariable("LUNAVEO_BENCH_WRAPPER").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (wrapper.isEmpty())
        process.start(QStringLiteral(LUNAVEO_APP_PROGRAM), {});
    else
        process.start(wrapper.first(), wrapper.mid(1) << QStringLiteral(LUNAVEO_APP_PROGRAM));
    AppOutput output(process);
    QElapsedTimer clock;
    clock.start();
    while (output.lastRoute != QLatin1String("/home") && clock.elapsed() < homeTimeoutMs && output.poll(50)) {
    }
    // The home's first answer and pictures.
    while (clock.elapsed() < homeTimeoutMs && output.poll(50) && clock.elapsed() < 6000) {
    }
    const QString window = windowOf(process.processId());
    if (output.lastRoute != QLatin1String("/home") || window.isEmpty()) {
        std::fprintf(stderr, "the home did not show (last route: %s)\n", qPrintable(output.lastRoute));
    } else {
        const double startMb = residentMbOf(process.processId());
        std::printf("home shown: %.1f MB resident\n", startMb);
        QList<double> afterPass;
        QList<double> frames;
        for (int pass = 1; pass <= 2; ++pass) {
            output.frames.clear();
            scroll(window, steps, true, output);
            scroll(window, steps, false, output);
            afterPass << residentMbOf(process.processId());
            frames += output.frames;
            std::printf("pass %d: %.1f MB resident, %lld frames, median %.0f ms, 95th percentile %.0f ms\n", pass,
                        afterPass.last(), qlonglong(output.frames.size()), percentile(output.frames, 0.5),
                        percentile(output.frames, 0.95));
            std::fflush(stdout);
        }
        // The end of the page was reached when the home asked for more rows.
        const QJsonDocument log = QJsonDocument::fromJson(
            runHelperProgram(QStringLiteral("curl"), {QStringLiteral("-fsS"), *base + QStringLiteral("/__sandbox/log")}));
        int moreRows = 0;
        const QJsonArray entries = log.isArray() ? log.array() : log.object().value(QStringLiteral("requests")).toArray();
        for (const QJsonValue &entry : entries) {
            const QString path = entry.toObject().value(QStringLiteral("path")).toString();
            if (path.endsWith(QLatin1String("/browse")) || path.endsWith(QLatin1String("/movies"))
                || path.endsWith(QLatin1String("/series")))
                ++moreRows;
        }
        std::printf("requests for more rows at the end of the page: %d\n", moreRows);
        if (moreRows == 0)
            std::printf("the wheel never reached the end of the page: give more steps\n");
        const double growth = afterPass[1] - afterPass[0];
        const double residentGoalMb = floorMb + residentMarginMb;
        std::printf("resident after scrolling: %.1f MB (goal: at most %.1f MB = floor %.1f + %.0f)\n", afterPass[1],
                    residentGoalMb, floorMb, residentMarginMb);
        std::printf("growth of the second pass: %.1f MB (goal: less than %.0f MB)\n", growth, growthGoalMb);
        const double p95 = percentile(frames, 0.95);
        std::printf("frames while scrolling: median %.0f ms, 95th percentile %.0f ms (goal: at most %.0f), worst %.0f ms\n",
                    percentile(frames, 0.5), p95, frameGoalMs, percentile(frames, 1.0));
        status = moreRows > 0 && afterPass[1] <= residentGoalMb && growth < growthGoalMb && p95 >= 0 && p95 <= frameGoalMs ? 0 : 1;
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    return status;
}
