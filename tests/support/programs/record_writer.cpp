// Writes local records without pause until it is killed, printing each
// write once it has completed (its commit is done):
//
//   record_writer <store folder>
//
//   B <key> <tag>   a bookmark row with <tag> was added under <key>
//   H <tag>         the history of <tag> ("h0" to "h3") was replaced by
//                   one row
//
// A test kills it at a random moment and checks that every printed write is
// in the store.

#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/init_record_database.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: record_writer <store folder>\n");
        return 2;
    }
    try {
        auto store = std::make_shared<RecordStore>();
        store->init(QString::fromLocal8Bit(argv[1]));
        registerRecordAdapters(*store);
        DictionaryDataBaseHelper tables(store);
        runTask(tables.initBoxes());
        Box<BookmarkModel> bookmarks = store->openTypedBox<BookmarkModel>(DictionaryDataBaseHelper::tblBookmark);
        for (qint64 i = 0;; ++i) {
            const QString bookmark = QStringLiteral("b%1").arg(i);
            const qint64 key = bookmarks.add(BookmarkModel(bookmark, QStringLiteral("{}")));
            std::printf("B %lld %s\n", key, qPrintable(bookmark));
            std::fflush(stdout);
            const QString tag = QStringLiteral("h%1").arg(i % 4);
            if (!runTask(tables.addHistory(tag, QStringLiteral("{}"), QString::number(i))))
                return 1;
            std::printf("H %s\n", qPrintable(tag));
            std::fflush(stdout);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
