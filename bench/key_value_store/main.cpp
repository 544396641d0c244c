// Times the key-value store's writes: a burst of writes made in one
// event-loop turn, and writes awaited one after another, with 10, 1,000 and
// 10,000 keys in the store. Prints the time per write next to its goal.
//
//   bench_key_value_store [writes per measure, default 1000]

#include "platform/key_value_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QCoro/QCoroTask>

#include <cstdio>

namespace {

constexpr double burstGoalMs = 0.05;

struct Figures
{
    int keys = 0;
    double burstLoopMs = 0; // per write, on the event loop (the rewrite runs beside it)
    double burstMs = 0;     // per write, its share of the one rewrite included
    double awaitedMs = 0;   // per write, each awaited until on disk
    double rewriteMs = 0;   // one rewrite of the whole store, done in place
};

void fill(KeyValueStore &store, int keys)
{
    for (int i = 0; i < keys; ++i)
        store.write(QStringLiteral("key-%1").arg(i, 6, 10, QLatin1Char('0')),
                    QStringLiteral("a stored value of some forty characters %1").arg(i));
}

QCoro::Task<Figures> measure(int keys, int writes)
{
    QTemporaryDir dir;
    KeyValueStore store;
    store.init(dir.filePath(QStringLiteral("store.json")));
    fill(store, keys);
    co_await store.flushed();

    Figures figures;
    figures.keys = keys;
    QElapsedTimer timer;

    // A burst: every write in one turn, then the one rewrite they share.
    timer.start();
    for (int i = 0; i < writes; ++i)
        store.write(QStringLiteral("key-%1").arg(i % keys, 6, 10, QLatin1Char('0')), i);
    figures.burstLoopMs = timer.nsecsElapsed() / 1e6 / writes;
    co_await store.flushed();
    figures.burstMs = timer.nsecsElapsed() / 1e6 / writes;

    // Awaited writes: each completes once it is on disk.
    timer.restart();
    for (int i = 0; i < writes; ++i) {
        store.write(QStringLiteral("key-%1").arg(i % keys, 6, 10, QLatin1Char('0')), -i);
        co_await store.flushed();
    }
    figures.awaitedMs = timer.nsecsElapsed() / 1e6 / writes;

    // One rewrite on its own, for comparison.
    const int rewrites = 20;
    timer.restart();
    for (int i = 0; i < rewrites; ++i) {
        store.write(QStringLiteral("key-000000"), i);
        store.flushNow();
    }
    figures.rewriteMs = timer.nsecsElapsed() / 1e6 / rewrites;
    co_return figures;
}

QCoro::Task<> run(int writes)
{
    std::printf("%d writes per measure\n", writes);
    std::printf("%8s %22s %24s %18s %12s\n", "keys", "burst, event loop", "burst, with its rewrite",
                "awaited", "rewrite");
    std::printf("%8s %22s %24s %18s %12s\n", "", "ms/write", "ms/write", "ms/write", "ms");
    QList<Figures> all;
    for (const int keys : {10, 1000, 10000}) {
        const Figures f = co_await measure(keys, writes);
        std::printf("%8d %22.4f %24.4f %18.3f %12.3f\n", f.keys, f.burstLoopMs, f.burstMs, f.awaitedMs,
                    f.rewriteMs);
        std::fflush(stdout);
        all << f;
    }
    const Figures &largest = all.last();
    std::printf("awaited write at %d keys: %.3f ms, %.2f rewrites (goal: one rewrite, %.3f ms)\n", largest.keys,
                largest.awaitedMs, largest.awaitedMs / largest.rewriteMs, largest.rewriteMs);
    std::printf("burst write at %d keys: %.4f ms per write on the event loop, %.4f ms with its share of the "
                "rewrite (goal: under %.2f ms)\n",
                largest.keys, largest.burstLoopMs, largest.burstMs, burstGoalMs);
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int writes = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 1000;
    QMetaObject::invokeMethod(&app, [writes] { run(writes); }, Qt::QueuedConnection);
    return QCoreApplication::exec();
}
