/*
 * Seeds task records and partial files, starts an engine on them and waits for its listener to see
 * the tasks end. Seeding has to come first, because ensureInitialized() both tidies up the stored
 * tasks and starts the waiting ones. Transfers go on after that call returns, so tests that expect
 * one wait before they look at the store, the files or the requests. The server is a single shared
 * sandbox, steered by the query of the file's address or by a scripted answer.
 */
#include "tests/features/feature_downloads/download_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"

#include <QTest>

using namespace DownloadTest;

// The download engine against the sandbox: resuming, failures, the size
// probe, the queue and the start-up clean-up, checked from the request log
// and the files.
class TestDownloadEngine : public QObject
{
    Q_OBJECT

private slots:
    // Tests compare the request log as an exact list and may script answers, so neither may carry
    // over from the test before.
    void init() { Sandbox::instance().reset(); }

    // Each row gives the bytes already on disk and the exact ranges the engine must then ask for;
    // "-" stands for a request without a range. The finished file must be the same in every row.
    void resumes_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("partial");
        QTest::addColumn<QStringList>("requests");

        const qint64 size = 5000;
        // With 1000 bytes on disk the engine asks from byte 1000, and the 4000 that follow
        // complete the 5000.
        QTest::newRow("range appended") << "size=5000" << servedBytes(0, 1000)
                                        << QStringList{"GET bytes=1000-"};
        // Garbage in the partial file shows that the 200 body replaced it.
        QTest::newRow("range ignored") << "size=5000&ignore_range=1" << QByteArray(1000, 'x')
                                       << QStringList{"GET bytes=1000-"};
        // The partial file has 6000 bytes, more than the whole film, so the range starting at 6000
        // cannot be served. The engine drops the partial file and asks again without a range.
        QTest::newRow("past the end") << "size=5000" << QByteArray(size + 1000, 'x')
                                      << QStringList{"GET bytes=6000-", "GET -"};
        QTest::newRow("no partial file") << "size=5000" << QByteArray() << QStringList{"GET -"};
    }

    void resumes()
    {
        QFETCH(QString, query);
        QFETCH(QByteArray, partial);
        QFETCH(QStringList, requests);
        Fixture f;
        // The record already knows its total of 5000, so no size probe is made and the expected
        // lists hold no HEAD.
        const DownloadTaskRecord record = task("7", fileUrl(query), DownloadTaskStatus::enqueued, 5000);
        // The partial file is the final path with ".part" added. The engine takes its resume
        // offset from that file's length; the seeded record names no byte count.
        if (!partial.isEmpty())
            writeFile(f.pathOf(record) + ".part", partial);
        f.seed(record);

        auto engine = f.engine();
        // Returns when start-up is done, not when the transfer is, hence the wait on the listener
        // that follows.
        runTask(engine->ensureInitialized());
        QVERIFY(f.listener.waitFor([&] { return f.listener.ended("7"); }));

        QVERIFY(f.listener.hasStatus("7", DownloadTaskStatus::complete));
        QCOMPARE(rangesOf(fileRequests()), requests);
        QVERIFY(readFile(f.pathOf(record)) == servedBytes(0, 5000));
        QVERIFY(!QFileInfo::exists(f.pathOf(record) + ".part"));
        const DownloadTaskRecord stored = *f.stored("7");
        QCOMPARE(stored.status, DownloadTaskStatus::complete);
        QCOMPARE(stored.downloadedBytes, 5000);
        QCOMPARE(stored.totalBytes, std::optional<qint64>(5000));
        QCOMPARE(stored.filePath, std::optional<QString>(f.pathOf(record)));
    }

    // The total from "content-range" when the record had none.
    void totalFromTheAnswer()
    {
        Fixture f;
        // No total is given here, which is what makes the engine probe before the transfer.
        const DownloadTaskRecord record = task("8", fileUrl("size=5000&no_length=1"), DownloadTaskStatus::enqueued);
        writeFile(f.pathOf(record) + ".part", servedBytes(0, 1000));
        f.seed(record);
        auto engine = f.engine();
        runTask(engine->ensureInitialized());
        QVERIFY(f.listener.waitFor([&] { return f.listener.ended("8"); }));
        // HEAD without a length: the bytes=0-0 probe asks for the size.
        QCOMPARE(rangesOf(fileRequests()), (QStringList{"HEAD -", "GET bytes=0-0", "GET bytes=1000-"}));
        QCOMPARE(f.stored("8")->totalBytes, std::optional<qint64>(5000));
        QVERIFY(readFile(f.pathOf(record)) == servedBytes(0, 5000));
    }

    // The total is unknown here too, yet the log must show one plain GET, with neither a HEAD nor
    // a bytes=0-0 request before it. The playlist's own text is what gets saved.
    void playlistIsNotProbed()
    {
        Fixture f;
        DownloadTaskRecord record =
            task("9", Sandbox::instance().url() + "/downloads/playlist.m3u8", DownloadTaskStatus::enqueued);
        f.seed(record);
        auto engine = f.engine();
        runTask(engine->ensureInitialized());
        QVERIFY(f.listener.waitFor([&] { return f.listener.ended("9"); }));
        QCOMPARE(rangesOf(Sandbox::instance().requests(0, "/downloads/playlist.m3u8")), QStringList{"GET -"});
        QVERIFY(f.listener.hasStatus("9", DownloadTaskStatus::complete));
        QVERIFY(readFile(f.pathOf(record)).startsWith("#EXTM3U"));
    }

    // A row fails either through the query, where the server picks the status, or through a
    // scripted answer. A keepsPartial of false means only that the partial file is not compared,
    // not that it must be gone.
    void fails_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QJsonObject>("answer"); // scripted for GET, or empty
        QTest::addColumn<qint64>("partialBytes");
        QTest::addColumn<bool>("keepsPartial");

        // An error status carries no film data, so the 1000 bytes on disk must stay exactly as
        // they were, ready for a later resume.
        QTest::newRow("404") << "status=404" << QJsonObject() << qint64(1000) << true;
        QTest::newRow("503") << "status=503" << QJsonObject() << qint64(1000) << true;
        // The first 416 deletes the partial file; the second fails the task.
        QTest::newRow("second 416") << "" << QJsonObject{{"status", 416}, {"body", "no"}} << qint64(1000) << false;
        // The connection closes cleanly after 10 of the 5000 announced bytes.
        QTest::newRow("body cut short")
            << "" << QJsonObject{{"chunks", QJsonArray{"01234", "56789"}},
                                 {"headers", QJsonObject{{"Content-Type", "video/mp4"},
                                                         {"Content-Range", "bytes 0-4999/5000"}}}}
            << qint64(0) << false;
        // Here the connection itself breaks after five bytes, where the row above ends it in good
        // order but too early.
        QTest::newRow("connection dropped")
            << "" << QJsonObject{{"chunks", QJsonArray{"01234"}}, {"drop_after_chunks", true},
                                 {"headers", QJsonObject{{"Content-Type", "video/mp4"}}}}
            << qint64(0) << false;
        // Appending bytes 2000... after byte 1000 would corrupt the file.
        QTest::newRow("range elsewhere")
            << "" << QJsonObject{{"status", 206}, {"chunks", QJsonArray{"01234"}},
                                 {"headers", QJsonObject{{"Content-Type", "video/mp4"},
                                                         {"Content-Range", "bytes 2000-4999/5000"}}}}
            << qint64(1000) << true;
    }

    void fails()
    {
        QFETCH(QString, query);
        QFETCH(QJsonObject, answer);
        QFETCH(qint64, partialBytes);
        QFETCH(bool, keepsPartial);
        Fixture f;
        const DownloadTaskRecord record = task("11", fileUrl(query), DownloadTaskStatus::enqueued, 5000);
        const QByteArray partial = servedBytes(0, partialBytes);
        if (partialBytes > 0)
            writeFile(f.pathOf(record) + ".part", partial);
        // The scripted answer holds for GET on this one path and is given again on a repeated
        // request, which the "second 416" row depends on. An empty answer leaves the server to act
        // on the query.
        if (!answer.isEmpty()) {
            answer.insert("path", "/downloads/files/film.mp4");
            answer.insert("method", "GET");
            Sandbox::instance().setAnswer(answer);
        }
        f.seed(record);
        auto engine = f.engine();
        runTask(engine->ensureInitialized());
        QVERIFY(f.listener.waitFor([&] { return f.listener.ended("11"); }));

        QVERIFY(f.listener.hasStatus("11", DownloadTaskStatus::failed));
        QCOMPARE(f.stored("11")->status, DownloadTaskStatus::failed);
        // No file may appear under the final name after a failure, because a file there would pass
        // for a finished download.
        QVERIFY(!QFileInfo::exists(f.pathOf(record)));
        if (keepsPartial)
            QVERIFY(readFile(f.pathOf(record) + ".part") == partial);
    }

    // A 206 from byte 0 is the whole file again, as an ignored range is.
    void rangeFromTheStart()
    {
        Fixture f;
        const DownloadTaskRecord record = task("12", fileUrl(), DownloadTaskStatus::enqueued, 10);
        // Letters on disk against digits from the server make a wrong append visible: it would
        // give "abcd0123456789", 14 bytes, in place of the 10 expected.
        writeFile(f.pathOf(record) + ".part", "abcd");
        Sandbox::instance().setAnswer(QJsonObject{
            {"path", "/downloads/files/film.mp4"}, {"method", "GET"}, {"status", 206},
            {"chunks", QJsonArray{"01234", "56789"}},
            {"headers", QJsonObject{{"Content-Type", "video/mp4"}, {"Content-Range", "bytes 0-9/10"}}}});
        f.seed(record);
        auto engine = f.engine();
        runTask(engine->ensureInitialized());
        QVERIFY(f.listener.waitFor([&] { return f.listener.ended("12"); }));
        QCOMPARE(readFile(f.pathOf(record)), QByteArray("0123456789"));
    }

    // Three waiting tasks are seeded and the limit of two is checked from the order of the
    // reports, not from timing. For example, 21 and 22 start, which makes two; 21 ends, leaving
    // one; 23 starts, making two again.
    void queueRunsTwoAtATime()
    {
        Fixture f;
        const QStringList ids{"21", "22", "23"};
        for (const QString &id : ids)
            f.seed(task(id, fileUrl("size=60000&rate=200000", id + ".mp4"), DownloadTaskStatus::enqueued, 60000));
        auto engine = f.engine();
        runTask(engine->ensureInitialized());
        QVERIFY(f.listener.waitFor([&] {
            return f.listener.ended("21") && f.listener.ended("22") && f.listener.ended("23");
        }));
        // Replayed from the reports: a task runs from its first `running`
        // report to its last one.
        QStringList startOrder;
        QSet<QString> running;
        int most = 0;
        bool thirdStartedAfterAnEnd = false;
        int ends = 0;
        for (const auto &entry : std::as_const(f.listener.entries)) {
            // Later running reports of the same task are passed over, since startOrder already
            // holds its id.
            if (entry.update.status == DownloadTaskStatus::running && !startOrder.contains(entry.taskId)) {
                startOrder << entry.taskId;
                running.insert(entry.taskId);
                if (startOrder.size() == 3)
                    thirdStartedAfterAnEnd = ends > 0;
            } else if (f.listener.ended(entry.taskId) && entry.update.status != DownloadTaskStatus::running
                       && running.remove(entry.taskId)) {
                // ended() looks at the whole log, so by now it holds for all three ids. What
                // counts is that this report is not a running one and that remove() succeeds,
                // which happens once per task, so ends rises once for each.
                ++ends;
            }
            // Measured after every report, so a short overlap of three would still be caught.
            most = std::max(most, int(running.size()));
        }
        // An exact 2 also fails when the tasks merely run one after another, which would give 1.
        QCOMPARE(most, 2);
        QCOMPARE(startOrder, ids);
        QVERIFY(thirdStartedAfterAnEnd);
        for (const QString &id : ids)
            QCOMPARE(f.stored(id)->status, DownloadTaskStatus::complete);
    }

    // Three leftovers of an earlier run meet start-up: a task still marked running, a finished one
    // whose file is gone and a finished one that is intact. They end up paused, removed and
    // untouched.
    void startUpCleansAndPauses()
    {
        Fixture f;
        DownloadTaskRecord running = task("31", fileUrl("size=5000"), DownloadTaskStatus::running, 5000);
        running.downloadedBytes = 1000;
        // Matches the byte count: 1000 of 5000 is 0.2.
        running.progress = 0.2;
        writeFile(f.pathOf(running) + ".part", servedBytes(0, 1000));
        DownloadTaskRecord gone = task("32", fileUrl(), DownloadTaskStatus::complete, 10);
        gone.filePath = f.folder() + "/deleted.mp4";
        DownloadTaskRecord kept = task("33", fileUrl(), DownloadTaskStatus::complete, 4);
        kept.filePath = f.pathOf(kept);
        writeFile(*kept.filePath, "done");
        for (const auto &record : {running, gone, kept})
            f.seed(record);

        auto engine = f.engine();
        runTask(engine->ensureInitialized());
        // A task found running is paused, not resumed; only waiting tasks start by themselves.
        QCOMPARE(engine->activeJobCount(), 0);

        const DownloadTaskRecord paused = *f.stored("31");
        QCOMPARE(paused.status, DownloadTaskStatus::paused);
        QCOMPARE(paused.downloadedBytes, 1000);
        QVERIFY(f.listener.hasStatus("31", DownloadTaskStatus::paused));
        QVERIFY(!f.stored("32"));
        QVERIFY(f.listener.hasStatus("32", DownloadTaskStatus::canceled));
        QCOMPARE(f.stored("33")->status, DownloadTaskStatus::complete);
        // An intact finished download causes no report at all, so a listener must not expect to
        // hear of every stored task.
        QVERIFY(!f.listener.last("33"));
        QVERIFY(QFileInfo::exists(f.pathOf(running) + ".part"));
        // Start-up settles all three from the store and the disk alone, without so much as a size
        // probe.
        QCOMPARE(fileRequests().size(), 0);
    }

    // The two rows cancel at different points: one while a slowed body is still arriving, the
    // other once the final file is in place.
    void cancelLeavesNothing_data()
    {
        QTest::addColumn<bool>("afterTheEnd");
        QTest::newRow("during the transfer") << false;
        QTest::newRow("after the transfer") << true;
    }

    void cancelLeavesNothing()
    {
        QFETCH(bool, afterTheEnd);
        Fixture f;
        const DownloadTaskRecord record =
            task("41", fileUrl(afterTheEnd ? "size=5000" : "size=400000&rate=100000"), DownloadTaskStatus::enqueued,
                 afterTheEnd ? 5000 : 400000);
        f.seed(record);
        auto engine = f.engine();
        runTask(engine->ensureInitialized());
        // In the first row cancel must meet a transfer that has really begun, so this waits for a
        // report with bytes in it. There may be no report yet, so last is tested before it is
        // read.
        QVERIFY(f.listener.waitFor([&] {
            const auto last = f.listener.last("41");
            return afterTheEnd ? f.listener.ended("41") : last && last->downloadedBytes > 0;
        }));
        runTask(engine->cancel("41"));
        QVERIFY(f.listener.hasStatus("41", DownloadTaskStatus::canceled));
        // Cancelling removes the record as well as both files, even for a download that had
        // already finished.
        QVERIFY(!f.stored("41"));
        QVERIFY(!QFileInfo::exists(f.pathOf(record)));
        QVERIFY(!QFileInfo::exists(f.pathOf(record) + ".part"));
        QCOMPARE(engine->activeJobCount(), 0);
        if (!afterTheEnd) {
            // The stopped transfer ends after `cancel`; it writes nothing.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            // A late save by the stopped transfer would put the record back, which shows only
            // after pending events have run.
            QVERIFY(!f.stored("41"));
            QVERIFY(f.listener.hasStatus("41", DownloadTaskStatus::canceled));
        }
    }

    // On the fake clock: saves at most once per 1000 ms, one report per save
    // and one per 1 s tick.
    void savesAndTicks()
    {
        // Declared before the fixture and the engine, so it is destroyed after them and outlives
        // whatever still reads the time.
        FakeClock clock;
        Fixture f;
        f.seed(task("51", fileUrl("size=300000&rate=300000"), DownloadTaskStatus::enqueued, 300000));
        auto engine = f.engine();
        // The clock runs five times as fast as real time while the body
        // arrives, far from every time-out of the transfer.
        QTimer mover;
        // Steps of 100 ms divide a 1000 ms tick evenly, so ticks can fall exactly 1000 ms apart,
        // as the check below demands.
        QObject::connect(&mover, &QTimer::timeout, [&] { clock.advance(100); });
        mover.start(20);
        runTask(engine->ensureInitialized());
        QVERIFY(f.listener.waitFor([&] { return f.listener.ended("51"); }));
        mover.stop();

        QVERIFY(f.listener.hasStatus("51", DownloadTaskStatus::complete));
        qint64 lastSaveMs = -1;
        qint64 lastBytes = 0;
        int saves = 0;
        int ticks = 0;
        qint64 lastTickMs = -1;
        // The reports do not say whether a save or a tick caused them, so the byte count decides:
        // a changed count is a save, the same count again is a tick.
        for (const auto &entry : std::as_const(f.listener.entries)) {
            // Reports before the first byte and those with another status, such as the final one,
            // belong to neither group and would upset the intervals.
            if (entry.update.status != DownloadTaskStatus::running || entry.update.downloadedBytes == 0)
                continue;
            if (entry.update.downloadedBytes != lastBytes) {
                // The first save has none before it, which the -1 marks. After that, saves at 1000
                // and 2100 pass with a gap of 1100, while 1000 and 1900 would fail.
                if (lastSaveMs >= 0)
                    QVERIFY2(entry.atMs - lastSaveMs >= 1000, qPrintable(QString::number(entry.atMs - lastSaveMs)));
                lastSaveMs = entry.atMs;
                lastBytes = entry.update.downloadedBytes;
                ++saves;
            } else {
                // Ticks are held to exactly 1000 ms, saves only to at least that, because a save
                // also has to wait for data to arrive.
                if (lastTickMs >= 0)
                    QCOMPARE(entry.atMs - lastTickMs, 1000);
                lastTickMs = entry.atMs;
                ++ticks;
            }
        }
        // Without these two checks the loop would also pass when no save or tick was ever
        // reported.
        QVERIFY(saves >= 1);
        QVERIFY(ticks >= 1);
    }
};

// Nothing here draws on a screen; an event loop without a GUI is enough for the timers and the
// network.
QTEST_GUILESS_MAIN(TestDownloadEngine)
#include "tst_it_download_engine.moc"
