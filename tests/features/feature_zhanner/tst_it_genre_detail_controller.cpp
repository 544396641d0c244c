/*
 * Drives a genre page controller through paging, failures, tab and filter changes against a local
 * sandbox server. The controller tests share one rhythm: build a controller, give it its
 * arguments, let it settle, then compare its state. Several also read back the browse requests the
 * sandbox recorded, which proves what was asked for and not only what is shown. The sandbox is
 * started before each test function and stopped after it, so failures must be set up inside the
 * test that needs them. The card row test stands apart and checks a plain mapping from item to
 * row.
 */
#include "app/features/feature_zhanner/presentation/genre_detail_controller.h"

#include "app/core/media/poster_image_tier.h"

#include "tests/support/genre_page_settle.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_session.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

namespace {

GenreNavArgs genre(const QString &slug) { return GenreNavArgs{slug, QStringLiteral("opened"), std::nullopt, std::nullopt}; }
} // namespace

// One genre page against the sandbox: "long-road" has 45 titles, pages of 20.
class TestItGenreDetailController : public QObject
{
    Q_OBJECT

    SandboxApi api;

    QJsonArray browseRequests(const QString &slug) const { return api.requests("/api/genres/" + slug + "/browse"); }
    // Settle the page before calling this, or it gives the query of an earlier load.
    QJsonObject lastQuery(const QString &slug) const { return queryOf(browseRequests(slug).last().toObject()); }

private Q_SLOTS:
    // A failed check here makes Qt Test skip the test functions, so a sandbox that did not start
    // is reported once with its own error.
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    void init() { api.start(); }
    void cleanup() { api.stop(); }

    void pagesUntilTheTotal()
    {
        GenreDetailController page;
        page.setArgs(genre("long-road"));
        settleGenrePage(page);
        QCOMPARE(page.items().size(), 20);
        // Asking near the last row loads one more page: index 19 brings 20 to 40, then index 39
        // brings the remaining 5.
        for (int expected : {40, 45}) {
            page.loadMoreIfNear(page.items().size() - 1);
            settleGenrePage(page);
            QCOMPARE(page.items().size(), expected);
        }
        QVERIFY(!page.hasMore());
        // Index 44 is the last row of a complete list, so this must send nothing; a fourth entry
        // in the page list below would show that it did.
        page.loadMoreIfNear(44);
        settleGenrePage(page);
        QStringList pages;
        for (const QJsonValue &request : browseRequests("long-road"))
            pages << queryOf(request.toObject()).value("page").toString();
        QCOMPARE(pages, QStringList({"1", "2", "3"}));
        QCOMPARE(page.status(), PageStatus::success);
        QCOMPARE(page.itemsModel()->rowCount(), 45);
    }

    // The genre record's icon is a path: the header shows it from the
    // image host, where the sandbox serves it.
    void headerPictureFromTheRecord()
    {
        GenreDetailController page;
        page.setArgs(GenreNavArgs{"drama", std::nullopt, std::nullopt, std::nullopt});
        settleGenrePage(page);
        const QString url = page.headerImage();
        QVERIFY2(url.endsWith(QStringLiteral("/genres/drama.jpg")) && QUrl(url).isValid() && !QUrl(url).isRelative(),
                 qPrintable(url));
        QNetworkAccessManager network;
        // The caller owns the reply. Declared after the manager, it is destroyed first, while its
        // parent still exists.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QVERIFY2(reply->error() == QNetworkReply::NoError, qPrintable(url + QStringLiteral(": ") + reply->errorString()));
    }

    void emptyGenre()
    {
        GenreDetailController page;
        page.setArgs(genre("adult-night"));
        settleGenrePage(page);
        QCOMPARE(page.status(), PageStatus::empty);
        QVERIFY(!page.hasMore());
    }

    void failingFirstPageIsAnError()
    {
        // Set before the page gets its arguments, so the very first load meets the failure.
        api.sandbox().control("POST", "genres/fail-page", {{"slug", "long-road"}, {"page", 1}});
        GenreDetailController page;
        page.setArgs(genre("long-road"));
        settleGenrePage(page);
        QCOMPARE(page.status(), PageStatus::error);
        QVERIFY(page.errorMessage() && page.errorMessage()->contains("500"));
    }

    // A later page that fails keeps what is shown and is asked for again.
    void failingLaterPageIsAskedAgain()
    {
        api.sandbox().control("POST", "genres/fail-page", {{"slug", "long-road"}, {"page", 3}});
        GenreDetailController page;
        page.setArgs(genre("long-road"));
        settleGenrePage(page);
        page.loadMoreIfNear(19);
        settleGenrePage(page);
        page.loadMoreIfNear(39);
        settleGenrePage(page);
        QCOMPARE(page.items().size(), 40);
        QCOMPARE(page.status(), PageStatus::success);
        // The page number is the next one to ask for: two pages are loaded, and the failed third
        // must not advance it.
        QCOMPARE(page.page(), 3);
        // Without a slug and page the control call lifts the failure, so the same row index can
        // now fetch page 3 and its last 5 titles.
        api.sandbox().control("POST", "genres/fail-page", {});
        page.loadMoreIfNear(39);
        settleGenrePage(page);
        QCOMPARE(lastQuery("long-road").value("page").toString(), QStringLiteral("3"));
        QCOMPARE(page.items().size(), 45);
    }

    void tabSortAndDubbedFilter()
    {
        GenreDetailController page;
        page.setArgs(genre("long-road"));
        settleGenrePage(page);
        page.setTab(GenreContentTab::series);
        settleGenrePage(page);
        QCOMPARE(lastQuery("long-road").value("content_type").toString(), QStringLiteral("series"));
        QCOMPARE(page.countForTab(), 15);
        // Choosing the tab that is already active must not load again, so the request count has to
        // stay the same.
        const qsizetype sent = browseRequests("long-road").size();
        page.setTab(GenreContentTab::series);
        settleGenrePage(page);
        QCOMPARE(browseRequests("long-road").size(), sent);

        page.toggleDubbed();
        settleGenrePage(page);
        QCOMPARE(lastQuery("long-road").value("dubbed").toString(), QStringLiteral("true"));
        for (const GenreBrowseItem &item : page.items())
            QVERIFY(item.hasDub);
        // The newest chip while the filter is on turns the filter off.
        page.setSort(GenreSortOption::newest);
        settleGenrePage(page);
        QVERIFY(!page.dubbedOnly());
        // With the filter off the parameter is left out of the query, not sent as false.
        QVERIFY(!lastQuery("long-road").contains("dubbed"));
        QCOMPARE(lastQuery("long-road").value("sort").toString(), QStringLiteral("newest"));
    }

    // A next page still in flight when the tab changes belongs to the old
    // tab: it must not land in the new list.
    void nextPageAfterResetIsDropped()
    {
        GenreDetailController page;
        page.setArgs(genre("long-road"));
        settleGenrePage(page);
        // A QCoro task starts running when called, so the request for page 2 of the old tab is
        // already under way when the tab changes.
        QCoro::Task<> more = page.load(false);
        page.setTab(GenreContentTab::series);
        // Waits for the old load to end, so its result has had its chance to land before the list
        // is checked.
        runTask(std::move(more));
        settleGenrePage(page);
        // Had the old page been appended, its 20 titles would make this 35.
        QCOMPARE(page.items().size(), 15);
        for (const GenreBrowseItem &item : page.items())
            QCOMPARE(item.contentType, QStringLiteral("series"));
        // One page of the new tab is loaded, so 2 is next; the dropped load must not have moved
        // the number to 3.
        QCOMPARE(page.page(), 2);
    }

    void failingGenreCallStillLoads()
    {
        // Only the genre record fails; the browse path still answers, so the title, description
        // and count checked at the end do not depend on the record.
        api.sandbox().setAnswer({{"path", "/api/genres/long-road"}, {"status", 503}, {"json", QJsonObject{}}});
        GenreDetailController page;
        page.setArgs(GenreNavArgs{"long-road", std::nullopt, QStringLiteral("given.jpg"), std::nullopt});
        // Checked before settling: until an answer arrives the slug stands in for the title, the
        // picture comes from the arguments and the count is 0.
        QCOMPARE(page.displayTitle(), QStringLiteral("long-road"));
        QCOMPARE(page.headerImage(), imageUrlOf(QStringLiteral("given.jpg")));
        QCOMPARE(page.countForTab(), 0);
        settleGenrePage(page);
        QCOMPARE(page.items().size(), 20);
        QCOMPARE(page.displayTitle(), QStringLiteral("جاده‌های طولانی"));
        QCOMPARE(page.description(), QStringLiteral("سفرهایی که تمام نمی‌شوند"));
        QCOMPARE(page.countForTab(), 45);
    }

    void cardRow()
    {
        GenreBrowseItem item;
        item.id = "7";
        item.slug = "s";
        item.contentType = "series";
        item.releaseYear = 2021;
        item.hasDub = true;
        item.rating = 7.5;
        const QVariantMap row = genreCardRow(item);
        // The year is written in Persian digits, while the rating below keeps Latin ones.
        QCOMPARE(row.value("metaLine").toString(), QStringLiteral("۲۰۲۱ • دوبله"));
        QCOMPARE(row.value("typeLabel").toString(), QStringLiteral("سریال"));
        QCOMPARE(row.value("rating").toString(), QStringLiteral("7.5"));
        QCOMPARE(row.value("heroTag").toString(), QStringLiteral("genre-s"));
        // With neither year nor dub the separator must go too, and a rating of 0 counts as no
        // rating and gives an empty text.
        item.releaseYear.reset();
        item.hasDub = false;
        item.rating = 0;
        QCOMPARE(genreCardRow(item).value("metaLine").toString(), QString());
        QCOMPARE(genreCardRow(item).value("rating").toString(), QString());
    }
};

// Runs on a QCoreApplication: no display is needed, yet there is an event loop for the network
// replies. The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestItGenreDetailController)
#include "tst_it_genre_detail_controller.moc"
