/*
 * Runs the record tables' helper against a real store in a temporary folder, with a fake clock
 * giving the creation times. init() fills the tables by writing rows straight into the store's
 * boxes, and the tests then query and change them through the helper, driving its tasks with
 * runTask(). Results come back as maps, newest row first, so the minute between two rows decides
 * the expected order. Later tests close the store under the helper or give it one that cannot be
 * opened.
 */
#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/init_record_database.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
using Tables = DictionaryDataBaseHelper;

// A row without the key adds an empty string, so the list keeps one entry per row and a missing
// column shows up in the comparison.
QStringList column(const QList<QVariantMap> &rows, const QString &key)
{
    QStringList values;
    for (const QVariantMap &row : rows)
        values << row.value(key).toString();
    return values;
}
} // namespace

// One object serves all tests, so init() rebuilds every member and cleanup() releases it; no rows
// carry over from one test to the next.
class TestDictionaryDataBaseHelper : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<RecordStore> m_store;
    std::unique_ptr<Tables> m_tables;

    // The clock moves a minute between rows, so later rows are newer.
    QDateTime nextMinute()
    {
        m_clock->advance(60 * 1000);
        return m_clock->now();
    }

    // Writes past the helper, so none of its rules apply: a tag can get several history rows here,
    // which addHistory() would replace. Row must be the type that belongs to the table.
    template<typename Row>
    void put(const QString &table, Row row)
    {
        m_store->openTypedBox<Row>(table).add(row);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The clock starts at 08:00 and comes before any row, so the creation times depend on
        // nothing but the calls to nextMinute().
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2025, 3, 5), QTime(8, 0)));
        m_store = std::make_shared<RecordStore>();
        // The database has to be ready before the first put(), which opens the typed boxes
        // directly.
        runTask(initRecordDatabase(m_store, m_dir->path()));
        m_tables = std::make_unique<Tables>(m_store);

        // History: ids give the order of writing; "a" has two rows.
        put(Tables::tblHistory, HistoryModel(QStringLiteral("a"), QStringLiteral("{}"), QStringLiteral("h1"), nextMinute()));
        put(Tables::tblHistory, HistoryModel(QStringLiteral("b"), QStringLiteral("{}"), QStringLiteral("h2"), nextMinute()));
        put(Tables::tblHistory, HistoryModel(QStringLiteral("a"), QStringLiteral("{}"), QStringLiteral("h3"), nextMinute()));
        // One row stored without a creation time: read, it is "now".
        HistoryModel undated(QStringLiteral("c"), QStringLiteral("{}"), QStringLiteral("h0"));
        // Clears the creation time explicitly, so that the row is stored without one. No minute
        // passes for it either.
        undated.createdAt = QDateTime();
        put(Tables::tblHistory, undated);
        put(Tables::tblHistory, HistoryModel(QStringLiteral("b"), QStringLiteral("{}"), QStringLiteral("h4"), nextMinute()));

        put(Tables::tblDownloaded, DownloadedModel(QStringLiteral("{}"), QStringLiteral("a"), QStringLiteral("done"),
                                                   QStringLiteral("/d/1"), QStringLiteral("0"), QStringLiteral("task-1"),
                                                   nextMinute()));
        put(Tables::tblDownloaded, DownloadedModel(QStringLiteral("{}"), QStringLiteral("b"), QStringLiteral("running"),
                                                   QStringLiteral("/d/2"), QStringLiteral("1"), QStringLiteral("task-2"),
                                                   nextMinute()));
        put(Tables::tblNewsNotif, NewsNotificationModel(QStringLiteral("n1"), QString(), QString(), QString(),
                                                        QStringLiteral("x"), 0, nextMinute()));
        put(Tables::tblNewsNotif, NewsNotificationModel(QStringLiteral("n2"), QString(), QString(), QString(),
                                                        QStringLiteral("y"), 1, nextMinute()));
        put(Tables::tblNewsNotif, NewsNotificationModel(QStringLiteral("n3"), QString(), QString(), QString(),
                                                        QStringLiteral("z"), 0, nextMinute()));
        put(Tables::tblNotif, NotificationModel(QStringLiteral("m"), 2, nextMinute()));
        // The last row was written at 08:10, so "now" is 08:11 in the tests. The undated history
        // row is read with that time and sorts above h4 from 08:04.
        m_clock->advance(60 * 1000);
    }
    void cleanup()
    {
        // Released in the reverse order of init(): the helper and the store go before the folder,
        // which QTemporaryDir deletes when it is destroyed.
        m_tables.reset();
        m_store.reset();
        m_clock.reset();
        m_dir.reset();
    }

    void getQuery_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariant>("whereValue");
        QTest::addColumn<QString>("idColumn");
        QTest::addColumn<QStringList>("ids");
        // h0 was written fourth but takes the current time when read. The others follow from
        // newest to oldest.
        QTest::newRow("every history row, undated on top")
            << Tables::tblHistory << QString() << QVariant() << "data" << QStringList{"h0", "h4", "h3", "h2", "h1"};
        QTest::newRow("history of one tag") << Tables::tblHistory << "tag" << QVariant("a") << "data"
                                            << QStringList{"h3", "h1"};
        // The number 1 is not converted to text for the comparison. The column is known, so the
        // filter applies and nothing matches.
        QTest::newRow("a tag that is not text matches nothing")
            << Tables::tblHistory << "tag" << QVariant(1) << "data" << QStringList();
        // A column that cannot be filtered on drops the condition, so the caller gets the full
        // table and not an empty result.
        QTest::newRow("an unknown column lets every row through")
            << Tables::tblHistory << "video_detail" << QVariant("x") << "data" << QStringList{"h0", "h4", "h3", "h2", "h1"};
        QTest::newRow("downloads by task id") << Tables::tblDownloaded << "task_id" << QVariant("task-1") << "task_id"
                                              << QStringList{"task-1"};
        QTest::newRow("downloads by tag") << Tables::tblDownloaded << "tag" << QVariant("b") << "task_id"
                                          << QStringList{"task-2"};
        // The same column filters downloads, but for history it counts as unknown and all five
        // rows return.
        QTest::newRow("task id is a downloads column only")
            << Tables::tblHistory << "task_id" << QVariant("task-1") << "data" << QStringList{"h0", "h4", "h3", "h2", "h1"};
        // The text "0" is read as a number and finds the rows stored with 0; n3 is newer than n1
        // and comes first.
        QTest::newRow("unread news, the badge's text \"0\"")
            << Tables::tblNewsNotif << "readed" << QVariant("0") << "title" << QStringList{"n3", "n1"};
        QTest::newRow("read news by number") << Tables::tblNewsNotif << "readed" << QVariant(1) << "title"
                                             << QStringList{"n2"};
        // Text that is not a number matches no row, unlike an unknown column, which would let all
        // of them through.
        QTest::newRow("readed that is no number") << Tables::tblNewsNotif << "readed" << QVariant("no") << "title"
                                                  << QStringList();
        QTest::newRow("notifications") << Tables::tblNotif << QString() << QVariant() << "tag" << QStringList{"m"};
        QTest::newRow("unknown table") << "tbl_unknown" << QString() << QVariant() << "tag" << QStringList();
    }
    void getQuery()
    {
        QFETCH(QString, table);
        QFETCH(QString, where);
        QFETCH(QVariant, whereValue);
        QFETCH(QString, idColumn);
        QFETCH(QStringList, ids);
        // Captures from before the query, so the last check shows that odd filters and the unknown
        // table are answered without a database log line.
        LogCapture log;
        const QList<QVariantMap> rows = runTask(m_tables->getQuery(table, where, whereValue));
        QCOMPARE(column(rows, idColumn), ids);
        QVERIFY(log.matching(QStringLiteral("[Database]")).isEmpty());
    }

    void rowMapCarriesTheFields()
    {
        const QList<QVariantMap> rows =
            runTask(m_tables->getQuery(Tables::tblNotif, QStringLiteral("tag"), QStringLiteral("m")));
        QCOMPARE(rows.size(), 1);
        // The row was written after the tenth step of the clock from 08:00, hence 08:10. Comparing
        // whole maps also rules out extra keys.
        const QVariantMap expected{{"tag", "m"}, {"status", qint64(2)}, {"created_at", "2025-03-05T08:10:00.000"}};
        QCOMPARE(rows.first(), expected);
    }

    void bookmarkTwiceThenRemoveDropsTheOlder()
    {
        QVERIFY(runTask(m_tables->addBookmark(QStringLiteral("t"), QStringLiteral("{\"v\":1}"))));
        // Gives the two bookmarks different creation times, so that one of them is clearly the
        // older.
        m_clock->advance(1000);
        QVERIFY(runTask(m_tables->addBookmark(QStringLiteral("t"), QStringLiteral("{\"v\":2}"))));
        QCOMPARE(runTask(m_tables->getQuery(Tables::tblBookmark)).size(), 2);
        // Adding a tag twice keeps both rows, and one removal takes one of them: version 1 goes
        // and version 2 stays.
        QVERIFY(runTask(m_tables->removeBookmark(QStringLiteral("t"))));
        const QList<QVariantMap> left = runTask(m_tables->getQuery(Tables::tblBookmark));
        QCOMPARE(column(left, QStringLiteral("video_detail")), QStringList{QStringLiteral("{\"v\":2}")});
    }

    void addHistoryReplacesTheTagsRows()
    {
        // Brings tag "a" to three rows, h1, h3 and h5, which the single addHistory() call below
        // must replace with one.
        put(Tables::tblHistory, HistoryModel(QStringLiteral("a"), QStringLiteral("{}"), QStringLiteral("h5"), nextMinute()));
        QCOMPARE(runTask(m_tables->getQuery(Tables::tblHistory, QStringLiteral("tag"), QStringLiteral("a"))).size(), 3);
        QVERIFY(runTask(m_tables->addHistory(QStringLiteral("a"), QStringLiteral("{}"), QStringLiteral("new"))));
        QCOMPARE(column(runTask(m_tables->getQuery(Tables::tblHistory, QStringLiteral("tag"), QStringLiteral("a"))),
                        QStringLiteral("data")),
                 QStringList{QStringLiteral("new")});
        QCOMPARE(runTask(m_tables->getQuery(Tables::tblHistory, QStringLiteral("tag"), QStringLiteral("b"))).size(), 2);
        QVERIFY(runTask(m_tables->removeHistory(QStringLiteral("b"))));
        // The second removal finds nothing and still answers true, unlike removeFavorite() for an
        // absent tag.
        QVERIFY(runTask(m_tables->removeHistory(QStringLiteral("b"))));
        // Left are the new row of "a" and the undated row of "c".
        QCOMPARE(runTask(m_tables->getQuery(Tables::tblHistory)).size(), 2);
    }

    void removingAnAbsentFavoriteIsQuiet()
    {
        LogCapture log;
        // Nothing to remove is an ordinary answer: false, with no log line at all.
        QVERIFY(!runTask(m_tables->removeFavorite(QStringLiteral("none"))));
        QVERIFY(log.lines().isEmpty());
        QVERIFY(runTask(m_tables->addFavorite(QStringLiteral("f"), QStringLiteral("{}"))));
        QVERIFY(runTask(m_tables->removeFavorite(QStringLiteral("f"))));
        QVERIFY(runTask(m_tables->getQuery(Tables::tblFavorite)).isEmpty());
    }

    void statementsAreNeverRun()
    {
        // The answer is 1 whatever the statement says. The counts below prove that nothing ran:
        // five history rows remain, and n1 and n3 are still unread.
        QCOMPARE(runTask(m_tables->updateQuery(QStringLiteral("DROP TABLE tbl_history"))), 1);
        QCOMPARE(runTask(m_tables->updateQuery(QStringLiteral("UPDATE tbl_news_notif SET readed = 1"))), 1);
        QCOMPARE(runTask(m_tables->rawQuery(QStringLiteral("SELECT * FROM tbl_history"))), QList<QVariantMap>());
        QCOMPARE(runTask(m_tables->getQuery(Tables::tblHistory)).size(), 5);
        QCOMPARE(runTask(m_tables->getQuery(Tables::tblNewsNotif, QStringLiteral("readed"), QStringLiteral("0"))).size(), 2);
    }

    void markNewsReadClearsTheBadge()
    {
        // The row is found by "x", the value stored with n1, and not by its title. Of the two
        // unread rows n3 is left.
        QVERIFY(runTask(m_tables->markNewsRead(QStringLiteral("x"))));
        QCOMPARE(column(runTask(m_tables->getQuery(Tables::tblNewsNotif, QStringLiteral("readed"), QStringLiteral("0"))),
                        QStringLiteral("title")),
                 QStringList{QStringLiteral("n3")});
        // The row was changed and not removed, so all three are still there.
        QCOMPARE(runTask(m_tables->getQuery(Tables::tblNewsNotif)).size(), 3);
    }

    // The store's lock recovery closes every box; the tables open again on
    // their next use.
    void tablesSurviveTheStoresRecovery()
    {
        // Opens the history box first, so that the check after closeAll() sees it really closed.
        QCOMPARE(runTask(m_tables->getQuery(Tables::tblHistory)).size(), 5);
        m_store->closeAll();
        QVERIFY(!m_store->isBoxOpen(Tables::tblHistory));
        runTask(initRecordDatabase(m_store, m_dir->path()));
        // The same helper object goes on working and needs no rebuilding. The history query after
        // it finds its five rows again, read back from the folder.
        QVERIFY(runTask(m_tables->addBookmark(QStringLiteral("t"), QStringLiteral("{}"))));
        QCOMPARE(runTask(m_tables->getQuery(Tables::tblHistory)).size(), 5);
        QVERIFY(m_store->isBoxOpen(Tables::tblHistory));
    }

    // A table that cannot be opened fails the operation instead of
    // answering empty.
    void unopenableTablesFailTheCaller()
    {
        QTemporaryDir other;
        // The path names a plain file, so no folder can be created below it and init() has to
        // throw.
        const QString notAFolder = other.filePath(QStringLiteral("file"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        auto store = std::make_shared<RecordStore>();
        QVERIFY_THROWS_EXCEPTION(RecordStoreError, store->init(notAFolder + QStringLiteral("/records")));
        // init() failed, so the adapters are registered by hand; the helper then gets as far as
        // opening its tables.
        registerRecordAdapters(*store);
        Tables tables(store);
        LogCapture log;
        QVERIFY_THROWS_EXCEPTION(RecordStoreError, runTask(tables.getQuery(Tables::tblHistory)));
        QVERIFY_THROWS_EXCEPTION(RecordStoreError, runTask(tables.addBookmark(QStringLiteral("t"), QString())));
        // Even an update whose statement is not run opens a table first, so it fails too.
        QVERIFY_THROWS_EXCEPTION(RecordStoreError, runTask(tables.updateQuery(QStringLiteral("x"))));
        QVERIFY(!log.matching(QStringLiteral("❌ [Database]")).isEmpty());
        // rawQuery() answers empty without touching a table, so the broken store does not matter
        // to it.
        QCOMPARE(runTask(tables.rawQuery(QStringLiteral("x"))), QList<QVariantMap>());
    }
};

QTEST_GUILESS_MAIN(TestDictionaryDataBaseHelper)
#include "tst_dictionary_database_helper.moc"
