/*
 * Pins down the home shell's decisions as plain function calls: which navigation item is lit,
 * where the pill sits, what going back does, what the profile button shows and which content state
 * wins. Tabs are numbers from 0 to 7 and differ from positions in the navigation bar, so the pill
 * table checks both. The rules get what they need as arguments, down to the lookup of stored
 * values, so the tests need no widgets, store or set-up and do not depend on their order.
 */
#include "app/features/feature_home/presentation/home_navigation_rules.h"

#include <QTest>

using namespace HomeNavigationRules;

// The home shell's navigation, top bar, classic bar, content states and
// footer decisions.
class TestHomeNavigationRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The limit is exclusive: 1199 is still collapsed and 84 wide, 1200 is open and 264 wide. Tabs
    // 3 and 5 have no item of their own here, so nothing is lit for them.
    void sideNav()
    {
        QVERIFY(sideNavCollapsed(1199));
        QVERIFY(!sideNavCollapsed(1200));
        QCOMPARE(sideNavWidth(sideNavCollapsed(1199)), 84.0);
        QCOMPARE(sideNavWidth(sideNavCollapsed(1200)), 264.0);
        QCOMPARE(sideNavSelectedItem(6), QStringLiteral("explore"));
        QCOMPARE(sideNavSelectedItem(7), QStringLiteral("settings"));
        QVERIFY(sideNavSelectedItem(3).isEmpty());
        QVERIFY(sideNavSelectedItem(5).isEmpty());
    }

    // The x value runs from -1 at the left edge to 1 at the right. Five destinations make four
    // steps of 0.5, counted from the right in a right-to-left layout: films at position 1 gives 1
    // - 0.5 = 0.5. A tab without a destination has position -1, and its pill value is 0.0, the
    // same as the middle, so the position has to be checked to tell the two apart.
    void pill_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("x");
        QTest::newRow("home at the right") << 0 << true << 0 << 1.0;
        QTest::newRow("profile at the left") << 3 << true << 4 << -1.0;
        QTest::newRow("search in the middle") << 6 << true << 2 << 0.0;
        QTest::newRow("films") << 1 << true << 1 << 0.5;
        QTest::newRow("left to right") << 0 << false << 0 << -1.0;
        QTest::newRow("settings: no destination") << 7 << true << -1 << 0.0;
        QTest::newRow("downloads are not shown") << 2 << true << -1 << 0.0;
        QTest::newRow("assistant") << 5 << true << -1 << 0.0;
    }
    void pill()
    {
        QFETCH(int, tab);
        QFETCH(bool, rightToLeft);
        QFETCH(int, position);
        QFETCH(double, x);
        const QList<HomeV2NavDestination> shown = shownDestinations();
        // One fewer than allDestinations() returns: tab 2 is left out, which moves tab 3 from
        // index 5 to position 4.
        QCOMPARE(shown.size(), 5);
        QCOMPARE(selectedPosition(shown, tab), position);
        QCOMPARE(pillAlignment(position, int(shown.size()), rightToLeft), x);
    }

    void destinations()
    {
        const QList<HomeV2NavDestination> all = allDestinations();
        QStringList labels;
        QList<int> tabs;
        for (const HomeV2NavDestination &d : all) {
            labels << d.label;
            tabs << d.tab;
        }
        // The order on the bar is not the numeric order of the tabs: search, tab 6, comes third.
        QCOMPARE(tabs, QList<int>({0, 1, 6, 4, 2, 3}));
        QCOMPARE(labels.first(), QStringLiteral("خانه"));
        QCOMPARE(labels.last(), QStringLiteral("پروفایل"));
        // A single destination has no steps to divide the width into, so the pill is centred.
        QCOMPARE(pillAlignment(0, 1, true), 0.0);
        // An equal share would be 550 / 5 = 110; the pill is 10 narrower than that.
        QCOMPARE(pillWidth(550, 5), 100.0);
    }

    // Going back undoes one level at a time. From tab 4 with a genre open, the first step closes
    // the genre, the next selects home, and only the one after that leaves.
    void back_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("genreOpen");
        QTest::addColumn<int>("action");
        QTest::newRow("home leaves") << 0 << false << int(BackAction::leave);
        QTest::newRow("search goes home") << 6 << false << int(BackAction::selectHome);
        QTest::newRow("profile goes home") << 3 << false << int(BackAction::selectHome);
        QTest::newRow("open genre closes") << 4 << true << int(BackAction::closeGenre);
        QTest::newRow("categories go home") << 4 << false << int(BackAction::selectHome);
    }
    void back()
    {
        QFETCH(int, tab);
        QFETCH(bool, genreOpen);
        QFETCH(int, action);
        QCOMPARE(int(backAction(tab, genreOpen)), action);
    }

    void topBar()
    {
        QVERIFY(topBarCompact(759));
        // Below 760 there is no field at all, which is nullopt rather than a width of 0. From
        // there the expected width goes from 360 at 760 to 460 at 1000 and 560 at 1300.
        QCOMPARE(searchFieldWidth(759), std::nullopt);
        QCOMPARE(searchFieldWidth(760), std::optional<double>(360.0));
        QCOMPARE(searchFieldWidth(1000), std::optional<double>(460.0));
        QCOMPARE(searchFieldWidth(1300), std::optional<double>(560.0));
    }

    // The name is taken from the active profile, then the stored fullName, then user_name, then a
    // fixed text; values are trimmed and blank ones passed over. The subtitle is the stored
    // user_auth, or a fixed text without it.
    void profileButton_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("profileName"); // "-" no active profile
        QTest::addColumn<QString>("profileAvatar");
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QStringList>("face"); // title, subtitle, avatar, "ltr"/"rtl"
        const QVariantMap none;
        // While signed out, the profile and the stored values are ignored even though they are
        // present.
        QTest::newRow("signed out")
            << false << "Sara" << "a.png" << QVariantMap{{"user_auth", "sara@example.com"}}
            << QStringList{"ورود به حساب", "ورود یا ایجاد حساب کاربری", "", "ltr"};
        QTest::newRow("blank profile name, nothing stored")
            << true << "  " << "-" << none << QStringList{"پروفایل کاربر", "پروفایل و تنظیمات", "", "rtl"};
        QTest::newRow("profile wins")
            << true << " Sara " << " https://img/a.png " << QVariantMap{{"fullName", "Full"}, {"user_avatar", "u.png"}}
            << QStringList{"Sara", "پروفایل و تنظیمات", "https://img/a.png", "rtl"};
        // A phone number as subtitle stays right-to-left; the e-mail address in the next case
        // turns it left-to-right.
        QTest::newRow("stored full name and avatar")
            << true << "-" << "-"
            << QVariantMap{{"fullName", " Full "}, {"user_name", "user"}, {"user_avatar", " u.png "},
                           {"user_auth", "09120000000"}}
            << QStringList{"Full", "09120000000", "u.png", "rtl"};
        // The blank profile avatar is passed over, and within user_profile avatarUrl comes before
        // avatar_url.
        QTest::newRow("user name, e-mail, profile picture")
            << true << "-" << "  "
            << QVariantMap{{"fullName", "  "}, {"user_name", "user"}, {"user_auth", "a@b.c"},
                           {"user_profile", QVariantMap{{"avatarUrl", " p.png "}, {"avatar_url", "q.png"}}}}
            << QStringList{"user", "a@b.c", "p.png", "ltr"};
        // Inside user_profile the first key present decides, even when blank: pic holds a space,
        // so the avatar stays empty and avatarUrl is not tried.
        QTest::newRow("first present picture decides")
            << true << "-" << "-" << QVariantMap{{"user_profile", QVariantMap{{"pic", " "}, {"avatarUrl", "p.png"}}}}
            << QStringList{"پروفایل کاربر", "پروفایل و تنظیمات", "", "rtl"};
        QTest::newRow("a number as name")
            << true << "-" << "-" << QVariantMap{{"user_name", 1234}}
            << QStringList{"1234", "پروفایل و تنظیمات", "", "rtl"};
    }
    void profileButton()
    {
        QFETCH(bool, loggedIn);
        QFETCH(QString, profileName);
        QFETCH(QString, profileAvatar);
        QFETCH(QVariantMap, stored);
        QFETCH(QStringList, face);
        // Turns the table's "-" into an absent value, while a blank string is still passed on as a
        // value.
        auto opt = [](const QString &s) { return s == "-" ? std::nullopt : std::optional<QString>(s); };
        // A key that is not stored yields an invalid QVariant, so the rule has to cope with that
        // as well as with blank text.
        const ProfileButtonFace got = profileButtonFace(loggedIn, opt(profileName), opt(profileAvatar),
                                                        [&](const QString &key) { return stored.value(key); });
        QCOMPARE(got.title, face.at(0));
        QCOMPARE(got.subtitle, face.at(1));
        QCOMPARE(got.avatarUrl, face.at(2));
        QCOMPARE(got.subtitleLeftToRight, face.at(3) == "ltr");
    }

    // Only the exact lower-case text "true" makes room for the banner, 172 instead of 70. A
    // boolean true does not count, and tab 5 gives height 0 whatever the banner setting is.
    void classicBar_data()
    {
        QTest::addColumn<QVariant>("showBanner");
        QTest::addColumn<int>("tab");
        QTest::addColumn<double>("height");
        QTest::newRow("true") << QVariant("true") << 0 << 172.0;
        QTest::newRow("True") << QVariant("True") << 0 << 70.0;
        QTest::newRow("1") << QVariant("1") << 0 << 70.0;
        QTest::newRow("boolean true") << QVariant(true) << 0 << 70.0;
        QTest::newRow("missing") << QVariant() << 0 << 70.0;
        QTest::newRow("assistant tab hides it") << QVariant("true") << 5 << 0.0;
    }
    void classicBar()
    {
        QFETCH(QVariant, showBanner);
        QFETCH(int, tab);
        QFETCH(double, height);
        QVariantMap config;
        // The "missing" case leaves the key out altogether rather than storing an invalid value
        // under it.
        if (showBanner.isValid())
            config.insert("showBanner", showBanner);
        QCOMPARE(classicBarHeight(tab, config), height);
    }

    void classicBarItemsAndLink()
    {
        QCOMPARE(classicSelectedItem(3), 3);
        // These tabs have no item in the classic bar, and -1 means that none is selected.
        for (int tab : {4, 5, 6, 7})
            QCOMPARE(classicSelectedItem(tab), -1);
        QCOMPARE(classicBannerLink({{"BannerActionType", "link"}, {"BannerActionData", "https://x.test"}}),
                 std::optional<QString>("https://x.test"));
        // A link needs both the type "link" and its data; either one alone gives nothing to open.
        QCOMPARE(classicBannerLink({{"BannerActionType", "link"}}), std::nullopt);
        QCOMPARE(classicBannerLink({{"BannerActionType", "video"}, {"BannerActionData", "abc"}}), std::nullopt);
    }

    // The checks have an order. A missing controller or a running load shows the skeleton even
    // when rows exist; an error shows only when there are no rows to keep on screen; after that
    // the v2 flag picks the layout.
    void contentStates_data()
    {
        QTest::addColumn<bool>("controller");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("v2");
        QTest::addColumn<int>("state");
        QTest::newRow("no controller") << false << false << false << true << true << int(ContentState::skeleton);
        QTest::newRow("loading") << true << true << false << true << true << int(ContentState::skeleton);
        QTest::newRow("error without rows") << true << false << true << false << true << int(ContentState::error);
        QTest::newRow("error with rows") << true << false << true << true << true << int(ContentState::v2);
        QTest::newRow("legacy") << true << false << false << true << false << int(ContentState::legacy);
    }
    void contentStates()
    {
        QFETCH(bool, controller);
        QFETCH(bool, loading);
        QFETCH(bool, error);
        QFETCH(bool, rows);
        QFETCH(bool, v2);
        QFETCH(int, state);
        QCOMPARE(int(contentState(controller, loading, error, rows, v2)), state);
    }

    // Here only a boolean true counts, the reverse of showBanner in classicBar_data(), where only
    // the text "true" does. The two checks can't be swapped.
    void legacyGenreStrip()
    {
        QVERIFY(legacyGenreStripShown(true));
        QVERIFY(!legacyGenreStripShown(QStringLiteral("true")));
        QVERIFY(!legacyGenreStripShown(1));
        QVERIFY(!legacyGenreStripShown(QVariant()));
    }

    void footer()
    {
        QCOMPARE(footerText(FooterStatus::idle), QStringLiteral("برای بیشتر بکشید"));
        QCOMPARE(footerText(FooterStatus::canLoading), QStringLiteral("رها کنید"));
        // While loading there is no text, so the result is empty rather than a message.
        QVERIFY(footerText(FooterStatus::loading).isEmpty());
        QCOMPARE(footerText(FooterStatus::failed), QStringLiteral("خطا"));
        QCOMPARE(footerText(FooterStatus::noMore), QStringLiteral("بیشتر نیست"));
    }

    // The tab a link to the shell names: only the eight tabs' numbers.
    void linkedTab_data()
    {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<int>("tab");
        QTest::newRow("categories") << QVariantMap{{"tab", "4"}} << 4;
        QTest::newRow("home") << QVariantMap{{"tab", "0"}} << 0;
        QTest::newRow("settings") << QVariantMap{{"tab", "7"}} << 7;
        // Tab 7 is the last one, so 8 is the first number refused.
        QTest::newRow("past the last") << QVariantMap{{"tab", "8"}} << -1;
        QTest::newRow("negative") << QVariantMap{{"tab", "-1"}} << -1;
        QTest::newRow("not a number") << QVariantMap{{"tab", "genres"}} << -1;
        QTest::newRow("none") << QVariantMap{} << -1;
    }
    void linkedTab()
    {
        QFETCH(QVariantMap, params);
        QFETCH(int, tab);
        // The namespace is spelled out because this test has the same name and would otherwise
        // hide the function. No tab is compared as -1.
        QCOMPARE(HomeNavigationRules::linkedTab(params).value_or(-1), tab);
    }
};

QTEST_GUILESS_MAIN(TestHomeNavigationRules)
#include "tst_home_navigation_rules.moc"
