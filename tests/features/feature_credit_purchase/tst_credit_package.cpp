/*
 * Reads credit packages from named JSON fixtures and checks their fields, then works out discounts
 * on packages filled in by hand. The reading test also writes each package back to JSON and reads
 * it again, so both key spellings on input must lead to one form on output. In both tables a null
 * text stands for an absent value and "" for one that is present but empty, a difference the
 * checks depend on.
 */
#include "app/features/feature_credit_purchase/data/models/credit_package.h"

#include "tests/support/record_test_support.h"

#include <QTest>

using namespace RecordTest;

namespace {
// The name picks one case from the "package" group of the fixture file, so a new table row needs a
// case of that name there.
QVariantMap packageCase(const QString &name)
{
    return fixture(QStringLiteral("ai_credit_packages.json"), QStringLiteral("package"), name);
}
}

class TestCreditPackage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reading_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("credit");
        QTest::addColumn<qint64>("bonus"); // 0: absent
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("priceOff"); // null: absent
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("popular");
        // A column of its own, as the flag doesn't follow from the amount: the snake_case row
        // expects true with no bonus amount.
        QTest::addColumn<bool>("hasBonus");

        QTest::newRow("camelCase keys") << "camel_case" << "7" << "بسته طلایی" << qint64(5000) << qint64(500)
                                        << "250000" << "200000" << "مناسب استفاده روزانه" << true << true;
        // The expected description is built from the credit when the package brings none of its
        // own: 2000 gives "2000 توکن دستیار". The empty discounted price stays present here.
        QTest::newRow("snake_case keys") << "snake_case" << "pkg-2" << "Silver" << qint64(2000) << qint64(0)
                                         << "100000" << "" << "2000 توکن دستیار" << true << true;
        QTest::newRow("camelCase before snake_case") << "camel_before_snake" << "" << "" << qint64(10) << qint64(0)
                                                     << "0" << "5" << "10 توکن دستیار" << false << false;
        QTest::newRow("null camelCase falls to snake_case") << "camel_null_falls_to_snake" << "" << "" << qint64(12)
                                                            << qint64(0) << "0" << QString() << "12 توکن دستیار" << false << false;
        QTest::newRow("minimal") << "minimal" << "" << "" << qint64(0) << qint64(0) << "0" << QString()
                                 << "0 توکن دستیار" << false << false;
        // With a bonus the built description names both amounts, after rounding: 3 and 2.
        QTest::newRow("halves round away from zero") << "fraction_half_up" << "" << "" << qint64(3) << qint64(2)
                                                     << "0" << QString() << "3 توکن + 2 هدیه" << false << true;
        // Rounding halves away from zero takes 2.5 to 3 and -2.5 to -3; rounding them upward would
        // give -2 for the second.
        QTest::newRow("negative half") << "fraction_half_negative" << "" << "" << qint64(-3) << qint64(0)
                                       << "0" << QString() << "-3 توکن دستیار" << false << false;
        QTest::newRow("unparsable counts") << "counts_unparsable" << "" << "" << qint64(0) << qint64(0)
                                           << "0" << QString() << "0 توکن دستیار" << false << false;
        // The text "1" does not count as true for this flag.
        QTest::newRow("popular as text 1") << "popular_text_one" << "" << "" << qint64(0) << qint64(0)
                                           << "0" << QString() << "0 توکن دستیار" << false << false;
        QTest::newRow("popular snake_case true") << "popular_snake_true" << "" << "" << qint64(0) << qint64(0)
                                                 << "0" << QString() << "0 توکن دستیار" << true << false;
        // A blank description is treated like a missing one and replaced by the built text.
        QTest::newRow("blank description with a bonus") << "blank_description_with_bonus" << "" << "" << qint64(3000)
                                                        << qint64(300) << "0" << QString() << "3000 توکن + 300 هدیه"
                                                        << false << true;
    }

    void reading()
    {
        QFETCH(QString, name);
        QFETCH(qint64, bonus);
        QFETCH(QString, priceOff);
        const auto package = CreditPackage::fromJson(packageCase(name));
        // QTEST fetches the named column itself, so QFETCH is needed just for the values that are
        // converted before comparing.
        QTEST(package.id, "id");
        QTEST(package.title, "title");
        QTEST(package.creditAmount, "credit");
        // A bonus of 0 in the table means that the optional must be empty, not that it holds 0.
        QCOMPARE(package.bonusAmount, bonus > 0 ? std::optional<qint64>(bonus) : std::nullopt);
        QTEST(package.price, "price");
        QCOMPARE(package.priceOff, priceOff.isNull() ? std::nullopt : std::optional<QString>(priceOff));
        QTEST(package.description, "description");
        QTEST(package.isPopular, "popular");
        QTEST(package.hasBonus, "hasBonus");

        // Written with the snake_case keys and read back: the same package.
        const QJsonObject written = package.toJson();
        QVERIFY(written.contains(QStringLiteral("credit_amount")) && !written.contains(QStringLiteral("creditAmount")));
        // The two JSON objects are compared instead of the packages, so a field that toJson leaves
        // out is not covered by this line.
        QCOMPARE(CreditPackage::fromJson(reread(written)).toJson(), written);
    }

    void discount_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("priceOff"); // null: absent
        QTest::addColumn<bool>("hasDiscount");
        QTest::addColumn<QString>("finalPrice");
        QTest::addColumn<qint64>("percent");
        QTest::newRow("no discount") << "250000" << QString() << false << "250000" << qint64(0);
        // An empty discounted price is present but counts as no discount, so the list price stays
        // final.
        QTest::newRow("empty discount") << "250000" << "" << false << "250000" << qint64(0);
        QTest::newRow("twenty percent") << "250000" << "200000" << true << "200000" << qint64(20);
        // The saving is 101 of 300, or 33.67 percent, which rounds to 34; cutting off the fraction
        // would give 33.
        QTest::newRow("rounded to nearest") << "300" << "199" << true << "199" << qint64(34);
        // A list price of 0 can't be divided by, so the percentage is 0. The discount still
        // applies although 100 is more than 0, as the two prices are not compared.
        QTest::newRow("free list price") << "0" << "100" << true << "100" << qint64(0);
        QTest::newRow("unparsable list price") << "abc" << "100" << true << "100" << qint64(0);
        // The unreadable price counts as 0 in the percentage, (100 - 0) / 100, while finalPrice
        // returns its text unchanged.
        QTest::newRow("unparsable discounted price") << "100" << "n/a" << true << "n/a" << qint64(100);
    }

    void discount()
    {
        QFETCH(QString, price);
        QFETCH(QString, priceOff);
        CreditPackage package;
        package.price = price;
        // A null cell leaves priceOff unset, which keeps the "no discount" row apart from the
        // "empty discount" one.
        if (!priceOff.isNull())
            package.priceOff = priceOff;
        QTEST(package.hasDiscount(), "hasDiscount");
        QTEST(package.finalPrice(), "finalPrice");
        QTEST(package.discountPercent(), "percent");
    }
};

QTEST_GUILESS_MAIN(TestCreditPackage)
#include "tst_credit_package.moc"
