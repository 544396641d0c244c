#include "core/utils/flexible_date.h"

#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <ctime>
#include <limits>

namespace {
qint64 utcMs(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

qint64 localMs(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime).toMSecsSinceEpoch();
}
}

class TestFlexibleDate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A zone away from UTC, so that a zoned text read as local shows.
        qputenv("TZ", "Asia/Tehran");
        tzset();
    }

    void parses_data()
    {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("ms");

        QTest::newRow("seconds") << QVariant(1700000000) << true << qint64(1700000000000);
        QTest::newRow("milliseconds") << QVariant(qint64(1700000000000)) << true << qint64(1700000000000);
        QTest::newRow("at 1e9 absent") << QVariant(1000000000) << false << qint64(0);
        QTest::newRow("below 1e9 absent") << QVariant(999999999) << false << qint64(0);
        QTest::newRow("just above 1e9 seconds") << QVariant(1000000001) << true << qint64(1000000001000);
        QTest::newRow("at 1e11 still seconds") << QVariant(qint64(100000000000)) << true << qint64(100000000000000);
        QTest::newRow("above 1e11 milliseconds") << QVariant(qint64(100000000001)) << true << qint64(100000000001);
        QTest::newRow("negative absent") << QVariant(-5) << false << qint64(0);
        QTest::newRow("fraction truncated") << QVariant(1700000000.9) << true << qint64(1700000000000);
        QTest::newRow("blank separator") << QVariant(QStringLiteral("2024-01-01 10:00:00")) << true
                                         << localMs(2024, 1, 1, 10, 0);
        QTest::newRow("no zone stays local") << QVariant(QStringLiteral(" 2024-01-01T10:00:00 ")) << true
                                             << localMs(2024, 1, 1, 10, 0);
        QTest::newRow("Z read as local") << QVariant(QStringLiteral("2024-01-01T10:00:00Z")) << true
                                         << utcMs("2024-01-01T10:00:00Z");
        QTest::newRow("offset") << QVariant(QStringLiteral("2024-01-01T10:00:00.250+03:30")) << true
                                << utcMs("2024-01-01T06:30:00.250Z");
        QTest::newRow("date only") << QVariant(QStringLiteral("2024-01-01")) << true << localMs(2024, 1, 1, 0, 0);
        QTest::newRow("null text") << QVariant(QStringLiteral("null")) << false << qint64(0);
        QTest::newRow("braces") << QVariant(QStringLiteral("{}")) << false << qint64(0);
        QTest::newRow("blank") << QVariant(QStringLiteral("   ")) << false << qint64(0);
        QTest::newRow("garbage") << QVariant(QStringLiteral("soon")) << false << qint64(0);
        QTest::newRow("digits as text") << QVariant(QStringLiteral("1700000000")) << false << qint64(0);
        QTest::newRow("boolean") << QVariant(true) << false << qint64(0);
        QTest::newRow("absent") << QVariant() << false << qint64(0);
        QTest::newRow("json null") << QVariant::fromValue(nullptr) << false << qint64(0);
        QTest::newRow("map snake end") << QVariant(QVariantMap{{QStringLiteral("current_period_end"), 1700000000}})
                                       << true << qint64(1700000000000);
        QTest::newRow("map skips unreadable key")
            << QVariant(QVariantMap{{QStringLiteral("expiresAt"), QStringLiteral("null")},
                                    {QStringLiteral("expires_at"), QStringLiteral("2024-01-01T10:00:00Z")}})
            << true << utcMs("2024-01-01T10:00:00Z");
        QTest::newRow("map order") << QVariant(QVariantMap{{QStringLiteral("expiresAtIso"), 1800000000},
                                                           {QStringLiteral("currentPeriodEnd"), 1700000000}})
                                   << true << qint64(1700000000000);
        QTest::newRow("map without keys") << QVariant(QVariantMap{{QStringLiteral("end"), 1700000000}}) << false
                                          << qint64(0);
        QTest::newRow("decoded json map")
            << QJsonDocument::fromJson(R"({"expires_at": 1700000000000})").toVariant() << true
            << qint64(1700000000000);
    }

    void parses()
    {
        QFETCH(QVariant, input);
        QFETCH(bool, present);
        QFETCH(qint64, ms);
        const std::optional<QDateTime> parsed = parseFlexibleDate(input);
        QCOMPARE(parsed.has_value(), present);
        if (!present)
            return;
        QCOMPARE(parsed->toMSecsSinceEpoch(), ms);
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
    }

    void zonedTextComesBackInLocalTime()
    {
        const auto parsed = parseFlexibleDate(QStringLiteral("2024-01-01T10:00:00Z"));
        QVERIFY(parsed);
        QCOMPARE(parsed->time(), QTime(13, 30));
        QCOMPARE(flexibleDateToIso(QStringLiteral("2024-01-01T10:00:00Z")).value(),
                 QStringLiteral("2024-01-01T13:30:00.000"));
    }

    void dateTimeValueKeptAsItIs()
    {
        const QDateTime utc(QDate(2030, 5, 1), QTime(8, 0), Qt::UTC);
        QCOMPARE(parseFlexibleDate(utc).value(), utc);
    }

    void isoTextOfLocalDateHasNoZone()
    {
        QCOMPARE(flexibleDateToIso(QStringLiteral("2024-01-01 10:00:00")).value(),
                 QStringLiteral("2024-01-01T10:00:00.000"));
        QVERIFY(!flexibleDateToIso(QStringLiteral("null")));
    }

    void outOfRangeNumbersAreErrors_data()
    {
        QTest::addColumn<QVariant>("input");
        QTest::newRow("beyond 8.64e15 ms") << QVariant(qint64(8640000000000001));
        QTest::newRow("huge double") << QVariant(1e300);
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("nan") << QVariant(std::nan(""));
    }

    void outOfRangeNumbersAreErrors()
    {
        QFETCH(QVariant, input);
        QVERIFY_THROWS_EXCEPTION(FlexibleDateRangeError, parseFlexibleDate(input));
    }
};

QTEST_GUILESS_MAIN(TestFlexibleDate)
#include "tst_flexible_date.moc"
