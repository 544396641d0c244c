/*
 * Checks how a plan catalogue is read, written and turned into price labels, with most weight on
 * what missing or odd values become. Most cases live in one fixture file and are fetched by
 * section and case name, so those data tables hold names and expected results but no JSON. The
 * price label and region tests build their input in place. Strictness differs by field: some wrong
 * types throw, others are turned into text or fall back to a default, and the tests pin which is
 * which.
 */
#include "app/core/models/plan_model.h"

#include "app/core/utils/record_json.h"
#include "tests/support/record_test_support.h"
#include "tests/support/temp_key_value_store.h"

#include <QTest>

using namespace RecordTest;

namespace {
// The helpers below each read one section of this file: "catalogue" holds whole answers for
// PlanModel, "plan" holds single plans for PlanData. writtenCatalogue() reads a third section,
// "written", directly.
const QString kPlanFile = QStringLiteral("plan_catalogue.json");
QVariantMap catalogueCase(const QString &name) { return fixture(kPlanFile, QStringLiteral("catalogue"), name); }
QVariantMap planCase(const QString &name) { return fixture(kPlanFile, QStringLiteral("plan"), name); }
}

class TestPlanRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void priceLabel_data()
    {
        QTest::addColumn<bool>("storeRestricted");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("expected");
        // Expected whenever the price is not a number above zero, so "-5", "abc" and an empty text
        // end up with the same label as "0".
        const QString free = QStringLiteral("رایگان");
        QTest::newRow("zero") << false << "iran" << "0" << free;
        QTest::newRow("negative") << false << "iran" << "-5" << free;
        QTest::newRow("not a number") << false << "iran" << "abc" << free;
        QTest::newRow("empty") << false << "iran" << "" << free;
        QTest::newRow("toman grouped") << false << "iran" << "250000" << QStringLiteral("250,000 تومان");
        // The region is matched without regard to case, and blanks around the amount are dropped
        // before the digits are grouped.
        QTest::newRow("toman million, region in capitals") << false << "IRAN" << " 1500000 "
                                                           << QStringLiteral("1,500,000 تومان");
        // An empty region still gives a toman label here, whereas PlanModel::isIranPricing()
        // returns false for an empty region.
        QTest::newRow("toman keeps the fraction") << false << "" << "1234.5" << QStringLiteral("1,234.5 تومان");
        // Dollars show either two decimals or none: 9.9 becomes $9.90, while 12 stays $12.
        QTest::newRow("dollars with cents") << false << "international" << "9.9" << "$9.90";
        QTest::newRow("whole dollars") << false << "international" << "12" << "$12";
        // The store channel wins over the region, so 4.5 is labelled $4.50 even for "iran".
        QTest::newRow("store-restricted forces dollars") << true << "iran" << "4.5" << "$4.50";
    }
    void priceLabel()
    {
        QFETCH(bool, storeRestricted);
        QFETCH(QString, region);
        QFETCH(QString, price);
        QFETCH(QString, expected);
        // Each row gets its own store, so a channel written for one row is gone in the next. The
        // write has to come before planPriceLabel(), which is given only the region and the price.
        TempKeyValueStore store;
        // A store build with no resolved channel is store-restricted.
        if (storeRestricted)
            store.store().write(QStringLiteral("native_app_channel"), QStringLiteral("store"));
        QCOMPARE(planPriceLabel(region, price), expected);
    }

    void legacyCatalogue()
    {
        const auto catalogue = PlanModel::fromJson(catalogueCase(QStringLiteral("legacy")));
        // The expected text is wrapped in an optional so that an absent field fails the comparison
        // and is never dereferenced.
        QCOMPARE(catalogue.status, std::optional<QString>(QStringLiteral("success")));
        QCOMPARE(catalogue.displayCurrency, std::optional<QString>(QStringLiteral("IRT")));
        QVERIFY(catalogue.isIranPricing());
        // QVERIFY leaves the test function when it fails, so the accesses to the list below are
        // reached only if the list is there.
        QVERIFY(catalogue.data);
        QCOMPARE(catalogue.data->size(), 2);

        const PlanData &gold = catalogue.data->at(0);
        QCOMPARE(gold.id, std::optional<QString>(QStringLiteral("gold-3")));
        // Days and prices stay text in the model, unlike maxConcurrentStreams, which is parsed to
        // an int.
        QCOMPARE(gold.planTimeDay, std::optional<QString>(QStringLiteral("90")));
        QCOMPARE(gold.planPriceOff, std::optional<QString>(QStringLiteral("1200000")));
        QCOMPARE(gold.priceUsd, std::optional<QString>(QStringLiteral("12")));
        QCOMPARE(gold.priceEur, std::optional<QString>(QStringLiteral("11.5")));
        QVERIFY(gold.hasDirectDownload);
        QCOMPARE(gold.maxConcurrentStreams, 3);

        // Non-object entries of alternatePrices are skipped; missing keys
        // take the defaults.
        QCOMPARE(gold.alternatePrices.size(), 2);
        QCOMPARE(gold.alternatePrices.at(0).currency, QStringLiteral("EUR"));
        QCOMPARE(gold.alternatePrices.at(0).amount, QStringLiteral("4"));
        QCOMPARE(gold.alternatePrices.at(1).currency, QStringLiteral("USD"));
        QCOMPARE(gold.alternatePrices.at(1).amount, QStringLiteral("3"));

        QVERIFY(gold.admAddon);
        const PlanAdmAddon &addon = *gold.admAddon;
        QCOMPARE(addon.admPlanId, QStringLiteral("44"));
        QCOMPARE(addon.fullPrice, QStringLiteral("300000"));
        QCOMPARE(addon.price, QStringLiteral("150000"));
        QCOMPARE(addon.priceUsd, std::optional<QString>(QStringLiteral("3")));
        QCOMPARE(addon.fullPriceUsd, std::optional<QString>(QStringLiteral("6")));
        // A missing euro price stays absent and is not filled with "0", so a caller can tell "no
        // price in euro" from "free".
        QVERIFY(!addon.priceEur && !addon.fullPriceEur);
        QVERIFY(addon.isProrated && addon.canPurchase);
        QVERIFY(!addon.isCurrentPlan);
        QVERIFY(!addon.alreadyActive); // the text "true" is not the literal

        // The second plan shows the defaults: no direct download, 0 streams, no add-on and an
        // empty list of other prices.
        const PlanData &basic = catalogue.data->at(1);
        QVERIFY(!basic.hasDirectDownload);
        QCOMPARE(basic.maxConcurrentStreams, 0);
        QVERIFY(!basic.admAddon);
        QVERIFY(basic.alternatePrices.isEmpty());
    }

    void writtenCatalogue_data()
    {
        QTest::addColumn<QString>("name");
        // toJson() does not write the add-on, so a catalogue that had one doesn't survive the
        // round trip whole. For that reason the test compares written forms and not the two
        // catalogues.
        QTest::newRow("legacy catalogue loses its add-on") << "legacy";
        QTest::newRow("without plans") << "data_null";
    }

    void writtenCatalogue()
    {
        QFETCH(QString, name);
        const auto catalogue = PlanModel::fromJson(catalogueCase(name));
        // The expected output is stored under the same case name as the input, so a new row needs
        // an entry in both the "catalogue" and the "written" section.
        const QVariantMap written = fixture(kPlanFile, QStringLiteral("written"), name);
        const QJsonObject expected = QJsonObject::fromVariantMap(written);
        QCOMPARE(catalogue.toJson(), expected);
        // Reading the written form gives the same tree again.
        QCOMPARE(PlanModel::fromJson(written).toJson(), expected);
    }

    // Null and a missing key both mean that there is no plan list. An object in that place is an
    // error, see catalogueTypeErrors().
    void absentPlanList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("data null") << "data_null";
        QTest::newRow("data missing") << "data_missing";
    }

    void absentPlanList()
    {
        QFETCH(QString, name);
        QVERIFY(!PlanModel::fromJson(catalogueCase(name)).data);
    }

    // A single bad value makes the whole catalogue unreadable, even when it sits inside one plan
    // of the list.
    void catalogueTypeErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plan_price as number") << "price_as_number";
        QTest::newRow("status as number") << "status_as_number";
        QTest::newRow("data is an object") << "data_is_object";
        QTest::newRow("plan is text") << "plan_is_text";
    }

    void catalogueTypeErrors()
    {
        QFETCH(QString, name);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, PlanModel::fromJson(catalogueCase(name)));
    }

    // These two fields are the lenient ones: a number or a boolean is taken in its text form,
    // giving "98" and "true", where status and plan_price would throw.
    void lenientCatalogueTexts()
    {
        const auto catalogue = PlanModel::fromJson(catalogueCase(QStringLiteral("region_as_number")));
        QCOMPARE(catalogue.pricingRegion, std::optional<QString>(QStringLiteral("98")));
        QCOMPARE(catalogue.displayCurrency, std::optional<QString>(QStringLiteral("true")));
    }

    void directDownload_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("flag true") << "flag_true" << true;
        // A false flag is no veto. The flag, the features and the slug are alternatives, and one
        // that says yes is enough.
        QTest::newRow("flag false, direct slug") << "flag_false_slug_direct" << true;
        QTest::newRow("features object") << "features_object" << true;
        // Inside a features object the text "true" does not count as set, though features given as
        // a text can still grant the download.
        QTest::newRow("features object, text true") << "features_object_text_true" << false;
        QTest::newRow("features text") << "features_text" << true;
        // The slug is matched without regard to case, and the next row shows that underscores work
        // as well.
        QTest::newRow("slug Gold-ADM-Download") << "slug_adm" << true;
        QTest::newRow("slug with underscore, capitals") << "slug_underscore" << true;
        QTest::newRow("slug gold") << "slug_plain" << false;
        QTest::newRow("nothing") << "nothing" << false;
    }

    void directDownload()
    {
        QFETCH(QString, name);
        // QTEST compares with the "expected" column of the current row, so that column needs no
        // QFETCH.
        QTEST(PlanData::fromJson(planCase(name)).hasDirectDownload, "expected");
    }

    void concurrentStreams_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected");
        QTest::newRow("text 3") << "streams_text" << 3;
        // Fractions are cut, not rounded: 2.9 gives 2.
        QTest::newRow("number 2.9") << "streams_fraction" << 2;
        QTest::newRow("text three") << "streams_word" << 0;
        QTest::newRow("snake_case key") << "streams_snake" << 4;
        QTest::newRow("plan key") << "streams_plan_key" << 5;
        // The lookup stops at the first key that has a value. If that value can't be parsed the
        // result is 0, even if a later key holds a usable number, so 0 can mean either absent or
        // unreadable.
        QTest::newRow("first present value decides") << "streams_first_present_unparsable" << 0;
        QTest::newRow("absent") << "nothing" << 0;
    }

    void concurrentStreams()
    {
        QFETCH(QString, name);
        QTEST(PlanData::fromJson(planCase(name)).maxConcurrentStreams, "expected");
    }

    void addonAndPrices()
    {
        // An add-on of the wrong type is dropped without an error. An empty object, checked next,
        // does give an add-on, with "0" for both prices, an empty plan id and no flag set.
        QVERIFY(!PlanData::fromJson(planCase(QStringLiteral("addon_as_text"))).admAddon);
        const auto empty = PlanData::fromJson(planCase(QStringLiteral("addon_empty"))).admAddon;
        QVERIFY(empty);
        QCOMPARE(empty->admPlanId, QString());
        QCOMPARE(empty->fullPrice, QStringLiteral("0"));
        QCOMPARE(empty->price, QStringLiteral("0"));
        QVERIFY(!empty->currency);
        QVERIFY(!empty->isProrated && !empty->isCurrentPlan && !empty->alreadyActive && !empty->canPurchase);
        // Something other than a list is read as no prices here, while the list of plans itself
        // throws on a wrong type.
        QVERIFY(PlanData::fromJson(planCase(QStringLiteral("prices_not_a_list"))).alternatePrices.isEmpty());
    }

    void iranPricing_data()
    {
        QTest::addColumn<QString>("region"); // null: absent
        QTest::addColumn<bool>("expected");
        // A null QString stands for a region that is not set, and that counts as Iran. The last
        // row passes an empty but non-null text, which is set on the catalogue and does not count
        // as Iran, so the test must ask isNull() and not isEmpty().
        QTest::newRow("absent") << QString() << true;
        QTest::newRow("IRAN") << "IRAN" << true;
        QTest::newRow("international") << "international" << false;
        QTest::newRow("empty") << "" << false;
    }

    void iranPricing()
    {
        QFETCH(QString, region);
        PlanModel catalogue;
        if (!region.isNull())
            catalogue.pricingRegion = region;
        QTEST(catalogue.isIranPricing(), "expected");
    }
};

QTEST_GUILESS_MAIN(TestPlanRecords)
#include "tst_plan_records.moc"
