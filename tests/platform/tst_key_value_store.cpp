#include "platform/key_value_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "test_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// A helper program built next to the tests.
QString program(const char *name) { return QStringLiteral(LUNAVEO_TEST_PROGRAMS_DIR "/") + QLatin1String(name); }

// The entries of the store file as it is on disk, read without the store.
QJsonObject entriesOnDisk(const QString &path, bool *readable = nullptr)
{
    QFile file(path);
    QJsonParseError error{};
    const QJsonDocument doc =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
    const bool ok = error.error == QJsonParseError::NoError && doc.isObject()
                    && doc.object().value(QStringLiteral("entries")).isObject();
    if (readable)
        *readable = ok;
    return doc.object().value(QStringLiteral("entries")).toObject();
}

} // namespace

class TestKeyValueStore : public QObject
{
    Q_OBJECT
private:
    QString storePath() const { return m_dir.filePath(QStringLiteral("store.json")); }
    // Drops the in-memory state and opens the file again, as a new run would.
    void reopen()
    {
        KeyValueStore::instance().resetForTest();
        QVERIFY(KeyValueStore::instance().init(storePath()));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
        KeyValueStore::instance().resetForTest();
        QVERIFY(KeyValueStore::instance().init(storePath()));
    }

    void valuesKeepTheirTypeAcrossARun_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("boolean true") << QVariant(true);
        QTest::newRow("text true") << QVariant(QStringLiteral("true"));
        QTest::newRow("integer 1") << QVariant(1);
        QTest::newRow("double 1.0") << QVariant(1.0);
        QTest::newRow("large integer") << QVariant(qint64(9007199254740993));
        QTest::newRow("infinite double") << QVariant(-qInf());
        QTest::newRow("persian text") << QVariant(QStringLiteral("پروفایل ۱"));
        QTest::newRow("text that needs escaping")
            << QVariant(QStringLiteral("quote \" back \\ slash\nline\ttab \x01\x1f end"));
        QTest::newRow("text list") << QVariant(QStringList{QStringLiteral("a"), QString()});
        QTest::newRow("nested map") << QVariant(QVariantMap{
            {"flag", true}, {"n", 1}, {"d", 1.5}, {"list", QVariantList{QStringLiteral("1"), 1, false}},
            {"key \"quoted\"\n", QVariantMap{{"empty", QVariantMap{}}, {"none", QVariantList{}}}}});
    }
    void valuesKeepTheirTypeAcrossARun()
    {
        QFETCH(QVariant, value);
        auto &store = KeyValueStore::instance();
        QVERIFY(store.write(QStringLiteral("k"), value));
        reopen();
        const QVariant back = store.read(QStringLiteral("k"));
        QCOMPARE(back.typeId(), value.typeId() == QMetaType::LongLong && value.toLongLong() <= INT_MAX
                                    ? int(QMetaType::Int) : value.typeId());
        QCOMPARE(back, value);
    }

    void trueOneAndTextStayDistinct()
    {
        auto &store = KeyValueStore::instance();
        store.write(QStringLiteral("bool"), true);
        store.write(QStringLiteral("text"), QStringLiteral("true"));
        store.write(QStringLiteral("int"), 1);
        store.write(QStringLiteral("double"), 1.0);
        reopen();
        const QStringList keys{"bool", "text", "int", "double"};
        QList<int> types;
        for (const QString &key : keys)
            types << store.read(key).typeId();
        QCOMPARE(types, (QList<int>{QMetaType::Bool, QMetaType::QString, QMetaType::Int, QMetaType::Double}));
    }

    void removeAndNullWrite()
    {
        auto &store = KeyValueStore::instance();
        store.write(QStringLiteral("a"), 1);
        store.write(QStringLiteral("b"), 2);
        QVERIFY(store.remove(QStringLiteral("a")));
        QVERIFY(store.write(QStringLiteral("b"), QVariant()));
        reopen();
        QVERIFY(!store.contains(QStringLiteral("a")));
        QVERIFY(!store.contains(QStringLiteral("b")));
        QVERIFY(!store.read(QStringLiteral("a")).isValid());
    }

    void unreadableFileIsMovedAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("torn write") << QByteArray("{\"format\":1,\"entries\":{\"user_tag\":{\"t\":\"string\",\"v\":\"ab");
        QTest::newRow("not json") << QByteArray("\x00\x01garbage", 9);
        QTest::newRow("entry of unknown type") << QByteArray("{\"format\":1,\"entries\":{\"x\":{\"t\":\"blob\",\"v\":1}}}");
        QTest::newRow("entries not an object") << QByteArray("{\"format\":1,\"entries\":[]}");
    }
    void unreadableFileIsMovedAside()
    {
        QFETCH(QByteArray, bytes);
        {
            QFile file(storePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        LogCapture log;
        KeyValueStore::instance().resetForTest();
        auto &store = KeyValueStore::instance();
        QVERIFY(store.init(storePath()));
        QVERIFY(store.isPersistent());
        QVERIFY(store.keys().isEmpty());
        QCOMPARE(log.matching(QStringLiteral("unreadable store moved aside")).size(), 1);

        // The damaged bytes are kept beside the store, untouched.
        const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("store.json.corrupt-*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(m_dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);

        // The store works again and persists.
        QVERIFY(store.write(QStringLiteral("user_tag"), QStringLiteral("abc")));
        reopen();
        QCOMPARE(store.read(QStringLiteral("user_tag")), QVariant(QStringLiteral("abc")));
    }

    void unusableFolderKeepsValuesInMemoryUntilTheFileOpens()
    {
        {
            QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        auto &store = KeyValueStore::instance();
        store.resetForTest();
        QVERIFY(!store.init(m_dir.filePath(QStringLiteral("blocker/store.json"))));
        QVERIFY(store.isInitialized());
        QVERIFY(!store.isPersistent());
        QVERIFY(!store.lastError().isEmpty());
        QVERIFY(store.write(QStringLiteral("logined"), true));
        QCOMPARE(store.read(QStringLiteral("logined")), QVariant(true));

        // A later initialisation that reaches a file keeps what was written
        // in memory, over the file's older value.
        {
            QFile file(storePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"format\":1,\"entries\":{\"logined\":{\"t\":\"bool\",\"v\":false},\"fullName\":{\"t\":\"string\",\"v\":\"x\"}}}");
        }
        QVERIFY(store.init(storePath()));
        QVERIFY(store.isPersistent());
        reopen();
        QCOMPARE(store.read(QStringLiteral("logined")), QVariant(true));
        QCOMPARE(store.read(QStringLiteral("fullName")), QVariant(QStringLiteral("x")));
    }

    // A named container is a file of its own beside the store: what it saved
    // is there on the first read of the next run, and the default store does
    // not see its keys.
    void namedContainerKeepsItsOwnFile()
    {
        KeyValueStore::resetContainersForTest();
        QVERIFY(KeyValueStore::container(QStringLiteral("video_settings")).write(QStringLiteral("volume"), 0.5));
        QVERIFY(runTask(KeyValueStore::container(QStringLiteral("video_settings")).flushed()));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("video_settings.json"))));
        QVERIFY(!KeyValueStore::instance().contains(QStringLiteral("volume")));

        KeyValueStore::resetContainersForTest();
        reopen();
        QCOMPARE(KeyValueStore::container(QStringLiteral("video_settings")).read(QStringLiteral("volume")),
                 QVariant(0.5));
        QVERIFY(!KeyValueStore::container(QStringLiteral("player_display")).contains(QStringLiteral("volume")));
        // A name that could leave the folder stays in memory.
        QVERIFY(KeyValueStore::container(QStringLiteral("../escape")).write(QStringLiteral("k"), 1));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("../escape.json"))));
        KeyValueStore::resetContainersForTest();
    }

    void initIsIdempotent()
    {
        auto &store = KeyValueStore::instance();
        store.write(QStringLiteral("a"), 1);
        QVERIFY(store.init());
        QVERIFY(store.init(storePath()));
        QCOMPARE(store.path(), storePath());
        QCOMPARE(store.read(QStringLiteral("a")), QVariant(1));
    }

    void notANumberSurvivesARun()
    {
        auto &store = KeyValueStore::instance();
        store.write(QStringLiteral("nan"), qQNaN());
        store.write(QStringLiteral("after"), 1);
        reopen();
        QVERIFY(qIsNaN(store.read(QStringLiteral("nan")).toDouble()));
        QCOMPARE(store.read(QStringLiteral("after")), QVariant(1));
    }

    // Every change of one event-loop turn goes to disk in one rewrite, and a
    // read sees each change at once.
    void changesOfOneTurnShareOneRewrite()
    {
        auto &store = KeyValueStore::instance();
        store.write(QStringLiteral("kept"), 0);
        store.write(QStringLiteral("frame a"), 0);
        store.write(QStringLiteral("frame b"), 0);
        QVERIFY(runTask(store.flushed()));
        const int before = store.rewriteCount();

        for (int i = 0; i < 500; ++i) {
            store.write(QStringLiteral("k%1").arg(i), i);
            QCOMPARE(store.read(QStringLiteral("k%1").arg(i)), QVariant(i));
        }
        store.remove(QStringLiteral("k0"));
        store.removeKeys({QStringLiteral("frame a"), QStringLiteral("frame b"), QStringLiteral("absent")});
        QVERIFY(!store.contains(QStringLiteral("frame a")));
        QCOMPARE(store.rewriteCount(), before);

        QVERIFY(runTask(store.flushed()));
        QCOMPARE(store.rewriteCount(), before + 1);
        const QJsonObject onDisk = entriesOnDisk(storePath());
        QCOMPARE(onDisk.size(), 500);
        QVERIFY(onDisk.contains(QStringLiteral("k499")));
        QVERIFY(!onDisk.contains(QStringLiteral("k0")));
        QVERIFY(!onDisk.contains(QStringLiteral("frame a")));

        // Nothing changed since: no rewrite, and removing absent keys changes nothing.
        store.removeKeys({QStringLiteral("frame a")});
        QVERIFY(runTask(store.flushed()));
        QCOMPARE(store.rewriteCount(), before + 1);
    }

    // An awaited change is on disk when the await completes, also when
    // unawaited changes keep coming.
    void awaitedChangeIsOnDiskWhenItCompletes()
    {
        auto &store = KeyValueStore::instance();
        for (int round = 0; round < 5; ++round) {
            const QString key = QStringLiteral("awaited-%1").arg(round);
            store.write(key, round);
            QTimer::singleShot(0, [&store, round] { store.write(QStringLiteral("later-%1").arg(round), round); });
            QVERIFY(runTask(store.flushed()));
            QCOMPARE(entriesOnDisk(storePath()).value(key).toObject().value(QStringLiteral("v")).toString(),
                     QString::number(round));
        }
    }

    // Code that awaited a rewrite and, once resumed inside a synchronous
    // flush (as at quit), changes the store again: that change reaches the
    // file too, and the flush reports success.
    void changeMadeByResumedCodeIsFlushedToo()
    {
        auto &store = KeyValueStore::instance();
        // Arguments, not captures: the lambda is gone when the coroutine
        // resumes; the flag is shared, as the process-wide store may resume
        // the waiter after a failed step returned.
        const auto resumed = std::make_shared<bool>(false);
        auto waiter = [](KeyValueStore &awaited, std::shared_ptr<bool> done) -> QCoro::Task<> {
            awaited.write(QStringLiteral("awaited"), 1);
            co_await awaited.flushed();
            *done = true;
            awaited.write(QStringLiteral("after-resume"), 2);
        }(store, resumed);
        QVERIFY(store.flushNow());
        QVERIFY(*resumed);
        const QJsonObject onDisk = entriesOnDisk(storePath());
        QVERIFY(onDisk.contains(QStringLiteral("awaited")));
        QVERIFY(onDisk.contains(QStringLiteral("after-resume")));
    }

    // A store that goes away (as the process-wide one does at exit) writes
    // what is pending but resumes no code still waiting on it: what that code
    // would run next may be gone already.
    void storeGoingAwayWritesButResumesNoWaiter()
    {
        const QString path = m_dir.filePath(QStringLiteral("going-away.json"));
        bool resumed = false;
        std::optional<QCoro::Task<>> waiter;
        {
            KeyValueStore store;
            QVERIFY(store.init(path));
            waiter.emplace([](KeyValueStore &going, bool &done) -> QCoro::Task<> {
                going.write(QStringLiteral("pending"), 1);
                co_await going.flushed();
                done = true;
            }(store, resumed));
        }
        QVERIFY(!resumed);
        QVERIFY(entriesOnDisk(path).contains(QStringLiteral("pending")));
    }

    // A rewrite that fails is logged; its changes and the ones made while it
    // failed go with the next rewrite.
    void changesOfAFailedRewriteGoWithTheNextOne()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("data"));
        const QString path = folder + QStringLiteral("/store.json");
        auto &store = KeyValueStore::instance();
        store.resetForTest();
        QVERIFY(store.init(path));
        LogCapture log;

        store.write(QStringLiteral("before"), 1);
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(!runTask(store.flushed()));
        QCOMPARE(log.matching(QStringLiteral("kept in memory and go with the next rewrite")).size(), 1);

        // Changes while the file cannot be written (one rewrite may be
        // under way or done: either way nothing is lost).
        QVERIFY(!store.write(QStringLiteral("during"), 2));
        QCoreApplication::processEvents();
        store.write(QStringLiteral("after"), 3);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(runTask(store.flushed()));
        QCOMPARE(log.matching(QStringLiteral("kept in memory")).size(), 1);
        QCOMPARE(log.matching(QStringLiteral("written again")).size(), 1);
        const QJsonObject onDisk = entriesOnDisk(path);
        QCOMPARE(onDisk.keys(), (QStringList{"after", "before", "during"}));

        // A failure with no change after it is written by the final flush.
        QVERIFY(QDir(folder).removeRecursively());
        store.write(QStringLiteral("last"), 4);
        QVERIFY(!runTask(store.flushed()));
        QVERIFY(QDir().mkpath(folder));
        store.resetForTest();
        QVERIFY(entriesOnDisk(path).contains(QStringLiteral("last")));
    }

    // A process killed at any moment keeps every change it awaited, and
    // leaves a file that reads back whole. The writer is killed at a spread
    // of moments after its first completed write: during a rewrite, between
    // two, or while the next batch is being built.
    void killedWriterKeepsEveryAwaitedChange_data()
    {
        QTest::addColumn<int>("lifeMs");
        for (const int ms : {0, 7, 23, 61, 149, 307})
            QTest::addRow("killed %d ms after its first write", ms) << ms;
    }
    void killedWriterKeepsEveryAwaitedChange()
    {
        QFETCH(int, lifeMs);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.json"));
        QProcess writer;
        writer.start(program("key_value_writer"), {path});
        QVERIFY(writer.waitForStarted());
        // Its start-up time depends on the machine's load: the clock starts
        // at its first printed key.
        QByteArray output;
        while (!output.contains('\n') && writer.waitForReadyRead(10000))
            output += writer.readAllStandardOutput();
        QVERIFY2(output.contains('\n'), writer.readAllStandardError().constData());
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
        const QStringList printed =
            QString::fromUtf8(output.left(output.lastIndexOf('\n'))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!printed.isEmpty());
        bool readable = false;
        const QJsonObject onDisk = entriesOnDisk(path, &readable);
        QVERIFY2(readable, "the file does not read back");
        for (const QString &key : printed)
            QVERIFY2(onDisk.contains(key), qPrintable(QStringLiteral("lost %1").arg(key)));
        KeyValueStore reread;
        QVERIFY(reread.init(path));
        QVERIFY(reread.contains(printed.last()));
        QCOMPARE(reread.keys().size(), onDisk.size());
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*.corrupt-*")}).isEmpty());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestKeyValueStore)
#include "tst_key_value_store.moc"
