/*
 * Runs a PlanScreenController over catalogues that the tests write out, and compares the prices,
 * labels and model rows it hands to the page. init() sets up a store and a scripted repository for
 * each test; open() then installs one catalogue, builds the controller on it and completes the
 * first load. Test and controller share the repository object, so a test can replace `answers`
 * afterwards and have the controller load again. Flags written to the key-value store select the
 * mode, and have to be there before the call that depends on them.
 */
#include "app/features/feature_plans/data/plan_data_layer.h"
#include "app/features/feature_plans/presentation/plan_screen_controller.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "toolkit/service_registry.h"

#include <QTest>

namespace {
// Answers the scripted catalogues in turn; the last one stays.
class ScriptedPlans : public PlanRepository
{
public:
    // Must hold at least one entry for a scripted answer: with an empty list the index becomes -1
    // and value() falls back to DataFailed("none").
    QList<DataState<PlanModel>> answers;
    int calls = 0;
    // One entry per call, in call order, so a test can tell a plain load from one that bypasses
    // the cache.
    QList<bool> bustFlags;

    QCoro::Task<DataState<PlanModel>> getPlans(bool bustCache) override
    {
        bustFlags.append(bustCache);
        // `calls` still counts only the earlier calls here. With two answers, three calls pick
        // indexes 0, 1 and 1. A one-entry list assigned later is the next answer whatever `calls`
        // has reached.
        const DataState<PlanModel> answer = answers.value(std::min(calls, int(answers.size()) - 1), DataFailed(QStringLiteral("none")));
        ++calls;
        co_return answer;
    }
};

// By default a plan costs 150000 and has no final price, so tests name a price only where it
// matters. Passing nullopt for the days gives a plan without a duration.
PlanData plan(const QString &id, std::optional<QString> days, std::optional<QString> price = QStringLiteral("150000"),
              std::optional<QString> priceOff = std::nullopt)
{
    PlanData p;
    p.id = id;
    p.planTimeDay = days;
    p.planPrice = price;
    p.planPriceOff = priceOff;
    return p;
}

// An empty list still makes a DataSuccess, which is how a test gets an empty answer that is not a
// failure.
DataState<PlanModel> catalogue(QList<PlanData> plans)
{
    PlanModel model;
    model.status = QStringLiteral("success");
    model.data = plans;
    model.pricingRegion = QStringLiteral("iran");
    return DataSuccess<PlanModel>{model};
}

// Flattens the price lines to "price|label|percent" joined by "; ", with "-" for an absent label
// or percentage, so that one string comparison covers number, order and content of the lines.
QString describe(const QList<PlanPriceTier> &tiers)
{
    QStringList parts;
    for (const PlanPriceTier &tier : tiers)
        parts << tier.price + QLatin1Char('|') + tier.label.value_or(QStringLiteral("-")) + QLatin1Char('|')
                     + (tier.percentOff ? QString::number(*tier.percentOff) : QStringLiteral("-"));
    return parts.join(QStringLiteral("; "));
}
} // namespace

// The plans page's controller over a scripted catalogue: grouping, price
// lines, the renewal offer's prices and the quiet reload.
class TestPlanScreenController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> store;
    std::shared_ptr<ScriptedPlans> plans;
    std::unique_ptr<PlanScreenController> controller;

    // The returned reference lasts until the next open() or cleanup(), as both destroy the
    // controller. Any answers set earlier are replaced.
    PlanScreenController &open(QList<PlanData> list)
    {
        plans->answers = {catalogue(list)};
        controller = std::make_unique<PlanScreenController>(std::make_shared<PlanUseCase>(plans));
        // The load has to be over before the controller is handed out, because the tests read its
        // results straight away.
        runTask(controller->getPlans());
        return *controller;
    }

private Q_SLOTS:
    void init()
    {
        store = std::make_unique<TempKeyValueStore>();
        // Legacy mode: no subscription sync after the catalogue.
        store->store().write(QStringLiteral("use_v2_api"), false);
        // A new repository per test starts `calls` at 0 and `bustFlags` empty.
        plans = std::make_shared<ScriptedPlans>();
    }
    void cleanup()
    {
        // The controller goes first, while the store it was working with still exists.
        controller.reset();
        store.reset();
    }

    void groupsByDuration()
    {
        PlanScreenController &c = open({plan("a", "30"), plan("b", "90"), plan("c", "30"), plan("d", "365"),
                                        plan("e", std::nullopt), plan("f", QStringLiteral("abc"))});
        // Two plans of 30 days give one duration. The absent and the unreadable duration add none
        // of their own.
        QCOMPARE(c.durations(), (QList<int>{30, 90, 365}));
        QCOMPARE(c.pageStatus(), PlanScreenController::PageStatus::success);
        auto ids = [](const QList<PlanData> &list) {
            QStringList out;
            for (const PlanData &p : list)
                out << p.id.value_or(QString());
            return out;
        };
        // The first duration, 30 days, is selected after the load. Plans "e" and "f", which have
        // no usable duration, are listed with it instead of being dropped.
        QCOMPARE(ids(c.plansOfSelectedDuration()), (QStringList{"a", "c", "e", "f"}));
        QCOMPARE(c.plansModel()->rowCount(), 4);
        // The argument is an index into durations(), not a number of days: index 2 is 365.
        c.selectDuration(2);
        QCOMPARE(c.selectedDurationDays(), 365);
        // planModel() follows the selection too and now holds just the plan of 365 days, not the
        // whole catalogue.
        QCOMPARE(ids(*c.planModel().data), QStringList{"d"});
        c.selectDuration(3); // out of range: ignored
        QCOMPARE(c.selectedDurationIndex(), 2);
        // The labels run parallel to durations(): 30, 90 and 365 days read as monthly,
        // three-monthly and one-year.
        QCOMPARE(c.durationLabels(), (QStringList{"ماهانه", "سه ماهه", "یک ساله"}));
    }

    void priceLines_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("priceOff"); // "-": absent
        QTest::addColumn<QString>("lines");
        // The saving is 30000 of 150000, so 20 percent, shown on the final line only.
        QTest::newRow("discounted") << "150000" << "120000" << "150000|قیمت اصلی|-; 120000|قیمت نهایی|20";
        // The prices differ by 0.4, less than half a unit, which counts as no discount and leaves
        // a single unlabelled line.
        QTest::newRow("within half a unit") << "150000" << "149999.6" << "150000|-|-";
        // Zero is a real final price and must not be taken for a missing one.
        QTest::newRow("free final price") << "150000" << "0" << "150000|قیمت اصلی|-; 0|قیمت نهایی|100";
        QTest::newRow("no discount") << "150000" << "-" << "150000|-|-";
        // A final price that is not a number is treated like an absent one.
        QTest::newRow("unreadable final price") << "150000" << "ویژه" << "150000|-|-";
        // Prices are shown in whole units, so 99.5 becomes 100.
        QTest::newRow("halves away from zero") << "99.5" << "-" << "100|-|-";
    }
    void priceLines()
    {
        QFETCH(QString, price);
        QFETCH(QString, priceOff);
        QFETCH(QString, lines);
        PlanScreenController &c =
            open({plan("p1", "30", price, priceOff == QLatin1String("-") ? std::nullopt : std::optional<QString>(priceOff))});
        // The id is passed with blanks around it and still finds "p1", so the lookup has to trim
        // it.
        QCOMPARE(describe(c.priceTiersOf(QStringLiteral(" p1 "))), lines);
    }

    void renewalOfferLines_data()
    {
        QTest::addColumn<QVariantMap>("offer");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("label");
        // Both rows use the same prices, 20000 off 150000 or 13.3 percent, shown as 13. What
        // differs is the source, which picks the label of the final line, and the kind of
        // discount, which picks the offer label.
        const QVariantList prices{QVariantMap{{"plan_id", "p1"}, {"original_price", "150000"}, {"final_price", "130000"}}};
        QTest::newRow("automatic, amount")
            << QVariantMap{{"source", "automatic"}, {"discount_amount", 20000}, {"plan_prices", prices}}
            << "150000|قیمت اصلی|-; 130000|تخفیف خودکار تمدید|13" << "20000 تومان تخفیف";
        // The percentage arrives as text here, while the amount above is a number; both forms have
        // to be read.
        QTest::newRow("admin-assigned, percent")
            << QVariantMap{{"source", "admin_assigned"}, {"discount_percent", "13"}, {"plan_prices", prices}}
            << "150000|قیمت اصلی|-; 130000|تخفیف ویژه|13" << "13% تخفیف";
    }
    void renewalOfferLines()
    {
        QFETCH(QVariantMap, offer);
        QFETCH(QString, lines);
        QFETCH(QString, label);
        // The plan has no final price of its own, so the second line can come only from the offer.
        PlanScreenController &c = open({plan("p1", "30")});
        runTask(c.applyRenewalOffer(QVariantMap{{"renewal_offer", offer}}));
        QCOMPARE(describe(c.priceTiersOf(QStringLiteral("p1"))), lines);
        QCOMPARE(c.renewalOfferLabel().value_or(QString()), label);
        // A payload without an offer keeps the one received.
        runTask(c.applyRenewalOffer(QVariantMap{{"renewal_offer", "none"}}));
        QCOMPARE(describe(c.priceTiersOf(QStringLiteral("p1"))), lines);
    }

    void offerValues()
    {
        PlanScreenController &c = open({plan("p1", "30")});
        // A blank title falls back to a fixed one, the note loses its outer blanks, and an expiry
        // that cannot be parsed is passed on as it came.
        runTask(c.applyRenewalOffer(QVariantMap{{"renewal_offer", QVariantMap{{"source", "admin_assigned"},
                                                                              {"title", "  "},
                                                                              {"discount_percent", 12.5},
                                                                              {"admin_note", " یادداشت "},
                                                                              {"code", "VIP"},
                                                                              {"valid_until", "not a date"},
                                                                              {"blocks_manual_codes", true}}}}));
        QCOMPARE(c.renewalOfferTitle(), QStringLiteral("تخفیف ویژه برای شما"));
        // 12.5 goes up to 13; rounding halves to even would give 12.
        QCOMPARE(c.renewalOfferLabel().value_or(QString()), QStringLiteral("13% تخفیف"));
        QCOMPARE(c.renewalOfferNote().value_or(QString()), QStringLiteral("یادداشت"));
        QCOMPARE(c.renewalOfferCodeText().value_or(QString()), QStringLiteral("VIP"));
        QCOMPARE(c.renewalOfferValidUntil().value_or(QString()), QStringLiteral("not a date"));
        QVERIFY(c.isAdminAssignedOffer());
        QVERIFY(c.blocksManualCodes());
        // An admin-assigned offer has its own display, and the renewal banner stays hidden for it.
        QVERIFY(c.showAdminOffer());
        QVERIFY(!c.showRenewalBanner());
    }

    // An empty answer never replaces a shown catalogue; the base prices stay
    // those of the first load.
    void quietReloadKeepsThePage()
    {
        PlanScreenController &c = open({plan("p1", "30", QStringLiteral("150000"), QStringLiteral("120000"))});
        plans->answers = {catalogue({})};
        runTask(c._reloadPlansQuietly());
        QCOMPARE(c.plans().size(), 1);
        // The first load accepts cached data, the quiet reload asks past the cache.
        QCOMPARE(plans->bustFlags, (QList<bool>{false, true}));

        plans->answers = {catalogue({plan("p1", "30", QStringLiteral("160000"), QStringLiteral("100000"))})};
        runTask(c._reloadPlansQuietly());
        // The final price is new but the base is still 150000, so the saving is 50000 of 150000,
        // or 33 percent. Measured against the reloaded 160000 it would be 37.5.
        QCOMPARE(describe(c.priceTiersOf(QStringLiteral("p1"))), QStringLiteral("150000|قیمت اصلی|-; 100000|قیمت نهایی|33"));
    }

    void loadFailureShowsTheErrorView()
    {
        // open() would install a successful catalogue, so the controller is built by hand here.
        plans->answers = {DataFailed(QStringLiteral("error on internet"))};
        controller = std::make_unique<PlanScreenController>(std::make_shared<PlanUseCase>(plans));
        runTask(controller->getPlans());
        QCOMPARE(controller->pageStatus(), PlanScreenController::PageStatus::error);
    }

    // The stored direct-download flag ends the resume re-check after its
    // first round, without a wait for a second.
    void recheckStopsOnceDirectDownloadIsOn()
    {
        PlanScreenController &c = open({plan("p1", "30")});
        // Switched on only after open(), so the first load still ran in legacy mode.
        store->store().write(QStringLiteral("use_v2_api"), true);
        // The flag is stored as text, not as a bool, and has to be understood in that form.
        store->store().write(QStringLiteral("has_direct_download"), QStringLiteral("true"));
        FakeClock clock;
        runTask(c.recheckAfterResume());
        QVERIFY(c.hasDirectDownload());
        // A planned second round would show up as a delay still waiting on the fake clock.
        QCOMPARE(clock.pendingDelays(), 0);
    }

    void addonsOfAnActiveCapability()
    {
        PlanData p = plan("p1", "30");
        PlanAdmAddon addon;
        addon.admPlanId = QStringLiteral("adm");
        addon.canPurchase = true;
        p.admAddon = addon;
        PlanScreenController &c = open({p});
        // The payload mixes camel case and snake case keys, and both have to be read. It must be
        // applied before markAddonsActive(), which depends on the capabilities.
        c.applySubscriptionCapabilities(QVariantMap{
            {"capabilities", QVariantMap{{"directDownload", true}, {"direct_download_expires_at", "2025-03-07T10:00:00"}}}});
        c.markAddonsActive();
        QVERIFY(c.plans().first().admAddon->alreadyActive);
        QVERIFY(!c.plans().first().admAddon->canPurchase);
        // The time of day is dropped, and month and day carry no leading zero.
        QCOMPARE(c.directDownloadExpiry().value_or(QString()), QStringLiteral("2025/3/7"));
        c.refreshView();
        const QModelIndex row = c.plansModel()->index(0);
        QCOMPARE(row.data(PlanListModel::AddonLastLineRole).toString(), QStringLiteral("ADM فعال است — اعتبار تا 2025/3/7"));
        // An active add-on offers nothing to buy, so its button text is empty.
        QCOMPARE(row.data(PlanListModel::AddonButtonRole).toString(), QString());
    }

    void starShape()
    {
        const QPainterPath star = PlanScreenController::drawStar(QSizeF(20, 20));
        // The right tip touches the edge of the 20 by 20 box. The centre lies inside the star,
        // while the point near the corner is in the box but outside the outline.
        QCOMPARE(star.boundingRect().right(), 20.0);
        QVERIFY(star.contains(QPointF(10, 10)));
        QVERIFY(!star.contains(QPointF(1, 1)));
    }
};

// Qt Test calls init() and cleanup() around each test function, and around each row where a
// function has a matching _data slot.
QTEST_MAIN(TestPlanScreenController)
#include "tst_plan_screen_controller.moc"
