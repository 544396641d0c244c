/*
 * Checks how JSON text becomes variants and how values turn back into text, with the difference
 * between whole and real numbers kept on the way. The table-driven tests take their rows from the
 * function of the same name ending in _data, which Qt Test runs first, and each row is a run of
 * its own. The tests share no state, so they can run alone or in another order.
 */
#include "platform/json_value.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace JsonValue;

class TestJsonValue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numberKinds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // The kind goes in as an int because QFETCH must ask for exactly the type the column was
        // declared with.
        const auto row = [](const char *name, const char *json, Kind kind, const char *text) {
            QTest::newRow(name) << QByteArray(json) << int(kind) << QString::fromUtf8(text);
        };
        row("whole", "1", Kind::Integer, "1");
        // The spelling decides the kind, not the value: a dot or an exponent makes a Real, so 1e2
        // reads back as 100.0 and not as 100.
        row("whole written as real", "1.0", Kind::Real, "1.0");
        row("exponent", "1e2", Kind::Real, "100.0");
        row("negative zero", "-0", Kind::Integer, "0");
        row("fraction", "2.5", Kind::Real, "2.5");
        // One more than the largest signed 64-bit number, so it becomes a Real instead of
        // wrapping. It is 2 to the power 63, which a double holds exactly, hence the full digits
        // in the text.
        row("beyond 64 bits", "9223372036854775808", Kind::Real, "9223372036854775808.0");
        row("largest whole", "9223372036854775807", Kind::Integer, "9223372036854775807");
        row("tiny", "1.5e-7", Kind::Real, "1.5e-7");
        row("text of digits", "\"1\"", Kind::Text, "1");
        row("true", "true", Kind::Boolean, "true");
        // Inside a list a text keeps its quotes and the spaces between items go; a text on its
        // own, as in "text of digits", loses its quotes.
        row("list", "[1, \"a\", null]", Kind::List, "[1,\"a\",null]");
        row("object", "{\"k\": false}", Kind::Map, "{\"k\":false}");
    }
    void numberKinds()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QString error;
        const auto value = decode(json, &error);
        // A failed check returns from the test, so the dereferences below never meet an empty
        // optional.
        QVERIFY2(value.has_value(), qPrintable(error));
        QCOMPARE(int(kindOf(*value)), kind);
        QCOMPARE(textForm(*value).value_or(QStringLiteral("<none>")), text);
    }

    void nullHasNoTextForm()
    {
        // A decoded null is a present value; an empty optional would mean that decoding failed.
        const auto value = decode("null");
        QVERIFY(value.has_value());
        QVERIFY(isNull(*value));
        QVERIFY(!textForm(*value).has_value());
    }

    void textsAndEscapes()
    {
        // Written without a raw literal: the escapes are the JSON's own.
        const QByteArray text = "{\"fa\": \"سلام دنیا\", \"esc\": \"a\\\"b\\\\c\\/d\\n\\t\", "
                                "\"pair\": \"\\ud83d\\ude00\", \"bmp\": \"\\u06F1\"}";
        const auto value = decode(text);
        QVERIFY(value.has_value());
        const QVariantMap map = value->toMap();
        QCOMPARE(map.value("fa").toString(), QStringLiteral("سلام دنیا"));
        QCOMPARE(map.value("esc").toString(), QStringLiteral("a\"b\\c/d\n\t"));
        // The two escapes D83D and DE00 are a surrogate pair and must join into the one character
        // U+1F600.
        QCOMPARE(map.value("pair").toString(), QStringLiteral("😀"));
        QCOMPARE(map.value("bmp").toString(), QStringLiteral("۱"));
    }

    void sameTreeAsQtApartFromNumberKinds()
    {
        const QByteArray text = R"({"a": [1, 2.5, {"b": null, "c": "x"}], "d": true, "e": {}, "f": []})";
        const auto ours = decode(text);
        QVERIFY(ours.has_value());
        QCOMPARE(QJsonValue::fromVariant(*ours).toObject(), QJsonDocument::fromJson(text).object());
        // QVariant compares numbers of different types by value, so this does not check the kinds;
        // numberKinds does.
        QCOMPARE(*ours, QVariant(QJsonDocument::fromJson(text).object().toVariantMap()));
    }

    void duplicateKeyKeepsTheLast()
    {
        QCOMPARE(decode(R"({"k": 1, "k": "two"})")->toMap().value("k").toString(), QStringLiteral("two"));
    }

    void malformedInput_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("trailing comma") << QByteArray(R"({"a": 1,})");
        QTest::newRow("unterminated text") << QByteArray("{\"a\": \"b");
        QTest::newRow("bad escape") << QByteArray("[\"\\x\"]");
        // The compiler turns this escape into a real newline byte, which JSON forbids inside a
        // text.
        QTest::newRow("raw newline in text") << QByteArray("[\"a\nb\"]");
        QTest::newRow("leading zero") << QByteArray("[01]");
        QTest::newRow("bare dot") << QByteArray("[1.]");
        QTest::newRow("two values") << QByteArray("{} {}");
        QTest::newRow("single quotes") << QByteArray("{'a': 1}");
        // C3 opens a two-byte sequence, but 28 is not a continuation byte.
        QTest::newRow("invalid UTF-8") << QByteArray("[\"\xC3\x28\"]");
        // The brackets balance, so only the depth can be the reason for refusal;
        // deepButAllowedNesting pins 500 levels as accepted.
        QTest::newRow("too deep") << QByteArray(600, '[') + QByteArray(600, ']');
    }
    void malformedInput()
    {
        QFETCH(QByteArray, json);
        QString error;
        QVERIFY(!decode(json, &error).has_value());
        QVERIFY(!error.isEmpty());
    }

    void deepButAllowedNesting()
    {
        QVERIFY(decode(QByteArray(500, '[') + QByteArray(500, ']')).has_value());
    }

    void decodeObjectRefusesOtherTopLevels()
    {
        QString error;
        QVERIFY(!decodeObject("[1]", &error).has_value());
        QVERIFY(decodeObject("{}").has_value());
    }

    void decimalTextAlwaysShowsAFraction_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("7") << 7.0 << "7.0";
        QTest::newRow("7.5") << 7.5 << "7.5";
        QTest::newRow("6.8") << 6.8 << "6.8";
        QTest::newRow("-3") << -3.0 << "-3.0";
        // The exponent already marks the text as a real, so no ".0" is added as it is for 7.
        QTest::newRow("1e21") << 1e21 << "1e+21";
    }
    void decimalTextAlwaysShowsAFraction()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(decimalText(value), text);
    }
};

QTEST_GUILESS_MAIN(TestJsonValue)
#include "tst_json_value.moc"
