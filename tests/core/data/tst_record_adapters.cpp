/*
 * Checks the binary form in which records are stored, using a RecordStore with the record adapters
 * registered. Some tests encode a record and decode it again, others build the bytes by hand from
 * small marker helpers and look at what the decoder makes of them. A record is one byte of 0x20
 * plus its type id, a field count, then pairs of field index and value. Damaged input has to end
 * in a RecordStoreError, and one fixed byte string pins the layout itself.
 */
#include "app/core/data/records/init_record_database.h"
#include "app/core/data/records/record_fields.h"
#include "app/core/data/records/table_models.h"
#include "app/core/data/records/video_adapters.h"
#include "tests/support/fake_clock.h"

#include <QTest>
#include <QtEndian>

namespace {
// A title with every field set, nested records included: an episode of a
// paid series.
Video fullVideo()
{
    Video series;
    series.id = QStringLiteral("sr_201");
    series.title = QStringLiteral("خانهٔ خیابان سروناز");
    series.tag = QStringLiteral("sarvnaz-street-house");
    series.video_type = VideoType{VideoTypeEnum::paid};

    Video v;
    std::optional<QString> *texts[] = {
        &v.id,           &v.title,        &v.imdb,         &v.tag,          &v.desc,
        &v.thumbnail_1x, &v.thumbnail_2x, &v.qualities_id, &v.gallery_id,   &v.quality_1080,
        &v.quality_1440, &v.quality_2160, &v.quality_240,  &v.quality_360,  &v.quality_4320,
        &v.quality_480,  &v.quality_720,  &v.view,         &v.user_liked,   &v.user_bookmarked,
        &v.last_session_time, &v.type,    &v.common_tag,   &v.subtitle,     &v.dubble,
        &v.status,       &v.year,         &v.duration,
    };
    // Each field gets its own number, so two fields swapped between writer and reader would break
    // the equality check; one shared text would hide that.
    int n = 0;
    for (std::optional<QString> *text : texts)
        *text = QStringLiteral("مقدار %1").arg(n++);
    v.quality_2160 = QString(); // empty text stays text, not null
    v.tag_data = QStringList{QStringLiteral("درام"), QStringLiteral("عاشقانه")};
    // The second artist carries only an id, which puts nulls inside a record that is itself inside
    // a list.
    v.artist_data = QList<ArtistData>{
        ArtistData{QStringLiteral("a1"), QStringLiteral("هدیه"), QStringLiteral("artists/a1.jpg"), QStringLiteral("hedieh")},
        ArtistData{QStringLiteral("a2"), std::nullopt, std::nullopt, std::nullopt},
    };
    v.trailer_sources = QList<TrailerSources>{
        TrailerSources{QStringLiteral("t1"), QStringLiteral("trailers/a.mp4"), std::nullopt, QStringLiteral("تیزر")}};
    v.video_type = VideoType{VideoTypeEnum::premium};
    // The series leaves its own seriesVideo unset, so the nesting stops after one level.
    v.seriesVideo = std::make_shared<Video>(series);
    return v;
}

// Marker 0x01, a four-byte little-endian length, then the text. The length counts UTF-8 bytes, not
// characters: "t1" becomes 01 02000000 7431, while a Persian letter counts as two.
QByteArray textValue(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    char length[4];
    qToLittleEndian(quint32(utf8.size()), length);
    return QByteArray(1, '\x01') + QByteArray(length, 4) + utf8;
}

// Marker 0x02 and then always eight little-endian bytes, however small the number is.
QByteArray integerValue(qint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    return QByteArray(1, '\x02') + QByteArray(bytes, 8);
}

// A null is its marker alone, with no length or payload. The fill constructor is needed because a
// plain "\x00" literal would end at its first byte and give an empty array.
const QByteArray null(1, '\x00');

// A nested record marker for `typeId`.
QByteArray record(quint8 typeId) { return QByteArray(1, char(0x20 + typeId)); }
} // namespace

class TestRecordAdapters : public QObject
{
    Q_OBJECT

    std::shared_ptr<RecordStore> m_store;

    Video readVideo(const QByteArray &bytes) { return m_store->decode(bytes).toRecord<Video>(); }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so every run registers its
    // adapters on a new store and no type id is registered twice.
    void init()
    {
        m_store = std::make_shared<RecordStore>();
        registerRecordAdapters(*m_store);
    }

    void videoRoundTrips_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("every field null, 32 included") << false;
        QTest::newRow("every field set, nested records included") << true;
    }
    void videoRoundTrips()
    {
        QFETCH(bool, full);
        const Video written = full ? fullVideo() : Video();
        const QByteArray bytes = m_store->encode(RecordValue::record(RecordTypeIds::video, written));
        // The marker of a title, then 33 fields.
        QCOMPARE(quint8(bytes.at(0)), quint8(0x20));
        // 28 texts plus tags, artists, trailers, access class and series make 33. The row with an
        // empty Video expects the same count, so null fields are written out, not left out.
        QCOMPARE(quint8(bytes.at(1)), quint8(33));
        const Video read = readVideo(bytes);
        QVERIFY(read == written);
        QCOMPARE(bool(read.seriesVideo), full);
        // In the all-null row these optionals and the series pointer are empty, so dereferencing
        // them has to stay behind this condition. The last check tells an empty text from a null
        // field.
        if (full) {
            QCOMPARE(read.seriesVideo->video_type->value, std::optional(VideoTypeEnum::paid));
            QCOMPARE(read.artist_data->at(1).artist_name, std::nullopt);
            QCOMPARE(read.quality_2160, std::optional(QString()));
        }
    }

    // Unknown indexes are skipped; a missing index reads as null.
    void fieldIndexesByNumber()
    {
        // The count byte says 3 and covers the unknown index too. Index 99 carries a complete
        // integer value, which the reader must consume in full to find index 29 at the right
        // place.
        const QByteArray bytes = record(RecordTypeIds::video) + QByteArray("\x03", 1)       //
                                 + QByteArray("\x00", 1) + textValue(QStringLiteral("id1")) //
                                 + QByteArray("\x63", 1) + integerValue(7)                  // index 99
                                 + QByteArray("\x1d", 1) + textValue(QStringLiteral("1:35:00")); // 29 duration
        const Video video = readVideo(bytes);
        QCOMPARE(video.id, std::optional(QStringLiteral("id1")));
        QCOMPARE(video.duration, std::optional(QStringLiteral("1:35:00")));
        QCOMPARE(video.title, std::nullopt);
        QCOMPARE(video.trailer_sources, std::nullopt);
        QVERIFY(!video.seriesVideo);
    }

    void accessClassByte_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("expected");
        QTest::newRow("0") << 0 << int(VideoTypeEnum::free);
        QTest::newRow("1") << 1 << int(VideoTypeEnum::premium);
        QTest::newRow("2") << 2 << int(VideoTypeEnum::paid);
        QTest::newRow("3") << 3 << int(VideoTypeEnum::free);
        QTest::newRow("255") << 255 << int(VideoTypeEnum::free);
    }
    void accessClassByte()
    {
        // Bytes 3 and 255 both read as free, so encoding them again cannot return the original
        // byte; that is why the check on the way back stops at 2.
        QFETCH(int, byte);
        QFETCH(int, expected);
        const RecordValue value = m_store->decode(record(RecordTypeIds::videoTypeEnum) + QByteArray(1, char(byte)));
        QCOMPARE(int(value.toRecord<VideoTypeEnum>()), expected);
        // The writer gives the same byte back for the three classes.
        if (byte <= 2)
            QCOMPARE(m_store->encode(value).at(1), char(byte));
    }

    // A row without "created_at" takes the moment it is read.
    void rowWithoutCreationTimeReadsNow()
    {
        FakeClock clock(QDateTime(QDate(2025, 3, 5), QTime(9, 30)));
        // The field is present here, with index 3 and a null value, and that counts as having no
        // creation time.
        const QByteArray bytes = record(RecordTypeIds::historyModel) + QByteArray("\x04", 1)       //
                                 + QByteArray("\x00", 1) + textValue(QStringLiteral("shab"))       //
                                 + QByteArray("\x01", 1) + textValue(QStringLiteral("{}"))         //
                                 + QByteArray("\x02", 1) + textValue(QStringLiteral("[]"))         //
                                 + QByteArray("\x03", 1) + null;
        // The clock moves one minute between building the bytes and decoding them, so a time taken
        // any earlier than the read would not match.
        clock.advance(60 * 1000);
        const HistoryModel row = m_store->decode(bytes).toRecord<HistoryModel>();
        QCOMPARE(row.tag, QStringLiteral("shab"));
        QCOMPARE(row.createdAt, clock.now());
    }

    void damagedRecordsFailTheRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Data functions run before init(): a store of their own.
        auto store = std::make_shared<RecordStore>();
        registerRecordAdapters(*store);
        const QByteArray full = store->encode(RecordValue::record(RecordTypeIds::video, fullVideo()));
        QTest::newRow("title cut after the field count") << full.left(2);
        // Marker, field count, field index, text marker and four length bytes make 8, so a single
        // byte of the promised text is left.
        QTest::newRow("title cut inside a text") << full.left(9);
        QTest::newRow("title cut inside the series") << full.left(full.size() - 3);
        // One field, index 0, null. Unlike the creation time, the tag has no fallback value.
        QTest::newRow("null tag of a history row")
            << record(RecordTypeIds::historyModel) + QByteArray("\x01\x00", 2) + null;
        // The text "1" is not converted to the number 1; the value's marker has to fit the field.
        QTest::newRow("text status of a notification row")
            << record(RecordTypeIds::notificationModel) + QByteArray("\x02\x00", 2) + textValue(QStringLiteral("t"))
                   + QByteArray("\x01", 1) + textValue(QStringLiteral("1"));
        QTest::newRow("integer in a title's text field")
            << record(RecordTypeIds::video) + QByteArray("\x01\x01", 2) + integerValue(5);
        // Index 0x15 is 21, and the list is marker 0x03 with a four-byte count of 1. The trailer
        // inside has zero fields, so only its type can make the read fail.
        QTest::newRow("artist list holding a trailer")
            << record(RecordTypeIds::video) + QByteArray("\x01\x15", 2) + QByteArray("\x03\x01\x00\x00\x00", 5)
                   + record(RecordTypeIds::trailerSources) + QByteArray("\x00", 1);
        QTest::newRow("unregistered type id") << record(7) + QByteArray("\x00", 1);
    }
    void damagedRecordsFailTheRead()
    {
        QFETCH(QByteArray, bytes);
        // The error must come from decode() itself, before anyone asks for a typed record.
        QVERIFY_THROWS_EXCEPTION(RecordStoreError, m_store->decode(bytes));
    }

    // The stored layout of a bookmark row, byte by byte.
    void goldenBookmarkBytes()
    {
        const BookmarkModel row(QStringLiteral("t1"), QStringLiteral("{}"),
                                QDateTime::fromMSecsSinceEpoch(Q_INT64_C(1741161600000)));
        const QByteArray bytes = m_store->encode(RecordValue::record(RecordTypeIds::bookmarkModel, row));
        // Reads as 2a (0x20 + type id 10), 03 fields, then index 00 with text "t1", index 01 with
        // text "{}", and index 02 with marker 04 and the milliseconds as eight little-endian
        // bytes. A round trip would still pass if writer and reader changed together; this
        // comparison would not.
        QCOMPARE(bytes.toHex(), QByteArray("2a0300010200000074310101020000007b7d02040094516595010000"));
    }

    // Every row type keeps its fields; bookmarks and favourites differ only
    // by type id.
    void rowTypesRoundTrip()
    {
        const QDateTime at = QDateTime(QDate(2025, 3, 5), QTime(8, 0));
        // The row is taken by value so that decltype(row) is the plain model type, which toRecord
        // then gets as its template argument.
        const auto roundTrip = [this](quint8 typeId, auto row) {
            return m_store->decode(m_store->encode(RecordValue::record(typeId, row))).template toRecord<decltype(row)>();
        };
        const DownloadedModel download = roundTrip(
            RecordTypeIds::downloadedModel,
            DownloadedModel(QStringLiteral("{}"), QStringLiteral("tg"), QStringLiteral("done"), QStringLiteral("/d"),
                            QStringLiteral("0"), QStringLiteral("task-9"), at));
        QCOMPARE(download.task_id, QStringLiteral("task-9"));
        QCOMPARE(download.createdAt, at);
        const NewsNotificationModel news = roundTrip(
            RecordTypeIds::newsNotificationModel,
            NewsNotificationModel(QStringLiteral("عنوان"), QStringLiteral("متن"), QStringLiteral("open"),
                                  QStringLiteral("/home"), QStringLiteral("n1"), 1, at));
        QCOMPARE(news.readed, 1);
        QCOMPARE(news.action_content, QStringLiteral("/home"));
        const FavoriteModel favorite =
            roundTrip(RecordTypeIds::favoriteModel, FavoriteModel(QStringLiteral("f"), QStringLiteral("{}"), at));
        QCOMPARE(favorite.tag, QStringLiteral("f"));
        // Bookmark bytes requested as a FavoriteModel must throw, even though the two rows have
        // the same fields: the type id decides, not the shape.
        QVERIFY_THROWS_EXCEPTION(RecordStoreError,
                                 m_store
                                     ->decode(m_store->encode(RecordValue::record(
                                         RecordTypeIds::bookmarkModel, BookmarkModel(QStringLiteral("f"), QString()))))
                                     .toRecord<FavoriteModel>());
    }
};

// Runs the tests without a GUI application. The .moc include after it is required because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestRecordAdapters)
#include "tst_record_adapters.moc"
