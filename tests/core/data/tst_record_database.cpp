#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/init_record_database.h"
#include "app/locator.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "test_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {
QString program(const char *name) { return QStringLiteral(LUNAVEO_TEST_PROGRAMS_DIR "/") + QLatin1String(name); }

// Waits for the next line of a helper program.
QString nextLine(QProcess &process, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!process.canReadLine()) {
        if (timer.elapsed() > timeoutMs || !process.waitForReadyRead(int(timeoutMs - timer.elapsed())))
            return QString();
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

// A record store step that calls initRecordDatabase on a given store and
// keeps the error the caller sees.
class RecordsIn : public RecordDatabase
{
public:
    RecordsIn(std::shared_ptr<RecordStore> store, QString home) : store(std::move(store)), home(std::move(home)) {}
    QCoro::Task<> init() override
    {
        try {
            co_await initRecordDatabase(store, home);
        } catch (...) {
            seenError = describeException(std::current_exception());
            throw;
        }
    }
    std::shared_ptr<RecordStore> store;
    QString home;
    QString seenError;
};

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Overwrites the bytes of one stored record, as a damaged file would hold.
void damageRecord(const QString &databasePath, const QString &box, qint64 key, const QByteArray &bytes)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(databasePath.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = QStringLiteral("UPDATE \"%1\" SET value = ?1 WHERE key = ?2").arg(box).toUtf8();
    QCOMPARE(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), SQLITE_OK);
    sqlite3_bind_blob(statement, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 2, key);
    QCOMPARE(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}
} // namespace

class TestRecordDatabase : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString home() const { return m_dir->path(); }
    QString databasePath() const { return m_dir->filePath(QLatin1String(RecordStore::databaseFileName)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(program("record_lock_holder")), "the helper programs are built");
        KeyValueStore::instance().initInMemory();
    }
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup()
    {
        m_dir.reset();
        locator().reset();
    }

    void freshInstallThenSecondCall()
    {
        auto store = std::make_shared<RecordStore>();
        runTask(initRecordDatabase(store, home()));
        for (const quint8 typeId : {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15})
            QVERIFY2(store->isAdapterRegistered(typeId), qPrintable(QString::number(typeId)));
        for (const quint8 typeId : {5, 6, 7, 8, 9})
            QVERIFY(!store->isAdapterRegistered(typeId));
        QCOMPARE(store->openBoxNames(),
                 (QStringList{RecordBoxes::bookmarkedVideos, RecordBoxes::downloadTasks, RecordBoxes::downloadedVideos}));
        QCOMPARE(store->boxOpenings(), 3);
        QVERIFY(QFile::exists(databasePath()));

        // A second registration of a type id would throw; the guard skips
        // them, and open boxes are not opened again.
        runTask(initRecordDatabase(store, home()));
        QCOMPARE(store->boxOpenings(), 3);
    }

    // Another process holds the write lock: one recovery pass with its
    // 500 ms pause. It succeeds when the lock is let go meanwhile, and
    // otherwise its error reaches the caller, which logs it and goes on.
    void heldLockGetsOneRecovery_data()
    {
        QTest::addColumn<bool>("released");
        QTest::newRow("lock let go during the pause") << true;
        QTest::newRow("lock still held") << false;
    }
    void heldLockGetsOneRecovery()
    {
        QFETCH(bool, released);
        QProcess holder;
        holder.start(program("record_lock_holder"), {databasePath()});
        QCOMPARE(nextLine(holder), QStringLiteral("locked"));

        FakeClock clock;
        LogCapture log;
        auto store = std::make_shared<RecordStore>();
        store->setBusyTimeout(50);
        auto records = putSeam<RecordDatabase>(std::make_shared<RecordsIn>(store, home()));
        const SharedTask<> setup = SharedTask<>::start(runLocatorSetup({}));

        // The first attempt failed on the lock and waits.
        QVERIFY(!setup.isDone());
        QCOMPARE(log.matching(QStringLiteral("🚨 [Database Error]")).size(), 1);
        QVERIFY(log.matching(QStringLiteral("🚨 [Database Error]")).first().contains(QStringLiteral("lock failed")));
        QCOMPARE(log.matching(QStringLiteral("🔧 [Database] Attempting to clear lock files...")).size(), 1);
        QVERIFY(store->openBoxNames().isEmpty());
        clock.advance(499);
        QVERIFY(!setup.isDone());

        if (released) {
            holder.write("release\n");
            QCOMPARE(nextLine(holder), QStringLiteral("released"));
        }
        clock.advance(1);
        QTRY_VERIFY_WITH_TIMEOUT(setup.isDone(), 5000);
        QVERIFY(!setup.failed()); // the set-up goes on either way
        QCOMPARE(clock.pendingDelays(), 0);
        QCOMPARE(log.matching(QStringLiteral("Attempting to clear lock files")).size(), 1);
        if (released) {
            QVERIFY(records->seenError.isEmpty());
            QCOMPARE(store->openBoxNames().size(), 3);
            QCOMPARE(log.matching(QStringLiteral("🗄️ [Database]")).size(), 1);
        } else {
            QVERIFY2(records->seenError.contains(QStringLiteral("lock failed")), qPrintable(records->seenError));
            QCOMPARE(log.matching(QStringLiteral("🚨 [Database Error] Recovering the record store failed")).size(), 1);
            QCOMPARE(log.matching(QStringLiteral("record store unavailable, the app continues without it")).size(), 1);
        }
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(5000));
    }

    // A file that is not a database: logged at once, no recovery, the
    // set-up goes on without the store and the file stays as it was.
    void fileThatIsNoDatabase()
    {
        {
            QFile file(databasePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("these are the user's own bytes, not a database\n").repeated(200));
        }
        const QByteArray before = fileHash(databasePath());
        const QStringList filesBefore = QDir(home()).entryList(QDir::Files);
        FakeClock clock;
        LogCapture log;
        qputenv("LUNAVEO_DATA_DIR", home().toUtf8());
        runTask(runLocatorSetup({{9, "Local records", &registerLocalRecords}}));
        qunsetenv("LUNAVEO_DATA_DIR");

        QCOMPARE(clock.pendingDelays(), 0);
        QCOMPARE(log.matching(QStringLiteral("🚨 [Database Error]")).size(), 1);
        QCOMPARE(log.matching(QStringLiteral("Attempting to clear lock files")).size(), 0);
        QCOMPARE(log.matching(QStringLiteral("record store unavailable, the app continues without it")).size(), 1);
        // Every table operation meets the store's error: the open fails.
        auto &tables = locator().get<DictionaryDataBaseHelper>();
        QVERIFY_THROWS_EXCEPTION(RecordStoreError, runTask(tables.getQuery(DictionaryDataBaseHelper::tblHistory)));
        QCOMPARE(fileHash(databasePath()), before);
        QCOMPARE(QDir(home()).entryList(QDir::Files), filesBefore);
    }

    // The writer program is killed at random moments; every write it
    // reported is there and reads back, and the store opens.
    void killedWriterLosesNoCommittedWrite()
    {
        QHash<qint64, QString> bookmarks;
        QSet<QString> histories;
        for (int round = 0; round < 4; ++round) {
            QProcess writer;
            writer.start(program("record_writer"), {home()});
            QVERIFY(writer.waitForStarted());
            // Killed at a random moment once it writes (its start-up time
            // depends on the machine's load).
            QByteArray output;
            while (!output.contains('\n') && writer.waitForReadyRead(10000))
                output += writer.readAllStandardOutput();
            QVERIFY2(output.contains('\n'), writer.readAllStandardError().constData());
            const int lifeMs = QRandomGenerator::global()->bounded(5, 150);
            QElapsedTimer alive;
            alive.start();
            while (alive.elapsed() < lifeMs && writer.state() == QProcess::Running) {
                writer.waitForReadyRead(int(lifeMs - alive.elapsed()) + 1);
                output += writer.readAllStandardOutput();
            }
            writer.kill();
            QVERIFY(writer.waitForFinished(5000));
            output += writer.readAllStandardOutput();
            QVERIFY2(writer.exitStatus() == QProcess::CrashExit, writer.readAllStandardError().constData());
            // A last line without its end was not complete when printed.
            const QList<QByteArray> lines = output.left(output.lastIndexOf('\n')).split('\n');
            for (const QByteArray &line : lines) {
                const QList<QByteArray> parts = line.trimmed().split(' ');
                if (parts.value(0) == "B" && parts.size() == 3)
                    bookmarks.insert(parts[1].toLongLong(), QString::fromUtf8(parts[2]));
                else if (parts.value(0) == "H" && parts.size() == 2)
                    histories.insert(QString::fromUtf8(parts[1]));
            }

            auto store = std::make_shared<RecordStore>();
            runTask(initRecordDatabase(store, home()));
            Box<BookmarkModel> box = store->openTypedBox<BookmarkModel>(DictionaryDataBaseHelper::tblBookmark);
            for (auto it = bookmarks.constBegin(); it != bookmarks.constEnd(); ++it) {
                const std::optional<BookmarkModel> row = box.get(it.key());
                QVERIFY2(row, qPrintable(QStringLiteral("round %1: key %2 lost").arg(round).arg(it.key())));
                QCOMPARE(row->tag, it.value());
            }
            // Replacing a history is one transaction: a reported tag has its
            // one row, and no tag has more.
            Box<HistoryModel> history = store->openTypedBox<HistoryModel>(DictionaryDataBaseHelper::tblHistory);
            for (int i = 0; i < 4; ++i) {
                const QString tag = QStringLiteral("h%1").arg(i);
                const int rows = int(history.valuesWithTag(tag).size());
                QVERIFY2(rows <= 1, qPrintable(tag));
                if (histories.contains(tag))
                    QCOMPARE(rows, 1);
            }
        }
        QVERIFY2(bookmarks.size() >= 4, "every round got writes done");
    }

    // One record of bad bytes: reads that meet it fail, the other tables and
    // the other rows work, and nothing is deleted.
    void damagedHistoryRecordStaysInItsTable()
    {
        auto store = std::make_shared<RecordStore>();
        runTask(initRecordDatabase(store, home()));
        DictionaryDataBaseHelper tables(store);
        QVERIFY(runTask(tables.addBookmark(QStringLiteral("a"), QStringLiteral("{}"))));
        QVERIFY(runTask(tables.addFavorite(QStringLiteral("a"), QStringLiteral("{}"))));
        QVERIFY(runTask(tables.addHistory(QStringLiteral("a"), QStringLiteral("{}"), QStringLiteral("[]"))));
        QVERIFY(runTask(tables.addHistory(QStringLiteral("b"), QStringLiteral("{}"), QStringLiteral("[]"))));
        const qint64 damaged = store->openBox(DictionaryDataBaseHelper::tblHistory)->keysWithTag(QStringLiteral("a")).first();
        damageRecord(databasePath(), DictionaryDataBaseHelper::tblHistory, damaged, QByteArray::fromHex("2d0400"));

        LogCapture log;
        QCOMPARE(runTask(tables.getQuery(DictionaryDataBaseHelper::tblHistory)), QList<QVariantMap>());
        QCOMPARE(log.matching(QStringLiteral("❌ [Database] Error in getQuery: ")).size(), 1);
        QCOMPARE(runTask(tables.getQuery(DictionaryDataBaseHelper::tblHistory, QStringLiteral("tag"), QStringLiteral("b")))
                     .size(),
                 1);
        QCOMPARE(runTask(tables.getQuery(DictionaryDataBaseHelper::tblBookmark)).size(), 1);
        QCOMPARE(runTask(tables.getQuery(DictionaryDataBaseHelper::tblFavorite)).size(), 1);
        QCOMPARE(store->openBox(DictionaryDataBaseHelper::tblHistory)->count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestRecordDatabase)
#include "tst_record_database.moc"
