/*
 * Runs the promo strip controller's load in three situations: the legacy API, a working v2 API and
 * a v2 API that answers 500. Each slot picks the server generation first, then builds its own
 * controller and runs the load to its end. The load counts as done in all three cases, but items
 * appear just in the working v2 case.
 */
#include "app/features/feature_profile/presentation/profile_promo_strip_controller.h"
#include "tests/support/sandbox_session.h"

#include <QTest>

// The profile layout's promo strip against the sandbox.
class TestItProfilePromoStrip : public QObject
{
    Q_OBJECT

    SandboxApi api;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    void init()
    {
        api.start();
        api.signIn();
    }
    void cleanup()
    {
        api.stop();
    }

    void legacyRequestsNothing()
    {
        api.useLegacyApi(true);
        // Empties the request log, so that the list compared below holds what the load itself
        // sent.
        api.sandbox().control(QStringLiteral("DELETE"), QStringLiteral("log"));
        ProfilePromoStripController strip;
        runTask(strip._load());
        QVERIFY(strip.loaded());
        QCOMPARE(strip.items()->count(), 0);
        QCOMPARE(api.apiRequests(), QStringList());
    }

    void v2ShowsThePromoSections()
    {
        api.useLegacyApi(false);
        ProfilePromoStripController strip;
        runTask(strip._load());
        QVERIFY(strip.loaded());
        QVERIFY(strip.items()->count() > 0);
        const QVariantMap first = strip.items()->data(strip.items()->index(0), PromoSectionListModel::SectionRole).toMap();
        QVERIFY(!first.isEmpty());
        QCOMPARE(api.requests("/api/layouts/profile").size(), 1);
    }

    void failureShowsNothing()
    {
        api.useLegacyApi(false);
        // The 500 is scripted for each base of the sandbox, so the load meets it whichever base it
        // asks.
        for (int base = 0; base < api.sandbox().baseCount(); ++base)
            api.sandbox().setAnswer(base, QJsonObject{{"path", "/api/layouts/profile"}, {"status", 500}, {"json", QJsonObject{}}});
        ProfilePromoStripController strip;
        runTask(strip._load());
        // A failure still ends the load: it counts as loaded with no items, and the task finishes
        // normally.
        QVERIFY(strip.loaded());
        QCOMPARE(strip.items()->count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestItProfilePromoStrip)
#include "tst_it_profile_promo_strip.moc"
