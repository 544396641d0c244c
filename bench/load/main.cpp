// Title look-ups under load, against the sandbox in real time: 200 calls of
// V2CatalogService::fetchPublicMovie at once, of which 20 are answered 5 s
// late and 10 with 500, the rest at once. Only six connections to the host
// are open at a time and the other requests wait for one; a healthy call
// must not fail however long it waited.
//
//   build/bench/bench_load
//
// Prints how the calls ended and how many requests reached the sandbox.
// Goal: no healthy call fails (late ones included), and each 500 fails as
// that answer, never as a missing title.

#include "app/core/api/v2_catalog_service.h"
#include "tests/support/sandbox.h"
#include "tests/support/sandbox_app.h"
#include "toolkit/service_registry.h"

#include "bench/support/sandbox_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QMap>

#include <cstdio>
#include <memory>

namespace {
constexpr int calls = 200;
constexpr int lateMs = 5000;
constexpr qint64 capMs = 120000;

enum class Script { healthy, late, failing };

// The late answers come first, as when a slow spell of the server meets a
// page that asks for many titles: the late ones hold every connection for
// four rounds of 5 s while the rest wait for one. The failing ones are spread
// over the rest.
Script scriptOf(int i)
{
    if (i < calls / 10)
        return Script::late;
    if ((i - calls / 10) % 18 == 0)
        return Script::failing;
    return Script::healthy;
}

QString slugOf(int i) { return QStringLiteral("load-film-%1").arg(i); }

QJsonObject answerFor(int i)
{
    const QString slug = slugOf(i);
    QJsonObject answer{{"path", "/api/movies/" + slug}};
    if (scriptOf(i) == Script::failing) {
        answer.insert("status", 500);
        answer.insert("json", QJsonObject{{"message", "scripted failure"}});
        return answer;
    }
    answer.insert("json", QJsonObject{{"id", slug}, {"slug", slug}, {"title", slug}});
    if (scriptOf(i) == Script::late)
        answer.insert("delay_ms", lateMs);
    return answer;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const ScopedSandbox sandbox;
    if (!sandbox.base())
        return 1;
    qputenv("LUNAVEO_SANDBOX_STATE", sandbox.stateDir().toLocal8Bit());
    SandboxApp app;
    const Sandbox &control = Sandbox::instance();
    for (int i = 0; i < calls; ++i)
        control.setAnswer(answerFor(i));

    // What each call ended with: "title", "absent" or the error's kind.
    auto outcomes = std::make_shared<QList<QString>>(calls);
    auto left = std::make_shared<int>(calls);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < calls; ++i) {
        [](QCoro::Task<std::optional<Video>> lookup, std::shared_ptr<QList<QString>> out, int index,
           std::shared_ptr<int> remaining) -> QCoro::Task<> {
            QString outcome;
            try {
                const std::optional<Video> title = co_await std::move(lookup);
                outcome = title ? QStringLiteral("title") : QStringLiteral("absent");
            } catch (const HttpException &error) {
                outcome = error.kindName() + QLatin1Char(' ') + QString::number(error.statusCode().value_or(0))
                          + QStringLiteral(": ") + error.message();
            }
            (*out)[index] = outcome;
            --*remaining;
        }(locator().get<V2CatalogService>().fetchPublicMovie(slugOf(i)), outcomes, i, left);
    }
    while (*left > 0 && clock.elapsed() < capMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    const double seconds = clock.elapsed() / 1000.0;

    int healthyFailed = 0;
    int failingMisread = 0;
    QMap<QString, int> endings;
    for (int i = 0; i < calls; ++i) {
        const QString outcome = outcomes->at(i).isEmpty() ? QStringLiteral("(no end)") : outcomes->at(i);
        const Script script = scriptOf(i);
        const QString group = script == Script::failing ? QStringLiteral("500")
                              : script == Script::late  ? QStringLiteral("late")
                                                        : QStringLiteral("healthy");
        ++endings[group + QStringLiteral(" -> ") + outcome];
        if (script == Script::failing)
            failingMisread += !outcome.startsWith(QLatin1String("badResponse 500"));
        else
            healthyFailed += outcome != QLatin1String("title");
    }
    int reached = 0;
    for (const QJsonValue &entry : control.requests(0)) {
        if (entry[QStringLiteral("path")].toString().startsWith(QLatin1String("/api/movies/load-film-")))
            ++reached;
    }

    int late = 0;
    int failing = 0;
    for (int i = 0; i < calls; ++i) {
        late += scriptOf(i) == Script::late;
        failing += scriptOf(i) == Script::failing;
    }
    std::printf("%d title look-ups at once (%d answered %d ms late, %d with 500), %.1f s\n", calls, late, lateMs,
                failing, seconds);
    for (auto it = endings.cbegin(); it != endings.cend(); ++it)
        std::printf("  %4d  %s\n", it.value(), qPrintable(it.key()));
    std::printf("  requests that reached the sandbox: %d of %d\n", reached, calls);
    std::printf("  healthy calls failed: %d (goal 0); 500 answers not reported as such: %d (goal 0)\n",
                healthyFailed, failingMisread);
    return healthyFailed == 0 && failingMisread == 0 && reached == calls ? 0 : 1;
}
