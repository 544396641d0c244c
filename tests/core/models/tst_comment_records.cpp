/*
 * Checks how comment, reply, like, report and location records are read from JSON and written
 * back. fromJson takes a decoded map and toJson returns an object; for several records the written
 * object is read again and must give an equal record. A value of the wrong type is mostly refused
 * with JsonTypeError. Missing values become empty optionals, and the tests also fix which of them
 * are still written and which lose their key.
 */
#include "app/core/utils/record_json.h"
#include "app/core/models/comment_data_model.h"
#include "app/features/feature_detail_page/data/models/location_model.h"
#include "tests/support/record_fixtures.h"

#include <QJsonArray>
#include <QTest>

class TestCommentRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fullComment()
    {
        const CommentDataModel c = CommentDataModel::fromJson(fixtureObject("records/comment_full.json"));
        QCOMPARE(c.id, QStringLiteral("c-51"));
        QCOMPARE(c.comment, QStringLiteral("فیلم خوبی بود، پایانش غافلگیرم کرد!"));
        QCOMPARE(c.total_likes, QStringLiteral("12"));
        QCOMPARE(c.spoil_status, std::optional<SpoileStatus>(SpoileStatus::spoiled));
        // The reply elements are not read: they load later.
        QVERIFY(c.replies.has_value());
        QVERIFY(c.replies->isEmpty());

        const QJsonObject json = c.toJson();
        QCOMPARE(json.value("spoil_status").toString(), QStringLiteral("spoiled"));
        QCOMPARE(json.value("replies").toArray(), QJsonArray());
        QCOMPARE(CommentDataModel::fromJson(reread(json)), c);
    }

    // Only the exact lower-case text "spoiled" marks a spoiler. Unlike the fields in wrongTypes, a
    // boolean or a number here does not throw but counts as notSpoiled. So does a missing key,
    // which means the optional holds a value in every row.
    void spoilerMark_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("spoiled");
        QTest::newRow("spoiled") << QByteArray(R"({"spoil_status": "spoiled"})") << true;
        QTest::newRow("capitalised") << QByteArray(R"({"spoil_status": "Spoiled"})") << false;
        QTest::newRow("other text") << QByteArray(R"({"spoil_status": "yes"})") << false;
        QTest::newRow("boolean true") << QByteArray(R"({"spoil_status": true})") << false;
        QTest::newRow("number") << QByteArray(R"({"spoil_status": 1})") << false;
        QTest::newRow("absent") << QByteArray("{}") << false;
    }
    void spoilerMark()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, spoiled);
        const auto c = CommentDataModel::fromJson(jsonObject(json));
        QCOMPARE(c.spoil_status, std::optional<SpoileStatus>(spoiled ? SpoileStatus::spoiled : SpoileStatus::notSpoiled));
    }

    // Without replies in the input the optional stays empty and the key is not written. In
    // fullComment the list is there, so an empty array is written instead; the two cases must not
    // be merged.
    void absentRepliesStayAbsent()
    {
        const auto c = CommentDataModel::fromJson(jsonObject(R"({"id": "1"})"));
        QVERIFY(!c.replies.has_value());
        QVERIFY(!c.toJson().contains("replies"));
        // value() gives undefined for a missing key, and isNull() is false for undefined, so this
        // also proves that vid_tag is written, with null as its value.
        QVERIFY(c.toJson().value("vid_tag").isNull());
    }

    void wrongTypes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("record");
        QTest::newRow("comment likes as number") << QByteArray(R"({"total_likes": 5})") << "comment";
        QTest::newRow("comment text as list") << QByteArray(R"({"comment": ["a"]})") << "comment";
        QTest::newRow("reply id as number") << QByteArray(R"({"id": 3})") << "reply";
        QTest::newRow("replies data element a text") << QByteArray(R"({"data": ["x"]})") << "replies";
        QTest::newRow("replies data an object") << QByteArray(R"({"data": {}})") << "replies";
        QTest::newRow("like data a list") << QByteArray(R"({"data": []})") << "like";
        // The status fields take JSON integers only: the text "1" is refused here and the real 1.0
        // in the next row.
        QTest::newRow("like status as text")
            << QByteArray(R"({"data": {"user_like_status": "1"}})") << "like";
        QTest::newRow("like status as real")
            << QByteArray(R"({"data": {"user_desklik_status": 1.0}})") << "like";
        QTest::newRow("like count as number") << QByteArray(R"({"data": {"likes": 13}})") << "like";
        QTest::newRow("report message as number") << QByteArray(R"({"message": 200})") << "report";
        QTest::newRow("location country as number") << QByteArray(R"({"country": 98})") << "location";
    }
    void wrongTypes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, record);
        // The text is decoded before the checks, outside the macro that expects an exception, so a
        // JsonTypeError from the decoding cannot pass for one thrown by the record.
        const QVariantMap map = jsonObject(json);
        // A name without a branch of its own is read as a location, so a row for another kind of
        // record needs a new branch here.
        if (record == "comment")
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CommentDataModel::fromJson(map));
        else if (record == "reply")
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CommentRepliesDataModel::fromJson(map));
        else if (record == "replies")
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CommentReplies::fromJson(map));
        else if (record == "like")
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CommentLikesData::fromJson(map));
        else if (record == "report")
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CommentSpoilReport::fromJson(map));
        else
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, LocationModel::fromJson(map));
    }

    void repliesEnvelope()
    {
        const auto r = CommentReplies::fromJson(fixtureObject("records/comment_replies.json"));
        QCOMPARE(r.data->size(), 2);
        QCOMPARE(r.data->at(0).full_name, QStringLiteral("سارا"));
        QVERIFY(!r.data->at(1).full_name.has_value());
        QCOMPARE(CommentReplies::fromJson(reread(r.toJson())), r);

        QVERIFY(CommentReplies::fromJson(jsonObject(R"({"data": []})")).data->isEmpty());
        // A null data reads like a missing one and loses its key on writing, while the empty list
        // above stays a list.
        const auto nullData = CommentReplies::fromJson(jsonObject(R"({"status": "success", "data": null})"));
        QVERIFY(!nullData.data.has_value());
        QVERIFY(!nullData.toJson().contains("data"));
    }

    void likeAnswer()
    {
        const auto like = CommentLikesData::fromJson(fixtureObject("records/comment_like.json"));
        QCOMPARE(like.data->likes, QStringLiteral("13"));
        QCOMPARE(like.data->user_like_status, std::optional<qint64>(1));
        // A status of 0 is an answer in its own right and must not turn into an empty optional.
        QCOMPARE(like.data->user_desklik_status, std::optional<qint64>(0));
        QCOMPARE(like.toJson().value("data").toObject().value("user_like_status").toInt(), 1);
        QCOMPARE(CommentLikesData::fromJson(reread(like.toJson())), like);

        const auto noData = CommentLikesData::fromJson(jsonObject(R"({"status": "success"})"));
        QVERIFY(!noData.data.has_value());
        QVERIFY(!noData.toJson().contains("data"));
    }

    void location()
    {
        const auto full = LocationModel::fromJson(fixtureObject("records/location_ip.json"));
        QCOMPARE(full.country, QStringLiteral("IR"));
        QCOMPARE(full.timezone, QStringLiteral("Asia/Tehran"));
        QCOMPARE(LocationModel::fromJson(reread(full.toJson())), full);

        const auto onlyCountry = LocationModel::fromJson(jsonObject(R"({"country": "AE"})"));
        QCOMPARE(onlyCountry.country, QStringLiteral("AE"));
        QVERIFY(!onlyCountry.ip && !onlyCountry.city && !onlyCountry.readme);
        // Ten keys are written although only the country was read. A location keeps its full set
        // of keys, unlike the replies and data keys above, which are dropped when empty of a
        // value.
        QCOMPARE(onlyCountry.toJson().size(), 10);
    }
};

QTEST_GUILESS_MAIN(TestCommentRecords)
#include "tst_comment_records.moc"
