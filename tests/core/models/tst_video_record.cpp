/*
 * Checks that video records are read strictly from JSON, survive being written and read again, and
 * can be built from an episode plus its series. A read either yields a whole record or throws
 * JsonTypeError; missing and null fields become absent optionals. The round trips go both through
 * an in-memory map and through compact text. The episode test starts from records read the same
 * way, then checks which fields come from the episode, which from the series and which stay empty.
 */
#include "app/core/utils/record_json.h"
#include "app/core/models/video.h"
#include "app/core/models/eposiod.h"
#include "tests/support/record_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

class TestVideoRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fullTitle()
    {
        const Video v = Video::fromJson(fixtureObject("records/video_full.json"));
        QCOMPARE(v.id, QStringLiteral("1204"));
        QCOMPARE(v.title, QStringLiteral("فانوس‌های کوه نمک"));
        QCOMPARE(v.desc, QStringLiteral("  داستان یک معلم ادبیات  "));  // not trimmed
        QVERIFY(!v.quality_1440.has_value());                            // null
        QCOMPARE(v.quality_2160, QString(""));                           // present, empty
        QCOMPARE(v.tag_data, QStringList({"درام", "عاشقانه"}));
        QCOMPARE(v.artist_data->size(), 2);
        QCOMPARE(v.artist_data->at(0).artist_tag, QStringLiteral("termeh"));
        // The second cast member lacks these fields; they stay absent and do not prevent the entry
        // from being kept.
        QVERIFY(!v.artist_data->at(1).artist_pic.has_value());
        QVERIFY(!v.artist_data->at(1).artist_tag.has_value());
        QCOMPARE(v.trailer_sources->at(0).path, QStringLiteral("trailers/fanoos.mp4"));
        // The JSON word for this class is "subscribe"; the enum calls it premium.
        QCOMPARE(v.video_type->value, std::optional<VideoTypeEnum>(VideoTypeEnum::premium));
        QCOMPARE(v.duration, QStringLiteral("1:35:00"));
        // Reading does not fill the series link; videoFromEpisode() sets it.
        QVERIFY(!v.seriesVideo);
    }

    void writtenRecordReadsBackEqual()
    {
        const Video v = Video::fromJson(fixtureObject("records/video_full.json"));
        const QJsonObject json = v.toJson();
        QCOMPARE(json.value("video_type").toString(), QStringLiteral("subscribe"));  // the word, not a nested map
        // Keys the reader does not know are lost on writing, so a record is not a faithful copy of
        // its source map.
        QVERIFY(!json.contains("extra_key_the_reader_ignores"));
        QCOMPARE(Video::fromJson(reread(json)), v);
        // Through encoded text as the local rows store it.
        const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
        QCOMPARE(Video::fromJson(jsonObject(text)), v);
    }

    void emptyMapGivesAnEmptyRecord()
    {
        const Video v = Video::fromJson(QVariantMap());
        QCOMPARE(v, Video());
        const QJsonObject json = v.toJson();
        // Absent fields are written as null under their keys, 29 of them.
        QCOMPARE(json.size(), 29);
        for (const QString &key : json.keys())
            QVERIFY2(json.value(key).isNull(), qPrintable(key));
        // These three are the exception: when absent they are left out altogether.
        for (const char *key : {"artist_data", "trailer_sources", "video_type"})
            QVERIFY2(!json.contains(key), key);
        // tag_data is a list as well, yet it is written as null and not left out.
        QVERIFY(json.contains("tag_data"));
    }

    // An empty list and a missing one are different states: [] must come back as a present but
    // empty list.
    void emptyCastStaysAnEmptyList()
    {
        const Video v = Video::fromJson(jsonObject(R"({"artist_data": [], "trailer_sources": []})"));
        QVERIFY(v.artist_data.has_value());
        QVERIFY(v.artist_data->isEmpty());
        QCOMPARE(v.toJson().value("artist_data").toArray(), QJsonArray());
        QCOMPARE(v.toJson().value("trailer_sources").toArray(), QJsonArray());
    }

    // Each row has one wrong type, and that is enough to reject the record. Numbers are not turned
    // into text here, so the id 1204 fails while "1204" is accepted.
    void wrongTypesFailTheWholeRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("id as number") << QByteArray(R"({"id": 1204})");
        QTest::newRow("id as real") << QByteArray(R"({"id": 1.0})");
        // The valid tag does not rescue the record; no partly filled Video is returned.
        QTest::newRow("title as boolean") << QByteArray(R"({"tag": "t", "title": true})");
        QTest::newRow("user_liked as number") << QByteArray(R"({"user_liked": 1})");
        QTest::newRow("tag_data not a list") << QByteArray(R"({"tag_data": "drama"})");
        // Elements are checked too, so a single number among the texts fails the list.
        QTest::newRow("tag_data element a number") << QByteArray(R"({"tag_data": ["drama", 3]})");
        QTest::newRow("artist_data an object") << QByteArray(R"({"artist_data": {"id": "a"}})");
        QTest::newRow("artist element a text") << QByteArray(R"({"artist_data": ["a"]})");
        QTest::newRow("artist name a number") << QByteArray(R"({"artist_data": [{"artist_name": 5}]})");
        QTest::newRow("trailer path a list") << QByteArray(R"({"trailer_sources": [{"path": []}]})");
        QTest::newRow("year as number") << QByteArray(R"({"year": 1400})");
        QTest::newRow("duration as number") << QByteArray(R"({"duration": 90})");
        QTest::newRow("video_type a number") << QByteArray(R"({"video_type": 1})");
        // This is the map form that VideoType writes for itself. Inside a Video only the bare word
        // is accepted.
        QTest::newRow("video_type an object") << QByteArray(R"({"video_type": {"video_type": "free"}})");
    }
    void wrongTypesFailTheWholeRead()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Video::fromJson(jsonObject(json)));
    }

    void digitsAsTextAndNullsAreFine()
    {
        const Video v = Video::fromJson(jsonObject(
            R"({"id": "1204", "title": null, "tag_data": null, "artist_data": null, "video_type": null})"));
        QCOMPARE(v.id, QStringLiteral("1204"));
        QVERIFY(!v.title && !v.tag_data && !v.artist_data && !v.video_type);
    }

    // Words are matched exactly, without trimming or ignoring case. The enum names are not wire
    // words: "subscribe" gives premium and "monetary" gives paid, while the text "premium" is
    // unknown.
    void accessClassWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("value");  // -1: a VideoType without a value
        QTest::newRow("free") << "free" << int(VideoTypeEnum::free);
        QTest::newRow("subscribe") << "subscribe" << int(VideoTypeEnum::premium);
        QTest::newRow("monetary") << "monetary" << int(VideoTypeEnum::paid);
        QTest::newRow("capitalised") << "Subscribe" << -1;
        QTest::newRow("padded") << " free" << -1;
        QTest::newRow("unknown") << "premium" << -1;
    }
    void accessClassWords()
    {
        QFETCH(QString, word);
        QFETCH(int, value);
        QVariantMap json;
        json.insert("video_type", word);
        const Video v = Video::fromJson(json);
        // An unknown word does not throw. It yields a VideoType that is present but has no value,
        // unlike null, which yields none.
        QVERIFY(v.video_type.has_value());
        if (value < 0) {
            QVERIFY(!v.video_type->value.has_value());
            // Written as null, and read back as no VideoType at all.
            QVERIFY(v.toJson().value("video_type").isNull());
            QVERIFY(!Video::fromJson(reread(v.toJson())).video_type.has_value());
            QVERIFY(VideoType(*v.video_type).toJson().value("video_type").isNull());
        } else {
            QCOMPARE(int(*v.video_type->value), value);
            QCOMPARE(Video::fromJson(reread(v.toJson())).video_type, v.video_type);
            // On its own a VideoType writes a map with the original word under "video_type".
            QCOMPARE(v.video_type->toJson().value("video_type").toString(), word);
        }
    }

    void episodeRecords()
    {
        const QVariantMap fixture = fixtureObject("records/video_episode_series.json");
        const Video series = Video::fromJson(fixture.value("series").toMap());
        const EpisoidsData withThumb = EpisoidsData::fromJson(fixture.value("episode_with_thumbnail").toMap());
        const EpisoidsData without = EpisoidsData::fromJson(fixture.value("episode_without_thumbnail").toMap());

        // Identity, thumbnails and stream addresses come from the episode, while shared
        // descriptive fields come from the series.
        const Video ep = videoFromEpisode(withThumb, series);
        QCOMPARE(ep.id, QStringLiteral("903"));
        QCOMPARE(ep.tag, QStringLiteral("ep-903"));
        // Carries the tag "ep-903", not the id "903".
        QCOMPARE(ep.qualities_id, QStringLiteral("ep-903"));
        // The episode has a single thumbnail, which fills both sizes.
        QCOMPARE(ep.thumbnail_1x, QStringLiteral("https://cdn.example/ep3.jpg"));
        QCOMPARE(ep.thumbnail_2x, QStringLiteral("https://cdn.example/ep3.jpg"));
        QCOMPARE(ep.quality_4320, QStringLiteral("https://media.example/ep3/4320.m3u8"));
        QVERIFY(!ep.quality_1080.has_value());
        // From the series.
        QCOMPARE(ep.type, QStringLiteral("session"));
        QCOMPARE(ep.common_tag, QStringLiteral("sample"));
        QCOMPARE(ep.tag_data, series.tag_data);
        QCOMPARE(ep.artist_data, series.artist_data);
        QCOMPARE(ep.user_bookmarked, QStringLiteral("2"));
        // Left absent.
        QVERIFY(!ep.imdb && !ep.status && !ep.year && !ep.duration && !ep.trailer_sources && !ep.video_type);
        // Checked before the dereference below; the attached series must equal the one passed in.
        QVERIFY(ep.seriesVideo);
        QCOMPARE(*ep.seriesVideo, series);
        // The series never reaches the JSON.
        QVERIFY(!Video::fromJson(reread(ep.toJson())).seriesVideo);

        const Video ep4 = videoFromEpisode(without, series);
        // Without a thumbnail of its own, the episode takes the series images, each size from its
        // counterpart.
        QCOMPARE(ep4.thumbnail_1x, series.thumbnail_1x);
        QCOMPARE(ep4.thumbnail_2x, series.thumbnail_2x);
    }
};

QTEST_GUILESS_MAIN(TestVideoRecord)
#include "tst_video_record.moc"
