/*
 * Checks how rows of the local watch history become continue-watching cards: which rows give a
 * card, which of two rows for one title wins, in what order the cards come and how their fields
 * are filled. The helpers build rows with the record and the entries as JSON text, and tagsOf()
 * shrinks the resulting cards to "tag/id" strings so that a whole list can be compared at once.
 * The other tests call the progress, row and reader functions directly, and no state is shared
 * between tests.
 */
#include "app/features/feature_home/domain/home_continue_watching_mapper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// One history row as the local table gives it back: the record and the
// entries as JSON text.
QVariantMap row(const QString &tag, const QJsonObject &entry, const QVariant &createdAt = QVariant(),
                QJsonObject record = {})
{
    // A record given by the caller keeps its own tag and title; only absent keys are filled. The
    // record in cardFields() has a name but no title, so it ends up with "title film".
    if (!record.contains("tag"))
        record["tag"] = tag;
    if (!record.contains("title"))
        record["title"] = "title " + tag;
    // toJson() writes UTF-8, so fromUtf8() is what brings the Persian name in cardFields() through
    // intact.
    return QVariantMap{
        {"tag", tag},
        {"video_detail", QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))},
        {"data", QString::fromUtf8(QJsonDocument(QJsonArray{entry}).toJson(QJsonDocument::Compact))},
        {"created_at", createdAt},
    };
}

QJsonObject entry(const QString &vidId, qint64 time = 0, qint64 duration = 0)
{
    return QJsonObject{{"vid_id", vidId}, {"vid_time", time}, {"vid_duration", duration}};
}

// A missing tag or id shows as "-", which keeps it apart from an empty one.
QStringList tagsOf(const QList<HomeItemData> &items)
{
    QStringList out;
    for (const HomeItemData &item : items)
        out << item.tag.value_or("-") + "/" + item.id.value_or("-");
    return out;
}
} // namespace

// The local watch history as continue-watching cards.
class TestHomeContinueWatchingMapper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Of the two episodes, one record spells the series key common_tag and the other commonTag;
    // both lead to one card, whose id 12 comes from ep-2 because its date is later. In the last
    // case the broken record with an empty entry list gives no card, while the blank tag and
    // vid_id of the other entry fall back to the record's tag, giving "ok/ok".
    void order_data()
    {
        QTest::addColumn<QVariantList>("rows");
        QTest::addColumn<QStringList>("cards");
        // The later "created_at" wins a title seen twice.
        QTest::newRow("same film twice")
            << QVariantList{row("a", entry("1"), "2025-01-02T10:00:00"), row("a", entry("2"), "2025-01-03T10:00:00")}
            << QStringList{"a/2"};
        // Without readable times the row stored last comes first.
        QTest::newRow("no times") << QVariantList{row("a", entry("1")), row("b", entry("2"), "not a date")}
                                  << QStringList{"b/2", "a/1"};
        // Timed rows first, newest first; then the untimed ones, later
        // position first. The same answer whatever the input order.
        QTest::newRow("mixed")
            << QVariantList{row("u1", entry("1")), row("t1", entry("2"), "2025-01-01T00:00:00"), row("u2", entry("3")),
                            row("t2", entry("4"), "2025-02-01T00:00:00")}
            << QStringList{"t2/4", "t1/2", "u2/3", "u1/1"};
        // The timed cards keep their order, but the untimed ones follow their positions in the
        // input: u1 now stands at index 3 and u2 at index 1, so u1 comes first, the opposite of
        // the case above.
        QTest::newRow("mixed, reversed")
            << QVariantList{row("t2", entry("4"), "2025-02-01T00:00:00"), row("u2", entry("3")),
                            row("t1", entry("2"), "2025-01-01T00:00:00"), row("u1", entry("1"))}
            << QStringList{"t2/4", "t1/2", "u1/1", "u2/3"};
        // An episode opens its series and merges with that series' card.
        QTest::newRow("episode by its series")
            << QVariantList{row("ep-1", entry("11"), "2025-01-01T00:00:00",
                                QJsonObject{{"type", "session"}, {"common_tag", "the-series"}}),
                            row("ep-2", entry("12"), "2025-01-02T00:00:00",
                                QJsonObject{{"type", "session"}, {"commonTag", "the-series"}})}
            << QStringList{"the-series/12"};
        // A row without a title or a tag, or with unreadable fields, gives nothing.
        QTest::newRow("unusable rows")
            << QVariantList{QVariantMap{{"tag", "x"}, {"video_detail", "{broken"}, {"data", "[]"}},
                            row("ok", QJsonObject{{"tag", "  "}, {"vid_id", "  "}})}
            << QStringList{"ok/ok"};
    }
    void order()
    {
        QFETCH(QVariantList, rows);
        QFETCH(QStringList, cards);
        QCOMPARE(tagsOf(HomeContinueWatchingMapper::fromHistory(rows)), cards);
    }

    void twelveAtMost()
    {
        QVariantList rows;
        for (int i = 0; i < 15; ++i)
            rows << row(QString("t%1").arg(i), entry(QString::number(i)));
        const auto items = HomeContinueWatchingMapper::fromHistory(rows);
        QCOMPARE(items.size(), 12);
        // All 15 rows are untimed, so the last one leads. Finding t14 in front shows that the
        // limit is applied after sorting: cutting the input to its first 12 rows would have left
        // t11 there.
        QCOMPARE(items.first().tag, std::optional<QString>("t14"));
    }

    void progress_data()
    {
        // Time and duration are QVariant columns because the values may be numbers, text or
        // absent.
        QTest::addColumn<QVariant>("time");
        QTest::addColumn<QVariant>("duration");
        QTest::addColumn<QString>("label");
        QTest::newRow("quarter") << QVariant(1500) << QVariant(6000) << "25%";
        // 7000 / 6000 is about 117%, which is held at 100%.
        QTest::newRow("past the end") << QVariant(7000) << QVariant(6000) << "100%";
        // 1 / 8 is 12.5%, which becomes 13%.
        QTest::newRow("half rounds up") << QVariant(1) << QVariant(8) << "13%";
        QTest::newRow("as text") << QVariant("1500") << QVariant(" 6000 ") << "25%";
        // A zero duration gives no share to compute, so there is no label at all rather than 0%.
        QTest::newRow("no duration") << QVariant(1500) << QVariant(0) << "";
        QTest::newRow("missing") << QVariant(1500) << QVariant() << "";
        QTest::newRow("unreadable") << QVariant("soon") << QVariant(6000) << "";
    }
    void progress()
    {
        QFETCH(QVariant, time);
        QFETCH(QVariant, duration);
        QFETCH(QString, label);
        // An absent label is compared as an empty string.
        QCOMPARE(HomeContinueWatchingMapper::progressLabel(time, duration).value_or(QString()), label);
    }

    // The fields of a card and their fallbacks.
    void cardFields()
    {
        const QJsonObject record{{"tag", "film"},      {"name", "نام"},           {"desc", "about"},
                                 {"thumbnail_2x", "big.jpg"}, {"type", "movie"}};
        // The numeric id 0 counts as present and gives "0". The blank image is passed over, and
        // the card's thumbnail_1x takes the record's thumbnail_2x instead.
        const QJsonObject first{{"vid_id", 0}, {"image", " "}, {"vid_time", 30}, {"vid_duration", 60}};
        const auto item = HomeContinueWatchingMapper::itemFromRow(row("film", first, QVariant(), record));
        QVERIFY(item);
        QCOMPARE(item->id, std::optional<QString>("0"));
        QCOMPARE(item->title, std::optional<QString>("title film"));
        QCOMPARE(item->desc, std::optional<QString>("about"));
        QCOMPARE(item->thumbnail_1x, std::optional<QString>("big.jpg"));
        QCOMPARE(item->type, std::optional<QString>("movie"));
        QCOMPARE(item->subtitle, std::optional<QString>("50%"));
        // Neither key is in the record, so the fields stay unset instead of holding empty text.
        QVERIFY(!item->common_tag);
        QVERIFY(!item->imdb);
    }

    // The readers take decoded values as well as JSON text, and never throw.
    void readers()
    {
        using namespace HomeContinueWatchingMapper;
        // The blank vid_id is skipped in favour of the tag of the same entry.
        QCOMPARE(readFirstEntryId(QString(R"([{"vid_id":" ","tag":"abc"}])")), std::optional<QString>("abc"));
        QCOMPARE(readFirstEntryId(QVariantList{QVariantMap{{"vid_id", 7}}}), std::optional<QString>("7"));
        // This is valid JSON, but its entries are numbers rather than objects, so there is nothing
        // to read an id from.
        QVERIFY(!readFirstEntryId(QString("[1, 2]")));
        QVERIFY(!readFirstEntry(QString("not json")));
        QCOMPARE(readDetailMap(QString("{malformed")), QVariantMap());
        QCOMPARE(readDetailMap(QVariantMap{{"a", 1}}).value("a").toInt(), 1);
        // A valid array is still no record: it gives the same empty map as malformed text.
        QCOMPARE(readDetailMap(QString("[]")), QVariantMap());
    }
};

QTEST_GUILESS_MAIN(TestHomeContinueWatchingMapper)
#include "tst_home_continue_watching_mapper.moc"
