/*
 * Checks how a download task is written to JSON and read back, and how the file name of a download
 * is built from its title. Writing is compared byte by byte, while reading is tried with missing,
 * mistyped and unknown values that must end in defaults instead of an error. The file names come
 * from a static function of the engine, so no engine or store is set up.
 */
#include "app/core/models/video.h"
#include "app/features/feature_downloads/data/download_task_record.h"
#include "app/features/feature_downloads/data/internal_download_engine.h"
#include "tests/support/fake_clock.h"

#include <QTest>

// The task record's stored form and the file naming rule.
class TestDownloadTaskRecord : public QObject
{
    Q_OBJECT

private slots:
    void toJsonKeepsTheStoredOrder()
    {
        // The clock stands still during the test, so the time in the JSON and the one in the copy
        // can both be compared with nowMs().
        FakeClock clock;
        DownloadTaskRecord record;
        record.taskId = QStringLiteral("42");
        record.url = QStringLiteral("http://127.0.0.1:1/f.mp4");
        record.filename = QStringLiteral("f_abcde.mp4");
        record.status = DownloadTaskStatus::running;
        record.progress = 0.25;
        record.downloadedBytes = 1000;
        // Compared as bytes, so the order of the keys counts, and absent values must be written as
        // null and not left out.
        QCOMPARE(record.toJson(),
                 QByteArray(R"({"taskId":"42","url":"http://127.0.0.1:1/f.mp4","filename":"f_abcde.mp4",)"
                            R"("status":"running","progress":0.25,"filePath":null,"downloadedBytes":1000,)"
                            R"("totalBytes":null,"updatedAtMs":)")
                     + QByteArray::number(clock.nowMs()) + '}');

        const DownloadTaskRecord copy = record.copyWith(DownloadTaskStatus::complete, 1.0, 4000, 4000,
                                                        QStringLiteral("/d/f_abcde.mp4"));
        // Equality covers the whole way through toJson() and fromJson(), with the optional fields
        // filled this time.
        QCOMPARE(DownloadTaskRecord::fromJson(copy.toJson()), copy);
        QCOMPARE(copy.updatedAtMs, std::optional<qint64>(clock.nowMs()));
        // Absent arguments keep the old values.
        QCOMPARE(copy.copyWith(DownloadTaskStatus::failed).totalBytes, std::optional<qint64>(4000));
    }

    // -1 and \"-\" mark an absent value in the table, because the columns hold plain types.
    void fromJsonIsLenient_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("progress");
        QTest::addColumn<qint64>("downloadedBytes");
        QTest::addColumn<qint64>("totalBytes"); // -1: none
        QTest::addColumn<QString>("filePath");  // "-": none

        QTest::newRow("absent") << QByteArray("{}") << "notFound" << 0.0 << qint64(0) << qint64(-1)
                                << "-";
        // Numbers stored as text are parsed.
        QTest::newRow("texts") << QByteArray(R"({"status":"paused","progress":"0.5","downloadedBytes":"12",)"
                                             R"("totalBytes":"40","filePath":"/x"})")
                               << "paused" << 0.5 << qint64(12) << qint64(40) << "/x";
        // Byte counts are cut and not rounded: 12.9 gives 12 and 40.5 gives 40. A number as the
        // path becomes its text.
        QTest::newRow("fractions") << QByteArray(R"({"status":"complete","progress":1,"downloadedBytes":12.9,)"
                                                 R"("totalBytes":40.5,"filePath":7})")
                                   << "complete" << 1.0 << qint64(12) << qint64(40) << "7";
        QTest::newRow("empty status") << QByteArray(R"({"status":""})") << "notFound" << 0.0 << qint64(0)
                                      << qint64(-1) << "-";
        // Status names are case-sensitive: \"Running\" is not \"running\" and falls back to
        // notFound.
        QTest::newRow("unknown status") << QByteArray(R"({"status":"Running"})") << "notFound" << 0.0
                                        << qint64(0) << qint64(-1) << "-";
        // Valid JSON of the wrong kind gives the same defaults as an empty object.
        QTest::newRow("not an object") << QByteArray("[1]") << "notFound" << 0.0 << qint64(0) << qint64(-1)
                                       << "-";
    }

    void fromJsonIsLenient()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, status);
        QFETCH(double, progress);
        QFETCH(qint64, downloadedBytes);
        QFETCH(qint64, totalBytes);
        QFETCH(QString, filePath);
        const DownloadTaskRecord record = DownloadTaskRecord::fromJson(json);
        QCOMPARE(downloadTaskStatusName(record.status), status);
        QCOMPARE(record.progress, progress);
        QCOMPARE(record.downloadedBytes, downloadedBytes);
        QCOMPARE(record.totalBytes.value_or(-1), totalBytes);
        QCOMPARE(record.filePath.value_or(QStringLiteral("-")), filePath);
    }

    void fileName_data()
    {
        QTest::addColumn<QVariantMap>("title");
        QTest::addColumn<QVariantMap>("series"); // empty: no series record
        QTest::addColumn<QString>("name");

        // The spaces and the dot of the title each become an underscore, and \"_abcde.mp4\"
        // follows: \"My Film 2.0\" gives \"My_Film_2_0\".
        QTest::newRow("film") << QVariantMap{{"type", "video"}, {"title", "My Film 2.0"}} << QVariantMap()
                              << "My_Film_2_0_abcde.mp4";
        QTest::newRow("untitled film") << QVariantMap{{"type", "video"}} << QVariantMap() << "video_abcde.mp4";
        // Without a series record \"_@_\" follows the episode title, and the underscore of
        // \"_abcde\" makes the second one in a row.
        QTest::newRow("episode without series") << QVariantMap{{"type", "series"}, {"title", "E1"}}
                                                << QVariantMap() << "E1_@__abcde.mp4";
        // The id is there to make the map non-empty; an empty one would mean no series record and
        // give the \"_@_\" name of the row above.
        QTest::newRow("episode of untitled series")
            << QVariantMap{{"type", "series"}, {"title", "E1"}} << QVariantMap{{"id", "9"}}
            << "E1_title__abcde.mp4";
        QTest::newRow("episode of a series")
            << QVariantMap{{"type", "series"}, {"title", "E1"}} << QVariantMap{{"title", "Dark Sea"}}
            << "E1Dark_Sea_abcde.mp4";
        // Without a type the title \"x\" is not used, and the name falls back to \"video\". An
        // empty type does the same.
        QTest::newRow("no type") << QVariantMap{{"title", "x"}} << QVariantMap() << "video_abcde.mp4";
        QTest::newRow("empty type") << QVariantMap{{"type", ""}, {"title", "x"}} << QVariantMap()
                                    << "video_abcde.mp4";
    }

    void fileName()
    {
        QFETCH(QVariantMap, title);
        QFETCH(QVariantMap, series);
        QFETCH(QString, name);
        Video video = Video::fromJson(title);
        // Tells a series without a title from no series at all, which lead to different names.
        if (!series.isEmpty())
            video.seriesVideo = std::make_shared<Video>(Video::fromJson(series));
        QCOMPARE(InternalDownloadEngine::buildDownloadFileName(video), name);
    }
};

QTEST_GUILESS_MAIN(TestDownloadTaskRecord)
#include "tst_download_task_record.moc"
