/*
 * Checks how a loosely typed stored value becomes a local date-time or nothing. Numbers are taken
 * as epoch seconds or milliseconds by their size, text as ISO dates, and maps are searched for a
 * date under known keys. The expected texts are in Tehran time, so the zone must be set before any
 * row runs.
 */
#include "app/core/utils/flexible_date.h"

#include "tests/support/record_test_support.h"

#include <QTest>

#include <stdexcept>

// The JSON forms are exercised through the user record's expiry; these rows
// cover the values the local store hands over.
class TestFlexibleDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { RecordTest::useTehranTime(); }

    // A null QString in the iso column means that no date is expected; storedValues turns it into
    // an empty optional.
    void storedValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("iso"); // null: absent

        QTest::newRow("absent") << QVariant() << QString();
        QTest::newRow("date-time as it is") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)))
                                            << "2024-01-02T03:04:05.000";
        // 1700000000 seconds is 22:13:20 UTC on 14 November, which at +03:30 is 01:43:20 on the
        // 15th.
        QTest::newRow("int seconds") << QVariant(1700000000) << "2023-11-15T01:43:20.000";
        QTest::newRow("long milliseconds") << QVariant(qint64(1700000000123)) << "2023-11-15T01:43:20.123";
        // The lower limit is exclusive: exactly 1e9 is refused.
        QTest::newRow("boundary 1e9 is no date") << QVariant(1000000000) << QString();
        QTest::newRow("boundary 1e11 is seconds") << QVariant(qint64(100000000000)) << "5138-11-16T13:16:40.000";
        // One more than 1e11 switches the unit to milliseconds, so the date falls from the year
        // 5138 back to 1973.
        QTest::newRow("above 1e11 is milliseconds") << QVariant(qint64(100000000001)) << "1973-03-03T13:16:40.001";
        QTest::newRow("negative") << QVariant(-1700000000) << QString();
        // The fraction of a second is dropped, not rounded, so .9 leaves the time at 20.000.
        QTest::newRow("double seconds") << QVariant(1700000000.9) << "2023-11-15T01:43:20.000";
        QTest::newRow("numeric text is no epoch") << QVariant(QStringLiteral("1700000000")) << QString();
        QTest::newRow("padded ISO text") << QVariant(QStringLiteral("  2024-01-15T00:00:00Z ")) << "2024-01-15T03:30:00.000";
        // Text without a zone is read as local time, so the hour stays 10; the row above ends in Z
        // and moves by 3:30.
        QTest::newRow("blank separator stays local") << QVariant(QStringLiteral("2024-01-01 10:00:00"))
                                                     << "2024-01-01T10:00:00.000";
        QTest::newRow("null text") << QVariant(QStringLiteral("null")) << QString();
        QTest::newRow("empty braces") << QVariant(QStringLiteral("{}")) << QString();
        QTest::newRow("offset converted") << QVariant(QStringLiteral("2024-01-15T03:30:00+03:30")) << "2024-01-15T03:30:00.000";
        // A value that can't be parsed under one key doesn't end the search; the other key
        // supplies the date.
        QTest::newRow("map, first parsable key")
            << QVariant(QVariantMap{{"expiresAt", QStringLiteral("bad")}, {"current_period_end", 1700000000}})
            << "2023-11-15T01:43:20.000";
        QTest::newRow("map without keys") << QVariant(QVariantMap{{"plan", 1}}) << QString();
        QTest::newRow("flag") << QVariant(true) << QString();
    }

    void storedValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, iso);
        // isNull, not isEmpty, decides here, because only a null string marks an absent date.
        QCOMPARE(flexibleDateToIso(value), iso.isNull() ? std::nullopt : std::optional<QString>(iso));
    }

    // The date-time itself, not only its text, is in local time.
    void zonedTextComesBackAsLocalTime()
    {
        const auto date = parseFlexibleDate(QVariant(QStringLiteral("2024-01-01T10:00:00Z")));
        QVERIFY(date);
        QCOMPARE(date->timeSpec(), Qt::LocalTime);
        QCOMPARE(date->time(), QTime(13, 30));
    }

    void epochBeyondTheDateRangeFails()
    {
        // The limit is 8.64e15 ms, which is 100,000,000 days after the epoch. That value is still
        // accepted; one more throws instead of giving an absent date.
        QVERIFY_THROWS_EXCEPTION(std::range_error, parseFlexibleDate(QVariant(qint64(8640000000000001))));
        QVERIFY(parseFlexibleDate(QVariant(qint64(8640000000000000))));
    }
};

QTEST_GUILESS_MAIN(TestFlexibleDate)
#include "tst_flexible_date.moc"
