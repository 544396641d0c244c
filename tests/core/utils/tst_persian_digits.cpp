/*
 * Checks that toPersianDigits swaps the ASCII digits 0 to 9 for Persian ones and leaves all other
 * characters in these rows as they are.
 */
#include "app/core/utils/persian_digits.h"

#include <QTest>

class TestPersianDigits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void digitsOnlyAreReplaced_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all ten") << "0123456789" << "۰۱۲۳۴۵۶۷۸۹";
        QTest::newRow("version") << "2.10.3" << "۲.۱۰.۳";
        QTest::newRow("mixed") << "نسخه v1.0-beta+7" << "نسخه v۱.۰-beta+۷";
        QTest::newRow("already Persian") << "۱۲۳" << "۱۲۳";
        // Arabic-Indic digits have their own code points, apart from the Persian ones, and pass
        // through unchanged.
        QTest::newRow("Arabic-Indic kept") << "٤٥" << "٤٥";
        QTest::newRow("empty") << "" << "";
    }
    void digitsOnlyAreReplaced()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(toPersianDigits(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestPersianDigits)
#include "tst_persian_digits.moc"
