#include "app/core/api/v2_ai_assistant_service.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/deep_link_service.h"
#include "app/core/services/local_store.h"
#include "app/core/services/payment_return.h"
#include "app/features/feature_plans/data/plan_data_layer.h"
#include "app/features/feature_plans/payment/plan_payment_launcher.h"
#include "app/features/feature_plans/presentation/plan_screen_controller.h"
#include "app/features/feature_plans/presentation/plans_pages.h"
#include "platform/app_links.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/peer_settle.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_browser.h"
#include "toolkit/controller_registry.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

namespace {
const QString kValidate = QStringLiteral("/api/discounts/validate");
const QString kInitiate = QStringLiteral("/api/payments/web/initiate");
// The process id keeps two test runs on one machine from receiving each other's links.
// applicationPid() is static, so it can be read here, before any application object exists.
const QString kLinkSocket = QStringLiteral("lunaveo-plans-test-%1").arg(QCoreApplication::applicationPid());

// Flattens a card's price lines to "price|label|percent", with "-" for an absent label or percent,
// so that one string comparison checks their number, order and content. A price of 150000 reduced
// to 120000 gives two parts: the first ends in "|-", the second in "|20".
QString tiersOf(const PlanScreenController &c, const QString &id)
{
    QStringList parts;
    for (const PlanPriceTier &tier : c.priceTiersOf(id))
        parts << tier.price + QLatin1Char('|') + tier.label.value_or(QStringLiteral("-")) + QLatin1Char('|')
                     + (tier.percentOff ? QString::number(*tier.percentOff) : QStringLiteral("-"));
    return parts.join(QStringLiteral("; "));
}

// Turns a plan id into its position in the loaded catalogue, because buy() takes a position. The
// result is -1 when the id is not in the list or no list is loaded, so look it up only after
// openPlans().
int indexOfPlan(const PlanScreenController &c, const QString &id)
{
    const QList<PlanData> shown = c.planModel().data.value_or(QList<PlanData>());
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i].id == id)
            return i;
    return -1;
}
} // namespace

// The plans and their payments against the sandbox: the data layer, the
// discount codes, the web payment launch, the return link through the
// link socket and the result check, with a stand-in browser.
class TestItPlansPayments : public QObject
{
    Q_OBJECT

    SandboxApi api;
    // Handed to every runWithPeer and settleWithPeer call. It is made new in init() and released
    // in cleanup() before the session stops.
    std::unique_ptr<FakeClock> clock;
    // Shared with the locator, so the snacks and dialogs raised by the code under test land in the
    // object that the tests read.
    std::shared_ptr<OverlayHost> overlay;
    // Registered as the UrlLauncher. It records the pages it was asked to open in `opened` and the
    // links it sent back in `returnLinks`; `choice` selects what happens on the payment page and
    // must be set before the purchase starts.
    std::shared_ptr<TestBrowser> browser;

    const Sandbox &sandbox() const { return api.sandbox(); }
    // Posts switches to the sandbox's payment control. They affect what the server answers from
    // then on, not what a controller has already loaded, so a switch set after openPlans() needs a
    // fresh load or sync.
    QJsonValue knobs(const QJsonObject &body) { return sandbox().control(QStringLiteral("POST"), QStringLiteral("payments"), body); }
    QString snackTitle() const { return overlay->snackProperties().value(QStringLiteral("title")).toString(); }
    QString snackMessage() const { return overlay->snackProperties().value(QStringLiteral("message")).toString(); }

    // The plans page's controller with its catalogue loaded. A return link
    // opened afterwards reuses it, so no start-up check of a page of its own
    // outlives the test.
    PlanScreenController *openPlans()
    {
        // Frees the controller of an earlier call in the same test. Pointers returned before are
        // dead after this, which is why a test that calls openPlans() twice assigns its variable
        // again.
        ControllerRegistry::instance().forceDelete<PlanScreenController>();
        auto *c = new PlanScreenController(locator().getShared<PlanUseCase>());
        // From here the registry holds the controller. The returned pointer is only borrowed and
        // stays usable until the next openPlans() or cleanup().
        ControllerRegistry::instance().putDetached(c);
        // Runs the load to its end, so callers can read prices, region and renewal offer straight
        // away.
        runWithPeer(*clock, c->getPlans());
        return c;
    }

private Q_SLOTS:
    // Runs once for all tests, because the routes and the link socket belong to process-wide
    // singletons. The sandbox is checked first, so a failed start is reported with its own error
    // text and not as a string of failing requests.
    void initTestCase()
    {
        QVERIFY2(sandbox().isRunning(), qPrintable(sandbox().error()));
        registerAppRoutes(Router::instance());
        QVERIFY(AppLinks::instance().listen(kLinkSocket));
    }
    void init()
    {
        // The session comes up before the link service and the locator entries below are
        // registered; cleanup() stops it last, in the opposite order.
        api.start();
        // The links reach the steps through this registry's subscription.
        DeepLinkService::start();
        auto &env = DotEnv::instance();
        // Set again for each test because some tests switch it to "false" and do not switch it
        // back.
        env.set(QStringLiteral("USE_V2_API"), QStringLiteral("true"));
        // The sandbox on a loopback name: the payment base is replaced by it.
        env.set(QStringLiteral("PAYMENT_DEFAULT_API_BASE"),
                QString(sandbox().url()).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")));
        clock = std::make_unique<FakeClock>(QDateTime::currentDateTime());
        overlay = std::make_shared<OverlayHost>();
        locator().put<OverlayHost>(overlay);
        browser = std::make_shared<TestBrowser>(kLinkSocket);
        locator().put<UrlLauncher>(browser);
        Router::instance().resetForTest();
        // Puts the plans page under whatever a return link opens. linksWithoutId() relies on this
        // when it goes back and expects "/plans".
        Router::instance().toNamed(QStringLiteral("/plans"));
        // With this switch on, the tests find the plans priced in the local currency. Turning it
        // off makes the next load report the "international" region, so it is restored here for
        // each test.
        knobs({{"catalogue", true}});
    }
    void cleanup()
    {
        // A baseline read left behind by a launch ends before its services go.
        QVERIFY(settleWithPeer(*clock, [] { return locator().get<PlanPaymentLauncher>().baselineReadsInFlight() == 0; }));
        // Also runs after tests that never called openPlans(), so an absent controller has to be
        // acceptable. The controller goes before the clock and the session that its work depends
        // on.
        ControllerRegistry::instance().forceDelete<PlanScreenController>();
        Router::instance().resetForTest();
        clock.reset();
        api.stop();
    }

    // --- data layer ------------------------------------------------------

    void legacyCatalogue_data()
    {
        // The answer is the status and body that the sandbox will return. The outcome is a failure
        // text, a plan count, or "absent" for a success that carries no list, which is different
        // from an empty list ("0").
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("data null: no list") << QJsonObject{{"status", 200}, {"json", QJsonObject{{"status", "success"}, {"data", QJsonValue()}}}} << "absent";
        // A JSON number where the model expects text fails the whole read, and the user sees the
        // same failure as for status 500.
        QTest::newRow("a number in a text field") << QJsonObject{{"status", 200}, {"json", QJsonObject{{"data", QJsonArray{QJsonObject{{"plan_price", 5000}}}}}}} << "error on internet";
        QTest::newRow("status 500") << QJsonObject{{"status", 500}, {"json", QJsonObject{{"data", QJsonArray{}}}}} << "error on internet";
        QTest::newRow("two plans") << QJsonObject{{"status", 200}, {"json", QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "a"}}, QJsonObject{{"id", "b"}}}}}}} << "2";
    }
    void legacyCatalogue()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, outcome);
        api.useLegacyApi(true);
        // Added here because the rows differ only in status and body; the path tells the sandbox
        // which request the prepared answer is for.
        answer.insert(QStringLiteral("path"), QStringLiteral("/v10/orvanta/plan.php"));
        sandbox().setAnswer(answer);
        const DataState<PlanModel> state = runWithPeer(*clock, locator().get<PlanUseCase>().getPlans(true));
        QString seen = failureOf(state);
        if (state.isSuccess())
            seen = state.data()->data ? QString::number(state.data()->data->size()) : QStringLiteral("absent");
        QCOMPARE(seen, outcome);
        const QJsonObject request = api.onlyRequest(QStringLiteral("/v10/orvanta/plan.php"));
        // The old endpoint gets "version" and nothing else, although getPlans(true) is the same
        // call that adds a "_" parameter in v2 mode.
        QCOMPARE(queryOf(request).keys(), QStringList{"version"});
    }

    void v2CatalogueBustsTheCache()
    {
        const DataState<PlanModel> state = runWithPeer(*clock, locator().get<PlanUseCase>().getPlans(true));
        QVERIFY(state.isSuccess());
        QCOMPARE(state.data()->data->size(), 4);
        // Only the presence of the "_" key is checked, not its value.
        QVERIFY(queryOf(api.onlyRequest(QStringLiteral("/api/plans"))).contains(QStringLiteral("_")));
    }

    // --- discount codes --------------------------------------------------

    void codeChecksComeBeforeAnyRequest()
    {
        api.signIn();
        PlanScreenController *c = openPlans();
        // Three spaces count as no code: the call returns false and a snack asks for one.
        QVERIFY(!runWithPeer(*clock, c->submitDiscountCode(QStringLiteral("   "))));
        QCOMPARE(snackMessage(), QStringLiteral("کد تخفیف را وارد کنید."));

        knobs({{"offer", "blocking"}});
        // The controller was loaded before the blocking offer existed, so the offer has to be
        // synced before submitDiscountCode() can see it.
        runWithPeer(*clock, c->syncSubscriptionContext(false));
        QVERIFY(!runWithPeer(*clock, c->submitDiscountCode(QStringLiteral("SAVE20"))));
        QCOMPARE(snackTitle(), QStringLiteral("توجه"));
        QVERIFY(snackMessage().startsWith(QStringLiteral("تخفیف خودکار برای شما فعال است")));

        // With v2 off two refusals apply at once, the offer and the unsupported mode. Together
        // with legacyModeRefusesCodes(), where no offer is set, this fixes their order: offer
        // first, then API mode.
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("false"));
        QVERIFY(!runWithPeer(*clock, c->submitDiscountCode(QStringLiteral("SAVE20"))));
        QCOMPARE(snackTitle(), QStringLiteral("توجه")); // the offer still blocks first
        QCOMPARE(api.requests(kValidate).size(), 0);

        // The region comes before the offer.
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("true"));
        knobs({{"catalogue", false}});
        // The region is read with the catalogue, so the changed switch needs a new load. This
        // replaces the controller, and the old pointer must not be used again.
        c = openPlans();
        QCOMPARE(c->planModel().pricingRegion.value_or(QString()), QStringLiteral("international"));
        QVERIFY(!runWithPeer(*clock, c->submitDiscountCode(QStringLiteral("SAVE20"))));
        QCOMPARE(snackMessage(), QStringLiteral("کد تخفیف فقط برای کاربران داخل ایران قابل استفاده است."));
        QCOMPARE(api.requests(kValidate).size(), 0);
    }

    void legacyModeRefusesCodes()
    {
        api.signIn();
        PlanScreenController *c = openPlans();
        // The catalogue is loaded in v2 mode and the switch is changed just before submitting,
        // which shows that the mode is looked up at submission and not remembered from the load.
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("false"));
        QVERIFY(!runWithPeer(*clock, c->submitDiscountCode(QStringLiteral("SAVE20"))));
        QCOMPARE(snackMessage(), QStringLiteral("کد تخفیف در این نسخه پشتیبانی نمی‌شود."));
        QCOMPARE(api.requests(kValidate).size(), 0);
    }

    void partialCodeAndReasons()
    {
        api.signIn();
        PlanScreenController *c = openPlans();
        // Entered in lower case, the code is applied and shown as "PART30".
        QVERIFY(runWithPeer(*clock, c->submitDiscountCode(QStringLiteral("part30"))));
        QCOMPARE(c->appliedDiscountCode().value_or(QString()), QStringLiteral("PART30"));
        // The code covers only one of the two monthly plans. For it, 75000 off 250000 is 30
        // percent. The other keeps its ordinary sale price, 30000 off 150000, which is 20 percent,
        // and has no line for the code.
        QCOMPARE(tiersOf(*c, QStringLiteral("pay_monthly_plus")), QStringLiteral("250000|قیمت اصلی|-; 175000|کد PART30|30"));
        QCOMPARE(tiersOf(*c, QStringLiteral("pay_monthly")), QStringLiteral("150000|قیمت اصلی|-; 120000|قیمت نهایی|20"));
        QCOMPARE(snackMessage(), QStringLiteral("کد تخفیف اعمال شد."));
        QVERIFY(!c->isApplyingDiscount());

        // An expired code and an unknown one are both refused, each with its own reason, so the
        // server's answer has to be told apart and not reduced to one general message.
        QVERIFY(!runWithPeer(*clock, c->submitDiscountCode(QStringLiteral("OLDCODE"))));
        QCOMPARE(snackTitle(), QStringLiteral("کد تخفیف"));
        QCOMPARE(snackMessage(), QStringLiteral("کد تخفیف منقضی شده یا غیرفعال است."));
        // A failed code leaves the applied one.
        QCOMPARE(c->appliedDiscountCode().value_or(QString()), QStringLiteral("PART30"));
        QVERIFY(!runWithPeer(*clock, c->submitDiscountCode(QStringLiteral("NOPE"))));
        QCOMPARE(snackMessage(), QStringLiteral("کد تخفیف یافت نشد."));
    }

    // A renewal price and a code stack; the code's base is the renewal
    // price; removing the code brings back the offer's prices.
    void codeOverRenewalOffer()
    {
        api.signIn();
        // Set before openPlans(), so the first load already carries the renewal offer and no
        // separate sync is needed.
        knobs({{"offer", "automatic"}});
        PlanScreenController *c = openPlans();
        // 20000 off 150000 is 13.3 percent, shown as 13.
        QCOMPARE(tiersOf(*c, QStringLiteral("pay_monthly")), QStringLiteral("150000|قیمت اصلی|-; 130000|تخفیف خودکار تمدید|13"));
        QVERIFY(c->showRenewalBanner());

        QVERIFY(runWithPeer(*clock, c->submitDiscountCode(QStringLiteral("SAVE20"))));
        // Each percent is measured from the original price, not from the line before it: 110000
        // against 150000 is 40000 off, or 26.7 percent, shown as 27. Measured from the renewal
        // price of 130000 it would be 15.
        QCOMPARE(tiersOf(*c, QStringLiteral("pay_monthly")),
                 QStringLiteral("150000|قیمت اصلی|-; 130000|تخفیف خودکار تمدید|13; 110000|کد SAVE20|27"));
        QCOMPARE(snackMessage(), QStringLiteral("کد تخفیف روی تخفیف تمدید هم اعمال شد."));
        // Each plan is validated by a request of its own. Keying the bases by plan id makes the
        // check independent of the order in which the requests arrive.
        QMap<QString, QJsonValue> bases;
        for (const QJsonValue &entry : api.requests(kValidate)) {
            const QJsonObject body = jsonBodyOf(entry.toObject());
            bases.insert(body.value(QStringLiteral("plan_id")).toString(), body.value(QStringLiteral("stack_base_amount")));
        }
        // toInteger() gives 0 for a missing value or for a number sent as text, so this also
        // checks that the base goes out as a JSON number. The second plan has no renewal price and
        // sends its ordinary 250000.
        QCOMPARE(bases.value(QStringLiteral("pay_monthly")).toInteger(), 130000);
        QCOMPARE(bases.value(QStringLiteral("pay_monthly_plus")).toInteger(), 250000);

        runWithPeer(*clock, c->removeDiscountCode());
        QVERIFY(!c->appliedDiscountCode());
        QCOMPARE(tiersOf(*c, QStringLiteral("pay_monthly")), QStringLiteral("150000|قیمت اصلی|-; 130000|تخفیف خودکار تمدید|13"));
        // With neither an offer nor a code there is nothing to compare with, so a single line
        // without label or percent remains.
        QCOMPARE(tiersOf(*c, QStringLiteral("pay_monthly_plus")), QStringLiteral("250000|-|-"));
    }

    // A card of another duration neither shows nor carries a code that was
    // validated for the 30-day plans only.
    void codeStaysWithTheDurationItWasValidatedFor()
    {
        api.signIn();
        PlanScreenController *c = openPlans();
        QVERIFY(runWithPeer(*clock, c->submitDiscountCode(QStringLiteral("SAVE20"))));
        // The argument is a position among the offered durations, not a number of days; position 1
        // is the 90-day group here.
        c->selectDuration(1);
        QCOMPARE(c->selectedDurationDays(), 90);
        QCOMPARE(c->appliedDiscountCode().value_or(QString()), QStringLiteral("SAVE20"));
        // 50000 off 400000 is exactly 12.5 percent and is shown as 13, so halves round up.
        QCOMPARE(tiersOf(*c, QStringLiteral("pay_quarter")), QStringLiteral("400000|قیمت اصلی|-; 350000|قیمت نهایی|13"));
        const int quarter = indexOfPlan(*c, QStringLiteral("pay_quarter"));
        QVERIFY(!c->discountCodeFor(c->planModel().data->at(quarter)));
        c->buy(quarter);
        // buy() starts the payment without waiting for it. The opened page is the sign that the
        // initiate request has been sent and answered.
        QVERIFY(settleWithPeer(*clock, [&] { return !browser->opened.isEmpty(); }));
        const QJsonObject body = jsonBodyOf(api.onlyRequest(kInitiate));
        QCOMPARE(body.value(QStringLiteral("type")).toString(), QStringLiteral("pay_quarter"));
        // The key has to be left out altogether; an empty string would still count as contained.
        QVERIFY(!body.contains(QStringLiteral("discount_code")));
    }

    // --- the launch --------------------------------------------------------

    void initiateAnswers_data()
    {
        // The mode is the sandbox's way of answering the initiate request. A relative or absolute
        // URL in a usable answer is opened; a status of 201 or an empty URL leads to the request
        // page instead.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("opened"); // "page", "absolute page" or "fallback"
        QTest::newRow("relative URL") << "relative" << "page";
        QTest::newRow("absolute URL") << "absolute" << "absolute page";
        QTest::newRow("status 201") << "status201" << "fallback";
        QTest::newRow("empty URL") << "empty" << "fallback";
    }
    void initiateAnswers()
    {
        QFETCH(QString, mode);
        QFETCH(QString, opened);
        api.signIn();
        knobs({{"initiate", mode}});
        PlanPaymentLauncher &launcher = locator().get<PlanPaymentLauncher>();
        // These rows look only at the address that is opened, so the browser is left without a
        // choice to make on the page.
        browser->choice.clear();
        runWithPeer(*clock, launcher.launch(QStringLiteral("TAK ف"), QStringLiteral("pay_monthly")));
        QCOMPARE(browser->opened.size(), 1);
        const QUrl page = browser->opened.first();
        const QString localBase = DotEnv::instance().value(QStringLiteral("PAYMENT_DEFAULT_API_BASE"));
        if (opened == QLatin1String("page")) {
            QVERIFY2(page.toString().startsWith(localBase + QStringLiteral("/pay/")), qPrintable(page.toString()));
        } else if (opened == QLatin1String("absolute page")) {
            QVERIFY(page.toString().startsWith(localBase + QStringLiteral("/pay/")));
        } else {
            QVERIFY2(page.toString().startsWith(localBase + QStringLiteral("/api/payments/web/request?type=pay_monthly&token=")),
                     qPrintable(page.toString()));
            // The fully encoded form is needed here, because the default text form shows some
            // characters decoded. A space must appear as %20 and the Persian letter as its two
            // UTF-8 bytes, D9 81.
            QVERIFY(page.toString(QUrl::FullyEncoded).contains(QStringLiteral("discount_code=TAK%20%D9%81")));
        }
        const QJsonObject initiate = api.onlyRequest(kInitiate);
        const QJsonObject headers = initiate.value(QStringLiteral("headers")).toObject();
        // The user is signed in, yet the initiate request must go out without an authorization
        // header.
        QVERIFY(!headers.contains(QStringLiteral("authorization")));
        QCOMPARE(headers.value(QStringLiteral("x-app-features")).toString(), QStringLiteral("adm_download"));
        QVERIFY(headers.contains(QStringLiteral("x-app-version")));
        QVERIFY(headers.contains(QStringLiteral("x-app-build")));
        QCOMPARE(jsonBodyOf(initiate).value(QStringLiteral("discount_code")).toString(), QStringLiteral("TAK ف"));
        // Checked for every row, because the busy flag and the waiting dialog have to be released
        // on the fallback path as well. A flag left set would block the next launch.
        QVERIFY(!launcher.isLaunching());
        QCOMPARE(overlay->dialogCount(), 0);
    }

    // A slow initiate gives way to the request page after 20 s; a second
    // launch meanwhile does nothing.
    void slowInitiateAndOneLaunchAtATime()
    {
        api.signIn();
        // The delay is far longer than the launcher's 20 s limit, so the answer cannot arrive in
        // time and decide the result.
        knobs({{"slow_ms", 60000}});
        PlanPaymentLauncher &launcher = locator().get<PlanPaymentLauncher>();
        browser->choice.clear();
        // Shared with the coroutine, because a failing check returns from this function while the
        // launch may still be running and about to set the flag.
        auto done = std::make_shared<bool>(false);
        // The launcher and the flag are passed as parameters and not captured. Parameters are kept
        // in the coroutine's frame, while captures would live in the temporary lambda, which is
        // gone once this statement ends.
        [](PlanPaymentLauncher &l, std::shared_ptr<bool> d) -> QCoro::Task<> {
            co_await l.launch(std::nullopt, QStringLiteral("pay_monthly"));
            *d = true;
        }(launcher, done);
        // Waiting for the request to arrive puts the second launch in the middle of the first,
        // when the busy flag and the dialog are both up.
        QVERIFY(settleWithPeer(*clock, [&] { return api.requests(kInitiate).size() == 1; }, 5000));
        QVERIFY(launcher.isLaunching());
        QCOMPARE(overlay->dialogCount(), 1);
        // Uses another plan id and runs to its end at once. The request count, still 1 at the end,
        // shows that it was dropped and not queued.
        runWithPeer(*clock, launcher.launch(std::nullopt, QStringLiteral("pay_yearly")));
        // 25 s leaves room for the 20 s limit and for opening the request page after it.
        QVERIFY(settleWithPeer(*clock, [&] { return *done; }, 25000));
        QCOMPARE(api.requests(kInitiate).size(), 1);
        QCOMPARE(browser->opened.size(), 1);
        QVERIFY(browser->opened.first().path().endsWith(QStringLiteral("/api/payments/web/request")));
        QCOMPARE(overlay->dialogCount(), 0);
    }

    void noPayerTokenNoDialog()
    {
        // There is no signIn() in this test, so no payer can be found. That check has to come
        // before the dialog, or the dialog would flash up for a launch that cannot go ahead.
        PlanPaymentLauncher &launcher = locator().get<PlanPaymentLauncher>();
        runWithPeer(*clock, launcher.launch(std::nullopt, QStringLiteral("pay_monthly")));
        QCOMPARE(snackMessage(), QStringLiteral("کاربر معتبر پیدا نشد. یک‌بار خروج و ورود کنید."));
        QCOMPARE(overlay->dialogCount(), 0);
        QCOMPARE(api.requests(kInitiate).size(), 0);
    }

    void addonChecksInOrder_data()
    {
        // Each row fails its own check and, except for the last, later ones too, so the message
        // proves the order. The first row is also active and not purchasable, yet the missing
        // add-on id is reported. A single space counts as missing for both ids.
        QTest::addColumn<QString>("addonId");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("purchasable");
        QTest::addColumn<QString>("planId");
        QTest::addColumn<QString>("message");
        QTest::newRow("no add-on id") << " " << true << false << "" << "پلن ADM برای این اشتراک در دسترس نیست.";
        QTest::newRow("active") << "adm" << true << false << "" << "ADM برای حساب شما فعال است.";
        QTest::newRow("not purchasable") << "adm" << false << false << "" << "برای فعال‌سازی ADM باید اشتراک فعال هم‌مدت داشته باشید.";
        QTest::newRow("no base plan") << "adm" << false << true << " " << "شناسه پلن پایه نامعتبر است.";
    }
    void addonChecksInOrder()
    {
        QFETCH(QString, addonId);
        QFETCH(bool, active);
        QFETCH(bool, purchasable);
        QFETCH(QString, planId);
        QFETCH(QString, message);
        api.signIn();
        PlanData plan;
        plan.id = planId;
        PlanAdmAddon addon;
        addon.admPlanId = addonId;
        addon.alreadyActive = active;
        addon.canPurchase = purchasable;
        plan.admAddon = addon;
        runWithPeer(*clock, locator().get<PlanPaymentLauncher>().buyAdmAddon(plan, std::nullopt));
        QCOMPARE(snackMessage(), message);
        QCOMPARE(api.requests(kInitiate).size(), 0);
    }

    // --- return and result -----------------------------------------------

    // Signed in, a code applied, the 30-day plan bought and paid in the
    // browser: the return link brings the result page up, activated.
    void paidPlanEndToEnd()
    {
        api.signIn();
        // Starting from a free account makes the activation a change that the result check can
        // detect.
        sandbox().control(QStringLiteral("POST"), QStringLiteral("subscription"), {{"state", "free"}});
        PlanScreenController *c = openPlans();
        QVERIFY(runWithPeer(*clock, c->submitDiscountCode(QStringLiteral("SAVE20"))));
        c->buy(indexOfPlan(*c, QStringLiteral("pay_monthly")));
        // No choice was set, so the browser pays and sends its link. The route changes only once
        // that link has come through the socket and been handled.
        QVERIFY(settleWithPeer(*clock, [] { return Router::instance().currentRoute() == QLatin1String("/PlanPaid"); }));
        QCOMPARE(jsonBodyOf(api.onlyRequest(kInitiate)).value(QStringLiteral("discount_code")).toString(), QStringLiteral("SAVE20"));

        PlanPaidPage page;
        // The page object is built by hand from the router's entry, which carries the return
        // context; setPage() therefore has to come before returnContext() and startCheck().
        page.setPage(Router::instance().currentEntry());
        QVERIFY(page.returnContext().paymentId);
        page.startCheck();
        PlanScreenController *checked = page.controller();
        QVERIFY(settleWithPeer(*clock, [&] { return checked->verifyOutcome() != SubscriptionVerifyOutcome::loading; }));
        QCOMPARE(checked->verifyOutcome(), SubscriptionVerifyOutcome::activated);
        QVERIFY(checked->isPremium());
        QVERIFY(localStoreFlag(QStringLiteral("is_premium")));
        // The flag is stored per payment id. It is what lets a repeated link be recognised below.
        QVERIFY(localStoreFlag(QStringLiteral("payment_return_handled_") + *page.returnContext().paymentId));

        // The same link again changes nothing.
        const int depth = Router::instance().depth();
        QVERIFY(AppLinks::sendToRunningInstance(kLinkSocket, {browser->returnLinks.first()}));
        // The condition is never true, so this lets the full 3000 ms pass to give a wrongly
        // handled link time to act. The result is left unchecked because running out of time is
        // what is expected.
        settleWithPeer(*clock, [] { return false; }, 3000);
        QCOMPARE(Router::instance().depth(), depth);
    }

    void failedAndReceiptReturns_data()
    {
        QTest::addColumn<QString>("choice");
        // The most account reads that the result page may make before it gives up: two for a
        // failed payment, three for a receipt that is waiting for approval.
        QTest::addColumn<int>("checks");
        QTest::addColumn<QString>("message");
        QTest::newRow("failed") << "fail" << 2 << "پرداخت در درگاه تأیید نشد یا هنوز در حساب شما ثبت نشده است.";
        QTest::newRow("receipt") << "receipt" << 3 << "رسید شما ثبت شده است، اما هنوز توسط کارشناس تأیید نشده است. پس از تأیید، اشتراک به‌صورت خودکار فعال می‌شود.";
    }
    void failedAndReceiptReturns()
    {
        QFETCH(QString, choice);
        QFETCH(int, checks);
        QFETCH(QString, message);
        api.signIn();
        sandbox().control(QStringLiteral("POST"), QStringLiteral("subscription"), {{"state", "free"}});
        browser->choice = choice;
        PlanScreenController *c = openPlans();
        const QString me = QStringLiteral("/api/auth/me");
        // Counted before buy(), so the launch's own account read can be recognised and waited for.
        // Without that wait it could arrive late and be counted as one of the page's checks.
        const int beforeLaunch = api.requests(me).size();
        c->buy(indexOfPlan(*c, QStringLiteral("pay_monthly")));
        QVERIFY(settleWithPeer(*clock, [] { return Router::instance().currentRoute() == QLatin1String("/PlanPaid"); }));
        // The launch refreshed its "before" snapshot from the server; only
        // the result page's checks count.
        QVERIFY(settleWithPeer(*clock, [&] { return api.requests(me).size() > beforeLaunch; }));
        const int before = api.requests(me).size();
        PlanPaidPage page;
        page.setPage(Router::instance().currentEntry());
        page.startCheck();
        PlanScreenController *checked = page.controller();
        // Waits for the page to stop loading, with a longer limit because the check may ask the
        // server several times before it settles on "not activated".
        QVERIFY(settleWithPeer(*clock, [&] { return checked->verifyStatus() != PlanScreenController::PageStatus::loading; }, 20000));
        QCOMPARE(checked->verifyOutcome(), SubscriptionVerifyOutcome::notActivated);
        QCOMPARE(checked->notActivatedMessage(), message);
        QVERIFY(api.requests(me).size() - before <= checks);
    }

    void fallbackPagePaidTheSameWay()
    {
        api.signIn();
        sandbox().control(QStringLiteral("POST"), QStringLiteral("subscription"), {{"state", "free"}});
        knobs({{"initiate", "status201"}});
        PlanScreenController *c = openPlans();
        c->buy(indexOfPlan(*c, QStringLiteral("pay_monthly")));
        QVERIFY(settleWithPeer(*clock, [] { return Router::instance().currentRoute() == QLatin1String("/PlanPaid"); }));
        // Confirms that the purchase really went through the request page, since the activation
        // below would look the same after an ordinary launch.
        QVERIFY(browser->opened.first().path().endsWith(QStringLiteral("/api/payments/web/request")));
        PlanPaidPage page;
        page.setPage(Router::instance().currentEntry());
        page.startCheck();
        QVERIFY(settleWithPeer(*clock, [&] { return page.controller()->verifyOutcome() != SubscriptionVerifyOutcome::loading; }));
        QCOMPARE(page.controller()->verifyOutcome(), SubscriptionVerifyOutcome::activated);
    }

    // A forged id the server does not know leaves no handled flag, so the
    // genuine return of that id is still taken later.
    void forgedIdLeavesNoFlag()
    {
        api.signIn();
        // The returned pointer is not needed; the call puts a controller in the registry for the
        // return link to reuse.
        openPlans();
        QVERIFY(AppLinks::sendToRunningInstance(
            kLinkSocket, {QUrl(QStringLiteral("lunaveo://payment-return?type=gateway&status=success&payment_id=forged1"))}));
        QVERIFY(settleWithPeer(*clock, [] { return Router::instance().currentRoute() == QLatin1String("/PlanPaid"); }));
        QVERIFY(!localStoreFlag(QStringLiteral("payment_return_handled_forged1")));
    }

    // A link without an id is flagged under its hash: the same text again
    // does nothing, one character more is handled.
    void linksWithoutId()
    {
        api.signIn();
        openPlans();
        const QUrl link(QStringLiteral("lunaveo://payment-return?type=gateway&status=failed"));
        QVERIFY(AppLinks::sendToRunningInstance(kLinkSocket, {link}));
        QVERIFY(settleWithPeer(*clock, [] { return Router::instance().currentRoute() == QLatin1String("/PlanPaid"); }));
        // Leaves the result page, so that handling the repeated link would show up as a change of
        // route.
        Router::instance().back();
        QVERIFY(AppLinks::sendToRunningInstance(kLinkSocket, {link}));
        settleWithPeer(*clock, [] { return false; }, 3000);
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/plans"));
        // The extra parameter changes none of the fields in the link, only its text and therefore
        // its hash, so the link counts as new.
        QVERIFY(AppLinks::sendToRunningInstance(kLinkSocket, {QUrl(link.toString() + QStringLiteral("&x=1"))}));
        QVERIFY(settleWithPeer(*clock, [] { return Router::instance().currentRoute() == QLatin1String("/PlanPaid"); }));
    }

    // An AI-token purchase paid while the app runs: the tokens are stored
    // and the token page is opened.
    void paidCreditReturn()
    {
        api.signIn();
        const QVariantMap answer = runWithPeer(*clock, locator().get<V2AiAssistantService>().purchaseCredit(QStringLiteral("cp_small")));
        // The id is stored before the browser opens the page, because the return is expected to
        // find it and clear it.
        runWithPeer(*clock, savePendingCreditPayment(answer.value(QStringLiteral("payment_id")).toString()));
        // Text that is missing or not a number reads as 0, so the comparison below also works for
        // an account with no stored balance.
        const int before = localStoreAsText(QStringLiteral("ai_tokens_remaining")).toInt();
        QVERIFY(browser->launch(QUrl(answer.value(QStringLiteral("payment_url")).toString())));
        QVERIFY(settleWithPeer(*clock, [] { return Router::instance().currentRoute() == QLatin1String("/credit-purchase"); }));
        QVERIFY(localStoreAsText(QStringLiteral("ai_tokens_remaining")).toInt() >= before + 5000);
        QVERIFY(!readPendingCreditPayment());
        QCOMPARE(snackTitle(), QStringLiteral("پرداخت موفق"));
    }

    // Paid while the app was closed: the stored id is confirmed at the
    // next check and removed.
    void storedCreditPaymentConfirmed()
    {
        api.signIn();
        const QVariantMap answer = runWithPeer(*clock, locator().get<V2AiAssistantService>().purchaseCredit(QStringLiteral("cp_small")));
        const QString id = answer.value(QStringLiteral("payment_id")).toString();
        runWithPeer(*clock, savePendingCreditPayment(id));
        // Completes the payment on the server without opening the browser, so no return link
        // arrives and only the stored id can lead to the confirmation.
        knobs({{"complete", QJsonObject{{"payment_id", id}, {"choice", "pay"}}}});
        QVERIFY(runWithPeer(*clock, checkStoredCreditPayment(4)));
        QVERIFY(!readPendingCreditPayment());
    }
};

QTEST_MAIN(TestItPlansPayments)
#include "tst_it_plans_payments.moc"
