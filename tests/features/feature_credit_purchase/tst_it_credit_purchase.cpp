/*
 * Takes CreditPurchaseController from loading its packages and balance, through starting a
 * payment, to checking a payment left pending. Requests go to a sandbox server, while opened URLs
 * and snack messages are read back from a recording launcher and an overlay host that init() puts
 * in the locator. A page test first sets its sandbox answers and settings, then calls open(),
 * which builds the controller and waits for the first load. Further controller tasks are driven
 * with the fake clock, and cleanup() takes the setup down after each test.
 */
#include "app/core/services/local_store.h"
#include "app/core/services/payment_return.h"
#include "app/core/services/seams_messages.h"
#include "app/features/feature_credit_purchase/presentation/credit_purchase_controller.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/peer_settle.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/sandbox_session.h"
#include "toolkit/controller_registry.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// The AI-token page's controller against the sandbox.
class TestItCreditPurchase : public QObject
{
    Q_OBJECT

    SandboxApi api;
    std::unique_ptr<FakeClock> clock;
    std::shared_ptr<OverlayHost> overlay;
    std::shared_ptr<RecordingLauncher> launcher;
    // Built by open() and not by init(), so that a test can still change settings and sandbox
    // answers before the first load.
    std::unique_ptr<CreditPurchaseController> controller;

    const Sandbox &sandbox() const { return api.sandbox(); }
    QString snackMessage() const { return overlay->snackProperties().value(QStringLiteral("message")).toString(); }
    QString snackTitle() const { return overlay->snackProperties().value(QStringLiteral("title")).toString(); }

    // Waits until loading has ended and a subscription request has gone out. A request sent is not
    // yet a balance applied, so a test that reads the balance has to wait for it separately, as
    // unlimitedBalance() does.
    CreditPurchaseController &open()
    {
        controller = std::make_unique<CreditPurchaseController>();
        settleWithPeer(*clock, [&] { return !controller->isLoading() && api.requests(QStringLiteral("/api/subscription")).size() > 0; });
        return *controller;
    }
    // Needs open() first and a non-empty package list. Returns an empty string when the purchase
    // left no pending id, so callers check for that before using it.
    QString buyCredit()
    {
        runWithPeer(*clock, controller->purchase(controller->packages().first()));
        return controller->pendingPaymentId().value_or(QString());
    }

private Q_SLOTS:
    void init()
    {
        api.start();
        // Set again for each test, because legacyModeShowsTheErrorView() switches the shared
        // setting off.
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("true"));
        clock = std::make_unique<FakeClock>(QDateTime::currentDateTime());
        overlay = std::make_shared<OverlayHost>();
        locator().put<OverlayHost>(overlay);
        launcher = std::make_shared<RecordingLauncher>();
        locator().put<UrlLauncher>(launcher);
        Router::instance().resetForTest();
        Router::instance().toNamed(QStringLiteral("/credit-purchase"));
        api.signIn();
    }
    void cleanup()
    {
        // The controller goes first, while the clock and the sandbox it was driven with still
        // exist.
        controller.reset();
        Router::instance().resetForTest();
        clock.reset();
        api.stop();
    }

    // Whole numbers get a comma between groups of three digits; a decimal or a text that is no
    // number comes back unchanged.
    void formatsPrices_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("text");
        QTest::newRow("millions") << "1500000" << "1,500,000";
        QTest::newRow("hundreds") << "999" << "999";
        QTest::newRow("decimal") << "12.5" << "12.5";
        QTest::newRow("not a number") << "abc" << "abc";
    }
    void formatsPrices()
    {
        QFETCH(QString, price);
        QFETCH(QString, text);
        QCOMPARE(formatCreditPrice(price), text);
    }

    // Of the four items, the second has no id and "c" has a credit of 0, so both are dropped. "d"
    // stays although its amount is spelled creditAmount and is the text "150", which leaves "a"
    // and "d".
    void offersOnlyPackagesWithIdAndCredit()
    {
        sandbox().setAnswer(QJsonObject{
            {"path", "/api/ai/credit-packages"},
            {"json", QJsonObject{{"items", QJsonArray{QJsonObject{{"id", "a"}, {"credit_amount", 10}},
                                                     QJsonObject{{"credit_amount", 10}},
                                                     QJsonObject{{"id", "c"}, {"credit_amount", 0}},
                                                     QJsonObject{{"id", "d"}, {"creditAmount", "150"}}}}}}});
        CreditPurchaseController &c = open();
        QCOMPARE(c.packageCount(), 2);
        QCOMPARE(c.packages().at(1).id, QStringLiteral("d"));
        QVERIFY(!c.hasError());
    }

    // A remaining count of -1 stands for no limit and becomes the fixed balance 999999.
    void unlimitedBalance()
    {
        sandbox().setAnswer(QJsonObject{{"path", "/api/subscription"},
                                        {"json", QJsonObject{{"status", "active"}, {"is_active", true}, {"expiresAt", "2099-01-01T00:00:00Z"},
                                                             {"quota", QJsonObject{{"ai_tokens_remaining", -1}}}}}});
        CreditPurchaseController &c = open();
        // The balance is 0 until the subscription answer is applied, which may be after open()
        // returns.
        QVERIFY(settleWithPeer(*clock, [&] { return c.balance() != 0; }));
        QCOMPARE(c.balance(), 999999);
    }

    // The setting has to change before open() builds the controller. The page then ends in its
    // error state without having asked for packages.
    void legacyModeShowsTheErrorView()
    {
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("false"));
        CreditPurchaseController &c = open();
        QVERIFY(c.hasError());
        QCOMPARE(c.balance(), 0);
        QCOMPARE(api.requests(QStringLiteral("/api/ai/credit-packages")).size(), 0);
    }

    // A relative payment URL opens on the current API base; the pending id
    // is stored before the page opens; a second purchase meanwhile is
    // ignored.
    void purchaseOpensThePage()
    {
        sandbox().control(QStringLiteral("POST"), QStringLiteral("payments"), QJsonObject{{"credit_url", "relative"}});
        CreditPurchaseController &c = open();
        // The first purchase is kept as an unfinished task, so the second one runs while it is
        // still under way. Awaiting the first at once would make them two purchases in a row and
        // leave the guard untested.
        auto first = c.purchase(c.packages().first());
        runWithPeer(*clock, c.purchase(c.packages().last()));
        runWithPeer(*clock, std::move(first));
        QCOMPARE(api.requests(QStringLiteral("/api/ai/credit/purchase")).size(), 1);
        QCOMPARE(launcher->launched.size(), 1);
        QVERIFY2(launcher->launched.first().toString().startsWith(sandbox().url() + QStringLiteral("/pay/ai-credit/")),
                 qPrintable(launcher->launched.first().toString()));
        QCOMPARE(readPendingCreditPayment(), c.pendingPaymentId());
        QVERIFY(!c.isPurchasing());
    }

    // A settled payment is recognised at the first status call, and its stored id is removed
    // whether it was paid or canceled. Without a settlement the check gives up after six calls and
    // keeps the id, so the payment can be checked again.
    void pendingChecks_data()
    {
        QTest::addColumn<QString>("choice"); // "": never settled
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("idKept");
        QTest::addColumn<int>("statusCalls");
        QTest::newRow("paid") << "pay" << true << false << 1;
        QTest::newRow("canceled") << "cancel" << false << false << 1;
        QTest::newRow("no answer") << "" << false << true << 6;
    }
    void pendingChecks()
    {
        QFETCH(QString, choice);
        QFETCH(bool, confirmed);
        QFETCH(bool, idKept);
        QFETCH(int, statusCalls);
        CreditPurchaseController &c = open();
        const QString id = buyCredit();
        QVERIFY(!id.isEmpty());
        // Settles the payment on the sandbox before the check starts; with an empty choice it
        // stays open there.
        if (!choice.isEmpty())
            sandbox().control(QStringLiteral("POST"), QStringLiteral("payments"),
                              QJsonObject{{"complete", QJsonObject{{"payment_id", id}, {"choice", choice}}}});
        QCOMPARE(runWithPeer(*clock, c.checkPendingPayment()), confirmed);
        // Only the presence of an id is compared, in the local store and in the controller, which
        // have to agree.
        QCOMPARE(bool(readPendingCreditPayment()), idKept);
        QCOMPARE(bool(c.pendingPaymentId()), idKept);
        QCOMPARE(api.requests(QStringLiteral("/api/payments/") + id + QStringLiteral("/return-status")).size(), statusCalls);
        if (confirmed) {
            QCOMPARE(snackTitle(), QStringLiteral("✅ پرداخت موفق"));
            // The balance in the message has to be the one written to the local store, so the
            // expected text is built from the stored value.
            const QString remaining = localStoreAsText(QStringLiteral("ai_tokens_remaining"));
            QCOMPARE(snackMessage(), QStringLiteral("توکن‌های خریداری‌شده اضافه شد. موجودی: ") + remaining + QStringLiteral(" توکن"));
            QVERIFY(remaining.toLongLong() >= 5000);
        }
    }

    // Without a stored id the check answers false and sends no payment request.
    void noPendingIdAsksNothing()
    {
        CreditPurchaseController &c = open();
        QVERIFY(!runWithPeer(*clock, c.checkPendingPayment()));
        QVERIFY(api.requests(QStringLiteral("/api/payments/")).isEmpty());
    }
};

// Generates main(). The .moc include below is needed because the Q_OBJECT class is declared in a
// .cpp.
QTEST_MAIN(TestItCreditPurchase)
#include "tst_it_credit_purchase.moc"
