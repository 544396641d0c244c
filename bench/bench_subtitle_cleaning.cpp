// Cleaning subtitle files of 1 MB with the built-in pattern list:
//
//   1. a film's SRT (numbered cues of one or two lines, one cue in ten
//      carrying a site's name or a link), and 1 MB of short lines that are
//      no cues (a playlist pasted into a subtitle file): the median of five
//      runs of SubtitleSpamFilter::cleanDocument each, as the thread's CPU
//      time (the goal's measure: the machine may be shared) and as wall time;
//   2. the second file read and cleaned as the player loads one
//      (readCleanSubtitleText), while a 1 ms timer ticks on the UI thread:
//      the longest gap between its ticks, next to the longest gap of the
//      same timer over as long a time with nothing to do (what the machine
//      does on its own).
//
//   bench_subtitle_cleaning
//
// Goals (Release build): each file cleaned in under 100 ms; the UI thread
// never held for more than 16 ms by the cleaning.

#include "app/features/feature_video_player/domain/subtitle_spam_filter.h"
#include "app/features/feature_video_player/presentation/player_subtitle_files.h"
#include "toolkit/service_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
constexpr double cleanGoalMs = 100;
constexpr double blockGoalMs = 16;
constexpr qsizetype documentBytes = 1024 * 1024;

QString timestamp(int second)
{
    return QStringLiteral("%1:%2:%3,000")
        .arg(second / 3600, 2, 10, QLatin1Char('0'))
        .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(second % 60, 2, 10, QLatin1Char('0'));
}

// Cues until the UTF-8 text reaches 1 MB.
QString filmSubtitles()
{
    const QStringList lines = {
        QStringLiteral("سلام، حال شما چطور است؟"),
        QStringLiteral("فردا صبح زود راه می‌افتیم."),
        QStringLiteral("- نمی‌دانم.\n- پس چه کسی می‌داند؟"),
        QStringLiteral("I have never seen the sea."),
        QStringLiteral("<i>صدای باران روی شیشه</i>"),
        QStringLiteral("دیگر وقتی برای صبر نمانده."),
        QStringLiteral("He said he would be back by noon."),
        QStringLiteral("{\\an8}شهر در سکوت فرو رفت"),
        QStringLiteral("اگر می‌خواستی، می‌توانستی بمانی."),
        QStringLiteral("زیرنویس از فیلم داران www.filmdaran.site"),
    };
    QString text;
    qsizetype bytes = 0;
    for (int cue = 1; bytes < documentBytes; ++cue) {
        const QString block = QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                                  .arg(cue)
                                  .arg(timestamp(cue * 3), timestamp(cue * 3 + 2), lines.at(cue % lines.size()));
        text += block;
        bytes += block.toUtf8().size();
    }
    return text;
}

// Short lines that are no cues, until the text reaches 1 MB.
QString playlistLines()
{
    QString text;
    qsizetype bytes = 0;
    for (int i = 0; bytes < documentBytes; ++i) {
        const QString line = (i % 3 == 0 ? QStringLiteral("Track %1 - Side A.mp3\n")
                                         : QStringLiteral("آهنگ شماره %1\n"))
                                 .arg(i);
        text += line;
        bytes += line.toUtf8().size();
    }
    return text;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Timing
{
    double cpuMs = -1;
    double wallMs = -1;
};

Timing medianClean(const SubtitleSpamFilter &filter, const QString &text)
{
    std::vector<double> cpu;
    std::vector<double> wall;
    qsizetype sink = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        sink += filter.cleanDocument(text).size();
        cpu.push_back(threadCpuMs() - cpuStart);
        wall.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    if (sink <= 0)
        return {};
    return {cpu[cpu.size() / 2], wall[wall.size() / 2]};
}

// The longest gap between ticks of a 1 ms timer over `ms` with nothing else
// to do.
double idleGapMs(qint64 ms)
{
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer sinceTick;
    QElapsedTimer total;
    double longest = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    sinceTick.start();
    total.start();
    ticker.start();
    while (total.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return longest;
}

// The longest gap between ticks of a 1 ms timer on this thread while the
// file is read and cleaned off it; negative when the cleaning failed.
double longestHoldMs(const QString &path, qsizetype *cleanedSize, qint64 *tookMs)
{
    QElapsedTimer took;
    took.start();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer sinceTick;
    double longest = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    bool done = false;
    bool failed = false;
    [](QString file, qsizetype *size, bool *finished, bool *error) -> QCoro::Task<> {
        try {
            QCoro::Task<QString> reading = readCleanSubtitleText(file, SubtitleEncoding::auto_);
            const QString text = co_await std::move(reading);
            *size = text.size();
        } catch (...) {
            *error = true;
        }
        *finished = true;
    }(path, cleanedSize, &done, &failed);
    sinceTick.start();
    ticker.start();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ticker.stop();
    *tookMs = took.elapsed();
    return failed ? -1 : longest;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    locator().put<SubtitleSpamFilter>(std::make_shared<SubtitleSpamFilter>());
    const SubtitleSpamFilter filter;

    const QString film = filmSubtitles();
    const QString playlist = playlistLines();
    const Timing filmMs = medianClean(filter, film);
    const Timing playlistMs = medianClean(filter, playlist);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("playlist.srt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(playlist.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.close();
    qsizetype cleanedSize = 0;
    qint64 tookMs = 0;
    const double holdMs = longestHoldMs(path, &cleanedSize, &tookMs);
    const double idleMs = idleGapMs(std::max<qint64>(tookMs, 50));

#ifdef NDEBUG
    const char *build = "Release";
#else
    const char *build = "Debug: the goals are for a Release build";
#endif
    std::printf("subtitle cleaning, %lld KB files, built-in patterns (%s)\n",
                static_cast<long long>(documentBytes / 1024), build);
    std::printf("  film SRT:        %7.1f ms CPU, %7.1f ms wall (goal < %.0f ms)\n", filmMs.cpuMs, filmMs.wallMs,
                cleanGoalMs);
    std::printf("  playlist lines:  %7.1f ms CPU, %7.1f ms wall (goal < %.0f ms)\n", playlistMs.cpuMs,
                playlistMs.wallMs, cleanGoalMs);
    std::printf("  UI thread held at most %.1f ms while a file was read and cleaned off it, %.1f ms with nothing "
                "to do (goal <= %.0f ms)\n",
                holdMs, idleMs, blockGoalMs);
    const bool met = filmMs.cpuMs >= 0 && filmMs.cpuMs < cleanGoalMs && playlistMs.cpuMs >= 0
                     && playlistMs.cpuMs < cleanGoalMs && holdMs >= 0
                     && holdMs <= std::max(blockGoalMs, idleMs) && cleanedSize > 0;
    std::printf("  %s\n", met ? "goals met" : "goal NOT met");
    return met ? 0 : 1;
}
