// Peak resident memory of this process while the HTTP client meets a 50 MiB
// JSON answer from the sandbox, as the v2 client would receive it:
//
//   1. with the default bound for JSON, the answer with a declared length and
//      then without one: each fails as "too large", and the whole process
//      stays under 100 MB at its peak;
//   2. with the bound lifted, the same answer received whole as bytes (not
//      decoded: a decoded text would add its own copy): the process grows by
//      about the answer's size, not by a copy per chunk on top of it.
//
//   scripts/sandbox start /tmp/sbx
//   bench_answer_memory http://127.0.0.1:<port>      (a base URL from /tmp/sbx/sandbox.json)
//
// Each case starts from a fresh peak (written "5" to /proc/self/clear_refs).

#include "platform/http_client.h"
#include "platform/http_exception.h"
#include "bench/support/resident_memory.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QTimer>
#include <QCoro/QCoroTask>

#include <cstdio>
#include <optional>

namespace {
constexpr qint64 answerBytes = 50LL * 1024 * 1024;
constexpr qint64 boundedGoalKiB = 100 * 1024;
// Received whole: the answer once, plus room for the growth of a body of
// unknown length; far from the five-fold peak of a copy per chunk.
constexpr double wholeGoalTimesAnswer = 1.5;

QJsonObject oversizeAnswer(bool chunked)
{
    QJsonObject answer;
    answer.insert(QStringLiteral("path"), QStringLiteral("/api/bench/oversize"));
    answer.insert(QStringLiteral("kind"), QStringLiteral("oversize"));
    answer.insert(QStringLiteral("size"), answerBytes);
    answer.insert(QStringLiteral("chunked"), chunked);
    return answer;
}

struct Outcome
{
    std::optional<HttpException> failure;
    qint64 bodyBytes = 0;
};

// One GET of the scripted answer: read as JSON under the default bound, or,
// with `whole`, as bytes without a bound.
QCoro::Task<Outcome> fetchOversize(HttpClient control, HttpClient client, bool chunked, bool whole)
{
    co_await control.post(QStringLiteral("/__sandbox/answers"), RequestBody::json(oversizeAnswer(chunked)));
    RequestOptions options;
    if (whole) {
        options.responseType = ResponseType::bytes;
        options.maxBodyBytes = 0;
    }
    Outcome outcome;
    try {
        const HttpResponse response = co_await client.get(QStringLiteral("/bench/oversize"), {}, options);
        outcome.bodyBytes = response.body.size();
    } catch (const HttpException &error) {
        outcome.failure = error;
    }
    co_return outcome;
}

QCoro::Task<int> run(QString baseUrl)
{
    HttpClient control;
    control.setBaseUrl(baseUrl);
    control.setTimeouts(5000, 10000);
    co_await control.post(QStringLiteral("/__sandbox/reset"));

    // The v2 client's time-outs: 15 s to connect, 20 s between pieces.
    HttpClientSettings settings;
    settings.baseUrl = baseUrl + QStringLiteral("/api");
    settings.connectTimeoutMs = 15000;
    settings.receiveTimeoutMs = 20000;
    const HttpClient client(settings);

    std::printf("before: resident %lld KiB\n", ownStatusKiB("VmRSS"));
    bool ok = true;
    for (const bool chunked : {false, true}) {
        resetOwnPeak();
        const Outcome outcome = co_await fetchOversize(control, client, chunked, false);
        const bool tooLarge = outcome.failure && outcome.failure->kind() == HttpErrorKind::badResponse
                              && outcome.failure->message().contains(QLatin1String("too large"));
        const qint64 peak = ownStatusKiB("VmHWM");
        const bool met = tooLarge && peak < boundedGoalKiB;
        ok = ok && met;
        std::printf("50 MiB answer, %s, default bound: %s; peak %lld KiB (goal < %lld KiB) %s\n",
                    chunked ? "no declared length" : "declared length",
                    tooLarge ? "failed as too large" : "NOT refused", peak, boundedGoalKiB, met ? "ok" : "MISSED");
    }

    for (const bool chunked : {false, true}) {
        resetOwnPeak();
        const qint64 before = ownStatusKiB("VmRSS");
        const Outcome outcome = co_await fetchOversize(control, client, chunked, true);
        const qint64 grownKiB = ownStatusKiB("VmHWM") - before;
        const double times = double(grownKiB) * 1024 / double(answerBytes);
        const bool read = !outcome.failure && outcome.bodyBytes == answerBytes;
        const bool met = read && times < wholeGoalTimesAnswer;
        ok = ok && met;
        std::printf("50 MiB answer, %s, received whole: %s; peak grew by %lld KiB, %.2f x the answer (goal < %.1f x) %s\n",
                    chunked ? "no declared length" : "declared length",
                    read ? "read" : qPrintable(outcome.failure ? outcome.failure->message() : QStringLiteral("cut short")),
                    grownKiB, times, wholeGoalTimesAnswer, met ? "ok" : "MISSED");
    }
    co_return ok ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_answer_memory <sandbox base URL>\n");
        return 2;
    }
    const QString baseUrl = QString::fromLocal8Bit(argv[1]);
    int code = 2;
    QTimer::singleShot(0, [&] {
        [](QString url, int *out) -> QCoro::Task<> {
            try {
                *out = co_await run(url);
            } catch (const std::exception &error) {
                std::fprintf(stderr, "%s\n", error.what());
                *out = 2;
            }
            QCoreApplication::quit();
        }(baseUrl, &code);
    });
    app.exec();
    return code;
}
