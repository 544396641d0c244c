// The local tables under a watch history of 10,000 rows: 500 titles with 20
// rows each, written one by one, each its own committed transaction; then
// newest-first queries of one title's rows through getQuery.
//
//   bench_local_records [folder]   (default: a temporary folder)
//
// Goals: every write together under 2 s; a title's query under 2 ms
// (median).

#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/init_record_database.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the store so that it outlives it: locals are destroyed in reverse order, and
    // the folder is deleted with this object.
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    constexpr int titles = 500;
    constexpr int rowsPerTitle = 20;
    constexpr double writeGoalMs = 2000;
    constexpr double queryGoalMs = 2;

    auto store = std::make_shared<RecordStore>();
    runTask(initRecordDatabase(store, folder));
    DictionaryDataBaseHelper tables(store);
    runTask(tables.initBoxes());
    Box<HistoryModel> history = store->openTypedBox<HistoryModel>(DictionaryDataBaseHelper::tblHistory);
    // A folder given on the command line may hold rows of an earlier run; left in, they would push
    // a title's count past rowsPerTitle and end the run with 2.
    history.raw().clear();

    const QString detail = QStringLiteral(R"({"id":"1204","title":"شب‌های روشن","tag":"%1","thumbnail_1x":"posters/a.jpg"})");
    const QString data = QStringLiteral(R"([{"vid_time":"734","vid_duration":"5700","tag":"%1","timestamp":"1741161600"}])");
    QElapsedTimer timer;
    timer.start();
    // Titles vary fastest, so one title's rows lie 500 writes apart: title-7 gets the 8th, 508th,
    // 1008th row and so on, and a query has to gather them from the whole table.
    for (int row = 0; row < rowsPerTitle; ++row) {
        for (int title = 0; title < titles; ++title) {
            const QString tag = QStringLiteral("title-%1").arg(title);
            history.add(HistoryModel(tag, detail.arg(tag), data.arg(tag)));
        }
    }
    const double writeMs = timer.nsecsElapsed() / 1e6;

    std::vector<double> queryMs;
    for (int i = 0; i < 200; ++i) {
        // 37 shares no factor with 500, so the 200 queries ask for 200 different titles in
        // scattered order: 0, 37, 74, and at i = 14, 518 % 500 = 18.
        const QString tag = QStringLiteral("title-%1").arg((i * 37) % titles);
        timer.restart();
        const QList<QVariantMap> rows = runTask(tables.getQuery(DictionaryDataBaseHelper::tblHistory,
                                                                QStringLiteral("tag"), tag));
        queryMs.push_back(timer.nsecsElapsed() / 1e6);
        // Checked after the time is taken, so it adds nothing to the figure.
        if (rows.size() != rowsPerTitle) {
            std::fprintf(stderr, "%s: %lld rows instead of %d\n", qPrintable(tag), qint64(rows.size()), rowsPerTitle);
            return 2;
        }
    }
    std::sort(queryMs.begin(), queryMs.end());
    // With 200 samples this is index 100, the upper of the two middle values. The sort also makes
    // back() the slowest query.
    const double medianMs = queryMs[queryMs.size() / 2];

    const bool writesOk = writeMs < writeGoalMs;
    const bool queryOk = medianMs < queryGoalMs;
    std::printf("writes: %d rows, one transaction each: %.0f ms (goal < %.0f ms) %s\n", titles * rowsPerTitle, writeMs,
                writeGoalMs, writesOk ? "ok" : "MISSED");
    std::printf("query of one title's %d rows, newest first: median %.3f ms, slowest %.3f ms (goal < %.0f ms) %s\n",
                rowsPerTitle, medianMs, queryMs.back(), queryGoalMs, queryOk ? "ok" : "MISSED");
    // 1 means a missed goal, apart from the 2 of a wrong row count.
    return writesOk && queryOk ? 0 : 1;
}
