/*
 * Checks two ways of reading fields from a decoded JSON object. The strict readers return an empty
 * optional for null or a missing key and throw JsonTypeError for a value of the wrong type, naming
 * the record and key passed to them. The lenient readers turn values into text or a flag and don't
 * throw in the cases here. Both depend on the decoder keeping 5 and 5.0 apart as integer and real.
 */
#include "app/core/utils/record_json.h"
#include "tests/support/test_metatypes.h"

#include <QTest>

#include <functional>

using namespace RecordJson;

namespace {
// The decoded result is unwrapped without a check, so the argument has to be a valid JSON object.
QVariantMap tree(const QByteArray &json)
{
    return JsonValue::decodeObject(json).value();
}
} // namespace

class TestRecordJson : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void strictReadsThrowOnTheWrongType()
    {
        const QVariantMap map = tree(R"({"t": "x", "n": 5, "r": 5.0, "f": 12.9, "b": true, "z": null})");
        QCOMPARE(optText(map, "t", "R"), std::optional<QString>(QStringLiteral("x")));
        // Null and a missing key give the same empty result, so a caller can't tell them apart
        // through this reader.
        QVERIFY(!optText(map, "z", "R").has_value());
        QVERIFY(!optText(map, "missing", "R").has_value());
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, optText(map, "n", "R"));
        QCOMPARE(optInteger(map, "n", "R"), std::optional<qint64>(5));
        // 5.0 is a whole number but was written as a real, so the integer reader refuses it;
        // optTruncated below accepts it and gives 5.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, optInteger(map, "r", "R"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, optInteger(map, "t", "R"));
        // The other direction is allowed: an integer widens to a real without an error.
        QCOMPARE(optReal(map, "n", "R"), std::optional<double>(5.0));
        QCOMPARE(optReal(map, "f", "R"), std::optional<double>(12.9));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, optReal(map, "t", "R"));
        // The fraction is cut off, not rounded: 12.9 gives 12.
        QCOMPARE(optTruncated(map, "f", "R"), std::optional<qint64>(12));
        QCOMPARE(optTruncated(map, "r", "R"), std::optional<qint64>(5));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, optTruncated(map, "b", "R"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, optBool(map, "n", "R"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, optList(map, "t", "R"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, optMap(map, "b", "R"));
        try {
            // The third argument is only a label for the message, which must name both the record
            // and the quoted key.
            optText(map, "n", "Video");
            QFAIL("no exception");
        } catch (const JsonTypeError &e) {
            QVERIFY(e.message().contains("Video"));
            QVERIFY(e.message().contains("\"n\""));
        }
    }

    // Each row stores a read to be run later. The lambdas capture the map by value because this
    // function's local map is gone by the time the rows run.
    void everyTypeErrorHasOneMessageForm_data()
    {
        QTest::addColumn<std::function<void()>>("read");
        QTest::addColumn<QString>("message");
        const QVariantMap map = tree(R"({"n": 5, "r": 12.0, "t": "x", "items": [{}, 3]})");
        QTest::newRow("text") << std::function<void()>([map] { optText(map, "n", "Video"); })
                              << "Video: \"n\" must be text or null, found integer";
        QTest::newRow("integer written as a real")
            << std::function<void()>([map] { optInteger(map, "r", "UserLoginModel"); })
            << "UserLoginModel: \"r\" must be an integer or null, found real number";
        QTest::newRow("number") << std::function<void()>([map] { optTruncated(map, "t", "WatchPartyModel"); })
                                << "WatchPartyModel: \"t\" must be a number or null, found text";
        QTest::newRow("list element") << std::function<void()>([map] {
            // The list itself reads well and its first element, {}, passes; the 3 after it throws.
            // The caller passes "items", and the brackets in "items[]" are added by
            // requireMapElement.
            const QVariantList items = optList(map, "items", "PlanModel").value();
            for (const QVariant &item : items)
                requireMapElement(item, "items", "PlanModel");
        }) << "PlanModel: \"items[]\" must be an object, found integer";
    }
    void everyTypeErrorHasOneMessageForm()
    {
        QFETCH(std::function<void()>, read);
        QFETCH(QString, message);
        try {
            read();
            QFAIL("no exception");
        } catch (const JsonTypeError &e) {
            // The whole message is compared, so any change of wording in the strict readers shows
            // up here.
            QCOMPARE(e.message(), message);
        }
    }

    void lenientReadsTakeTheTextForm()
    {
        const QVariantMap map = tree(R"({"whole": 12, "real": 12.0, "flag": true, "text": "true", "z": null})");
        QCOMPARE(textFormAt(map, "whole"), std::optional<QString>(QStringLiteral("12")));
        // The real keeps its decimal part, so 12.0 becomes "12.0" and not "12".
        QCOMPARE(textFormAt(map, "real"), std::optional<QString>(QStringLiteral("12.0")));
        // The fallback stands in for null as well as for a missing key.
        QCOMPARE(textFormAt(map, "z", QStringLiteral("fallback")), QStringLiteral("fallback"));
        QCOMPARE(textFormAt(map, "missing", QStringLiteral("fallback")), QStringLiteral("fallback"));
        QVERIFY(flag(map, "flag"));
        // Only a JSON true sets the flag; the text "true" does not.
        QVERIFY(!flag(map, "text"));
        QVERIFY(isPresent(map, "whole"));
        // A key that holds null counts as not present.
        QVERIFY(!isPresent(map, "z"));
    }
};

QTEST_GUILESS_MAIN(TestRecordJson)
#include "tst_record_json.moc"
