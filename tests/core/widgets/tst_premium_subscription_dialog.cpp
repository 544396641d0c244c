/*
 * Calls showPremiumSubscriptionDialog() against a presenter that records what it is asked to show
 * and gives back a scripted answer, then checks the properties handed over, the route left current
 * and the ad callback. init() gives each test fresh services, a fresh fake and a router standing
 * on home, so a test only has to set `answer` or `holdAnswers` before it shows the dialog.
 */
#include "app/core/routes/app_routes.h"
#include "app/core/widgets/premium_subscription_dialog.h"
#include "tests/support/fake_dialog_presenter.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "toolkit/router.h"

#include <QTest>

// The premium offer: what it hands its view, and what each way of closing it
// does.
class TestPremiumSubscriptionDialog : public QObject
{
    Q_OBJECT

    std::shared_ptr<FakeDialogPresenter> presenter;

private Q_SLOTS:
    void initTestCase() { registerAppRoutes(Router::instance()); }
    void init()
    {
        installCoreServices();
        // Put in after installCoreServices(), so the fake is the last one registered under
        // DialogPresenter and is the one the dialog finds.
        presenter = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
        Router::instance().resetForTest();
        Router::instance().toNamed(AppRoutes::home);
    }
    void cleanup() { Router::instance().resetForTest(); }

    // Each answer of the view: the route left current and whether the ad
    // action ran.
    void answers_data()
    {
        QTest::addColumn<bool>("offerAd");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("adRuns");
        QTest::newRow("later") << false << QVariant(QStringLiteral("later")) << AppRoutes::home << 0;
        QTest::newRow("subscribe opens the plans") << false << QVariant(QStringLiteral("subscribe")) << AppRoutes::plans
                                                   << 0;
        // An invalid QVariant stands for closing without a choice; offering the ad must not make
        // that run it, so adRuns stays 0.
        QTest::newRow("barrier with the ad offered") << true << QVariant() << AppRoutes::home << 0;
        QTest::newRow("watch with an ad") << true << QVariant(QStringLiteral("watch_with_ads")) << AppRoutes::home << 1;
        QTest::newRow("subscribe with the ad offered") << true << QVariant(QStringLiteral("subscribe"))
                                                       << AppRoutes::plans << 0;
    }
    void answers()
    {
        QFETCH(bool, offerAd);
        QFETCH(QVariant, answer);
        QFETCH(QString, route);
        QFETCH(int, adRuns);
        presenter->answer = answer;
        int ran = 0;
        // Left empty, the function means that no ad is offered: `watchWithAds` is expected to be
        // true exactly when a callback was given.
        std::function<void()> onAd;
        if (offerAd)
            onAd = [&ran] { ++ran; };
        runTask(showPremiumSubscriptionDialog(PremiumSubscriptionDialog::defaultTitle,
                                              PremiumSubscriptionDialog::defaultMessage, onAd));
        // Must come before at(0): a failed QCOMPARE leaves the function, so an empty list is never
        // indexed.
        QCOMPARE(presenter->shown.size(), 1);
        const QVariantMap properties = presenter->shown.at(0).properties;
        QCOMPARE(presenter->shown.at(0).dialog, QStringLiteral("PremiumSubscriptionDialog"));
        QCOMPARE(properties.value(QStringLiteral("watchWithAds")).toBool(), offerAd);
        QCOMPARE(Router::instance().currentRoute(), route);
        QCOMPARE(ran, adRuns);
    }

    // "خرید اشتراک" on top of the plans page, by its route or pushed
    // directly, opens nothing more.
    void subscribeOnThePlansPage_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::newRow("opened as /plans") << false;
        QTest::newRow("pushed as /PlanScreen") << true;
    }
    void subscribeOnThePlansPage()
    {
        QFETCH(bool, direct);
        Router &router = Router::instance();
        if (direct)
            router.push(QStringLiteral("PlanScreen"), QStringLiteral("RoutePlaceholder"));
        else
            router.toNamed(AppRoutes::plans);
        // Taken with the plans page already on top, so a second plans page would show as depth +
        // 1.
        const int depth = router.depth();
        presenter->answer = QStringLiteral("subscribe");
        runTask(showPremiumSubscriptionDialog());
        QCOMPARE(router.depth(), depth);
    }

    // The awaited dialog completes when it is dismissed later.
    void dismissedLater()
    {
        presenter->holdAnswers = true;
        // Started without waiting, because the held answer comes only with closeTopDialog() below.
        const auto shown = startTask(showPremiumSubscriptionDialog());
        QVERIFY(!shown->done);
        presenter->closeTopDialog();
        // Retries while the event loop runs, as the task may complete a little after the dialog
        // closes.
        QTRY_VERIFY(shown->done);
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::home);
        shown->take();
    }
};

QTEST_MAIN(TestPremiumSubscriptionDialog)
#include "tst_premium_subscription_dialog.moc"
