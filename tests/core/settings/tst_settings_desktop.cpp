/*
 * Checks the rules behind the desktop settings pages without drawing them: width limits, what a
 * sidebar item or the back button does to the route stack, and the account and subscription texts.
 * Navigation tests write the sign-in flag, call the shell's functions and read the router and the
 * overlay host. Each test starts with a new store and home as the only page, so stack depths count
 * from one.
 */
#include "app/core/routes/app_routes.h"
#include "app/core/resources/alert_mode.h"
#include "app/core/services/stored_keys.h"
#include "app/core/settings/settings_desktop_shell.h"
#include "platform/dotenv.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

#include <QTest>

// The settings shell's rules: its breakpoints, the sidebar's navigation and
// back button, and the account card's texts.
class TestSettingsDesktop : public QObject
{
    Q_OBJECT

    std::optional<TempKeyValueStore> store;
    // Shared with the locator, so messages opened by the code under test can be read here.
    std::shared_ptr<OverlayHost> overlay;

    void signIn(bool signedIn)
    {
        store->store().write(StoredKeys::logined, signedIn);
    }
    // Yields an empty string when the property is missing.
    QString snack(const QString &key) const { return overlay->snackProperties().value(key).toString(); }

private Q_SLOTS:
    void initTestCase()
    {
        registerAppRoutes(Router::instance());
        // The legacy sign-in flag is enough to count as signed in.
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("false"));
    }
    void init()
    {
        store.emplace();
        installCoreServices();
        overlay = std::make_shared<OverlayHost>();
        // Has to follow installCoreServices, which puts in a host of its own; in the other order
        // the tests would be watching the wrong one.
        locator().put<OverlayHost>(overlay);
        Router::instance().resetForTest();
        Router::instance().toNamed(AppRoutes::home);
    }
    void cleanup()
    {
        Router::instance().resetForTest();
        store.reset();
    }

    // Each limit is tested on both sides. The sidebar is compact below 1080, at 86 instead of 264.
    // The frame box has no width of its own up to 600; above that it takes the available width,
    // capped by the second argument: 601 stays 601, while 1400 becomes 780.
    void breakpoints()
    {
        QVERIFY(SettingsDesktop::sidebarCompact(1079));
        QVERIFY(!SettingsDesktop::sidebarCompact(1080));
        QCOMPARE(SettingsDesktop::sidebarWidth(1079), 86.0);
        QCOMPARE(SettingsDesktop::sidebarWidth(1080), 264.0);
        QCOMPARE(SettingsDesktop::frameBoxWidth(600, 780), std::nullopt);
        QCOMPARE(SettingsDesktop::frameBoxWidth(601, 780), std::optional<qreal>(601));
        QCOMPARE(SettingsDesktop::frameBoxWidth(1400, 780), std::optional<qreal>(780));
        SettingsDesktopLogic logic;
        QVERIFY(!logic.heroInOneRow(619));
        QVERIFY(logic.heroInOneRow(620));
    }

    // The highlighted item does nothing; another replaces the page (the
    // stack does not deepen), so back returns to what was open before.
    void sidebarWhenSignedIn()
    {
        signIn(true);
        Router &router = Router::instance();
        router.toNamed(AppRoutes::plans);
        // Two at this point: home with plans on top. Neither sidebar call may change it.
        const int depth = router.depth();

        SettingsDesktop::openSectionRoute(AppRoutes::plans);
        QCOMPARE(router.depth(), depth);
        QCOMPARE(router.currentRoute(), AppRoutes::plans);

        SettingsDesktop::openSectionRoute(AppRoutes::savedWatchlist);
        QCOMPARE(router.depth(), depth);
        QCOMPARE(router.currentRoute(), AppRoutes::savedWatchlist);

        SettingsDesktop::goBack();
        // Landing on home and not on plans proves that the saved list took the place of plans.
        QCOMPARE(router.currentRoute(), AppRoutes::home);
        QCOMPARE(overlay->snackId(), 0);
    }

    // Signed out: the message in the information style and the sign-in
    // page; the overview item (back) first closes the message.
    void sidebarWhenSignedOut()
    {
        signIn(false);
        Router &router = Router::instance();
        router.toNamed(AppRoutes::plans);
        SettingsDesktop::openSectionRoute(AppRoutes::addDevice);
        // The title says "error", yet the mode checked below is the information style, so the two
        // must not be derived from each other.
        QCOMPARE(snack(QStringLiteral("title")), QStringLiteral("خطا"));
        QCOMPARE(snack(QStringLiteral("message")),
                 QStringLiteral("برای دسترسی به تنظیمات ابتدا وارد حساب کاربری خود شوید"));
        // The mode travels as a plain integer in the property map and is cast back for the
        // comparison.
        QCOMPARE(AlertMode(overlay->snackProperties().value(QStringLiteral("mode")).toInt()), AlertMode::info);
        QCOMPARE(router.currentRoute(), AppRoutes::loginScreen);

        // The first call only closes the message and leaves the page alone; it takes a second one
        // to leave sign-in. Plans is still below it, so the sign-in page was added on top and did
        // not replace it.
        SettingsDesktop::goBack();
        QCOMPARE(overlay->snackId(), 0);
        QCOMPARE(router.currentRoute(), AppRoutes::loginScreen);
        SettingsDesktop::goBack();
        QCOMPARE(router.currentRoute(), AppRoutes::plans);
    }

    // Back with nothing below does nothing.
    void backAtTheBottom()
    {
        // Leaves a single page, so a back that popped regardless would empty the stack.
        Router::instance().resetForTest();
        Router::instance().toNamed(AppRoutes::home);
        SettingsDesktop::goBack();
        QCOMPARE(Router::instance().depth(), 1);
    }

    void subscriptionBadge_data()
    {
        QTest::addColumn<bool>("premium");
        QTest::addColumn<QDateTime>("expiry");
        QTest::addColumn<QString>("text");
        QTest::newRow("free") << false << QDateTime() << "اشتراک رایگان";
        QTest::newRow("premium without expiry") << true << QDateTime() << "اشتراک فعال";
        // 21 March 2025 is the first day of 1404.
        QTest::newRow("premium until Nowruz") << true << QDateTime(QDate(2025, 3, 21), QTime(10, 0))
                                              << "اشتراک فعال · 1404/01/01";
        // Traced: 1405 begins on 21 March 2026 and its first six months have 31 days each, so the
        // seventh begins 186 days later, on 23 September. 5 October is twelve days after that:
        // 1405/07/13, with month and day padded to two digits.
        QTest::newRow("premium until the autumn") << true << QDateTime(QDate(2026, 10, 5), QTime(0, 0))
                                                  << "اشتراک فعال · 1405/07/13";
    }
    void subscriptionBadge()
    {
        QFETCH(bool, premium);
        QFETCH(QDateTime, expiry);
        QFETCH(QString, text);
        // The table uses an invalid date for "no expiry", which is turned into an empty optional
        // here.
        QCOMPARE(SettingsDesktop::subscriptionBadgeText(premium, expiry.isValid() ? std::optional(expiry)
                                                                                  : std::nullopt),
                 text);
    }

    // Premium from the stored flag with an expiry that cannot be read.
    void storedPremiumWithoutReadableExpiry()
    {
        // "soon" cannot be read as a date, so the flag decides and the badge must leave the date
        // out.
        store->store().write(StoredKeys::isPremium, true);
        store->store().write(StoredKeys::premiumUntil, QStringLiteral("soon"));
        const QVariantMap badge = SettingsDesktopLogic().subscriptionBadge();
        QCOMPARE(badge.value(QStringLiteral("text")).toString(), QStringLiteral("اشتراک فعال"));
        QVERIFY(badge.value(QStringLiteral("premium")).toBool());
    }

    // Names are trimmed, and one made only of blanks falls back to a default, as does an empty
    // identifier. A Latin e-mail address runs left to right, while a number in Persian digits does
    // not.
    void accountTexts()
    {
        QCOMPARE(SettingsDesktop::accountName(QStringLiteral("  ")), QStringLiteral("کاربر Lunaveo"));
        QCOMPARE(SettingsDesktop::accountName(QStringLiteral(" نگار ")), QStringLiteral("نگار"));
        QCOMPARE(SettingsDesktop::accountIdentifier(QString()), QStringLiteral("حساب کاربری Lunaveo"));
        QVERIFY(SettingsDesktop::identifierIsLeftToRight(QStringLiteral("demo.viewer@orvanta.test")));
        QVERIFY(!SettingsDesktop::identifierIsLeftToRight(QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹")));
    }
};

// The .moc include comes last because it needs the full class declared above.
QTEST_MAIN(TestSettingsDesktop)
#include "tst_settings_desktop.moc"
