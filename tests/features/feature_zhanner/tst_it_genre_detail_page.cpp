/*
 * Checks the genre page's width-dependent measures, its mature notice and label texts, and how
 * GenreDetailBodyState handles the watch list and picture preloading. The measures, notice and
 * texts are plain function calls, while the body's tests talk to a SandboxApi session that init()
 * starts and cleanup() stops. A toggle runs to its end through runTask() and is then judged by
 * what the body lists, what the sandbox was asked and what the router or overlay host shows.
 * Router and service registry are shared between tests, so init() puts both back to a known state.
 */
#include "app/features/feature_zhanner/presentation/genre_detail_body_state.h"
#include "app/features/feature_zhanner/presentation/genre_detail_controller.h"
#include "app/features/feature_zhanner/presentation/genre_detail_rules.h"

#include "app/core/routes/app_routes.h"
#include "app/core/utils/responsive_padding.h"
#include "tests/support/genre_page_settle.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_session.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

// The id doubles as the slug and the remaining fields keep their defaults, so a toggle made with
// this item has to work from id, slug and content type.
GenreBrowseItem browseItem(const QString &id, const QString &contentType)
{
    GenreBrowseItem item;
    item.id = id;
    item.slug = id;
    item.contentType = contentType;
    return item;
}
} // namespace

// The genre page's measures, and its body's watch list and picture fetches
// against the sandbox (pf_1001's watch list holds the drama film mv_101).
class TestItGenreDetailPage : public QObject
{
    Q_OBJECT

    SandboxApi api;

private Q_SLOTS:
    // A sandbox that isn't running fails the check here with its own error text, and Qt Test then
    // skips the test functions. The routes are registered once, because the router instance
    // outlives the single tests.
    void initTestCase()
    {
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        registerAppRoutes(Router::instance());
    }
    void init()
    {
        api.start();
        // A new host holds no snack from an earlier test, so a snack read later was raised by the
        // test that reads it.
        locator().put<OverlayHost>(std::make_shared<OverlayHost>());
        // Starting from home makes the move to the login screen in toggleSignedOut() visible as a
        // change of route.
        Router::instance().offAll(AppRoutes::home);
    }
    void cleanup() { api.stop(); }

    void measures_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("padding");
        QTest::addColumn<double>("hero");
        QTest::addColumn<int>("title");
        QTest::addColumn<int>("largeTitle");
        QTest::addColumn<int>("preloaded");
        QTest::newRow("500") << 500.0 << 2 << 16.0 << 280.0 << 22 << 34 << 15;
        // 600 still counts as narrow: the same values as at 500, with two columns.
        QTest::newRow("600") << 600.0 << 2 << 16.0 << 280.0 << 22 << 34 << 15;
        // One unit wider, every measure steps up together. With padding 24 on both sides, (601 -
        // 48 + 12) / 152 is 3.7, cut down to 3 columns.
        QTest::newRow("601") << 601.0 << 3 << 24.0 << 320.0 << 24 << 38 << 30;
        // (752 + 12) / 152 is 5.03, just enough for a fifth column.
        QTest::newRow("800") << 800.0 << 5 << 24.0 << 320.0 << 24 << 38 << 30;
        // (952 + 12) / 152 is 6.3, held to 5 up to 1024.
        QTest::newRow("1000") << 1000.0 << 5 << 24.0 << 320.0 << 24 << 38 << 30;
        // (1252 + 12) / 152 is 8.3, but 6 columns are expected here. Hero height and large title
        // grow again, while padding, small title and preload count stay as they were at 601.
        QTest::newRow("1300") << 1300.0 << 6 << 24.0 << 380.0 << 24 << 42 << 30;
    }
    void measures()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, padding);
        QFETCH(double, hero);
        QFETCH(int, title);
        QFETCH(int, largeTitle);
        QFETCH(int, preloaded);
        QCOMPARE(genreGridColumns(width), columns);
        QCOMPARE(responsiveHorizontalPadding(width), padding);
        QCOMPARE(genreHeroHeight(width, 0), hero);
        // The second argument is added to the height in full: at width 500, 280 becomes 310.
        QCOMPARE(genreHeroHeight(width, 30), hero + 30);
        QCOMPARE(genreHeroTitleSize(width), title);
        QCOMPARE(genreHeroLargeTitleSize(width), largeTitle);
        QCOMPARE(genrePreloadCount(width), preloaded);
    }

    void matureNotice_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("showMature");
        QTest::addColumn<bool>("notice");
        // The slug doesn't match here, so the title alone has to raise the notice, whatever its
        // letter case.
        QTest::newRow("Adult in the title") << "night" << "Late ADULT Shows" << false << true;
        // The reverse case: the title holds no matching word and the slug decides.
        QTest::newRow("adult in the slug") << "adult-night" << "شب‌ها" << false << true;
        QTest::newRow("Persian word") << "x" << "فیلم‌های بزرگسال" << false << true;
        // Slug and title both match, yet the switch suppresses the notice.
        QTest::newRow("switch on") << "adult-night" << "Adult" << true << false;
        QTest::newRow("plain genre") << "drama" << "درام" << false << false;
    }
    void matureNotice()
    {
        QFETCH(QString, slug);
        QFETCH(QString, title);
        QFETCH(bool, showMature);
        QFETCH(bool, notice);
        QCOMPARE(genreShowsMatureNotice(slug, title, showMature), notice);
    }

    void sortRowTexts()
    {
        // The number is written in Persian digits, so 45 must not come out in Latin ones.
        QCOMPARE(genreCountText(45), QStringLiteral("۴۵ عنوان"));
        QCOMPARE(genreSortLabel(int(GenreSortOption::rating), false), QStringLiteral("بیشترین امتیاز"));
        // With the flag set the label no longer follows the sort option: the same rating option
        // now gives another text.
        QCOMPARE(genreSortLabel(int(GenreSortOption::rating), true), QStringLiteral("دوبله"));
    }

    // Signed out: the sign-in message and screen, nothing sent.
    void toggleSignedOut()
    {
        GenreDetailBodyState body;
        runTask(body.loadWatchlist());
        // Signed out, the load still ends as read, so the page doesn't wait for a list that will
        // never be asked for.
        QVERIFY(body.watchlistRead());
        runTask(body._toggleWatchlist(browseItem("mv_101", "movie")));
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::loginScreen);
        const QVariantMap snack = locator().get<OverlayHost>().snackProperties();
        QCOMPARE(snack.value("title").toString(), QStringLiteral("ورود"));
        QCOMPARE(snack.value("message").toString(), QStringLiteral("برای افزودن به لیست تماشا ابتدا وارد شوید"));
        QVERIFY(body.watchlistKeys().isEmpty());
        // This covers the load at the top as well as the toggle: neither may ask the server for a
        // list without a signed-in user.
        QVERIFY(api.requests("/api/watchlist").isEmpty());
    }

    // The stored list shows; removing and adding again follow the server; a
    // failed toggle reports and keeps the list.
    void toggleSignedIn()
    {
        api.signIn();
        GenreDetailBodyState body;
        // Before the load the body knows no entries, so a stored title reads as not listed until
        // loadWatchlist() has finished.
        QVERIFY(!body.isListed("movie", "mv_101"));
        runTask(body.loadWatchlist());
        QVERIFY(body.isListed("movie", "mv_101"));
        QVERIFY(body.isListed("series", "sr_202"));

        runTask(body._toggleWatchlist(browseItem("mv_101", "movie")));
        QVERIFY(!body.isListed("movie", "mv_101"));
        // The removal names the title by type and id in its path. It is counted before the next
        // toggle, so that the add cannot blur the number.
        QCOMPARE(api.requests("/api/watchlist/movie/mv_101").size(), 1);
        runTask(body._toggleWatchlist(browseItem("mv_101", "movie")));
        QVERIFY(body.isListed("movie", "mv_101"));

        // The title is listed again at this point, so the next toggle is a removal, and failing
        // DELETE alone is enough to make it fail.
        api.sandbox().setAnswer({{"path", "/api/watchlist/*"}, {"method", "DELETE"}, {"status", 500}});
        runTask(body._toggleWatchlist(browseItem("mv_101", "movie")));
        QCOMPARE(locator().get<OverlayHost>().snackProperties().value("title").toString(), QStringLiteral("خطا"));
        QVERIFY(body.isListed("movie", "mv_101"));
    }

    // A title of a content type other than film or series is added as a
    // film, and its bookmark shows it so; a second tap removes it.
    void otherContentTypeShowsListed()
    {
        api.signIn();
        GenreDetailBodyState body;
        runTask(body.loadWatchlist());
        const GenreBrowseItem shortFilm = browseItem("mv_103", "short");
        runTask(body._toggleWatchlist(shortFilm));
        QVERIFY(body.isListed("short", "mv_103"));
        runTask(body._toggleWatchlist(shortFilm));
        QVERIFY(!body.isListed("short", "mv_103"));
        // Of the two toggles only the removal uses this path. It says "movie" although the item
        // says "short", so adding, removing and isListed() must agree on the same mapping, or the
        // second tap would add the title again.
        QCOMPARE(api.requests("/api/watchlist/movie/mv_103").size(), 1);
    }

    // The first 15 (up to 600 wide) or 30 pictures, each address once.
    void preloadsEachPictureOnce()
    {
        GenreDetailController page;
        page.setArgs(GenreNavArgs{"long-road", std::nullopt, std::nullopt, std::nullopt});
        settleGenrePage(page);
        // Asking near the end of the first load brings the second. The 40 titles it leads to
        // exceed both limits below, so 15 and 30 are real cut-offs and not simply the length of
        // the list.
        page.loadMoreIfNear(19);
        settleGenrePage(page);
        QCOMPARE(page.items().size(), 40);
        GenreDetailBodyState body;
        body.setController(&page);
        body.preloadImages(600);
        QCOMPARE(body.preloaded().size(), 15);
        // Going from 600 to 601 raises the limit from 15 to 30. The first 15 are kept and not
        // added a second time, and repeating the call at the same width adds nothing.
        body.preloadImages(601);
        body.preloadImages(601);
        QCOMPARE(body.preloaded().size(), 30);
        QCOMPARE(QSet<QString>(body.preloaded().begin(), body.preloaded().end()).size(), 30);
        QVERIFY(body.preloaded().first().contains(QStringLiteral("title=long-road-")));
    }
};

QTEST_GUILESS_MAIN(TestItGenreDetailPage)
#include "tst_it_genre_detail_page.moc"
