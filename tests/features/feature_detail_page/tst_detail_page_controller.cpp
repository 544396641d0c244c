/*
 * Tests the title page's controller through its public calls, with a repository that gives
 * scripted answers and logs each request as text, so a test can check both the resulting state and
 * what was asked. A test scripts its answers first, because opening a page already starts the
 * load. A gate holds one answer back until it is released; this is how the moments between request
 * and answer, and answers that come too late, are reached. Work that waits on a gate is started
 * detached, while other work is run to its end with runTask. The toggle test also follows the
 * writes into local tables.
 */
#include "tests/features/feature_detail_page/fake_video_detail.h"

#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/init_record_database.h"
#include "app/features/feature_detail_page/presentation/comment_controller.h"
#include "toolkit/overlay_host.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kGallery = QStringLiteral("g1");

// The gallery id matters beyond the gallery itself: it decides whether the title's flags are read
// and, in legacy mode, whether similar titles are requested.
Video titleWithGallery(const QString &tag)
{
    Video video = titleRecord(tag);
    video.gallery_id = kGallery;
    return video;
}

QList<SearchVideo> oneSuggestion(const QString &tag)
{
    SearchVideo item;
    item.tag = tag;
    return {item};
}

// The tests compare only the number of entries, so the path is just a label.
QVariantList oneGalleryEntry(const QString &path)
{
    QVariantMap entry;
    entry.insert(QStringLiteral("path"), path);
    return {entry};
}

// Gives an empty string both when no title is loaded and when the loaded title has no tag.
QString tagOf(const DetailPageController &page) { return page.video() ? page.video()->tag.value_or(QString()) : QString(); }
} // namespace

// The title page's controller over a scripted repository: the load and its
// states, the flags, the in-page history, late answers, one controller per
// page, the service-region rule and the watch-list and favourite toggles.
class TestDetailPageController : public QObject
{
    Q_OBJECT

    std::unique_ptr<DetailFixture> f;

private Q_SLOTS:
    // Runs before every data row as well, so requests logged in one row are not counted in the
    // next.
    void init() { f = std::make_unique<DetailFixture>(); }
    void cleanup() { f.reset(); }

    void loadFailureStates_data()
    {
        // The empty state needs the lower-case words "not found" somewhere in the message. The
        // capitalised form and the v2 text do not match and end as plain errors, like a lost
        // connection.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<PageStatus>("status");
        QTest::newRow("lower-case not found") << "title not found here" << PageStatus::empty;
        QTest::newRow("capitalised") << "Not Found" << PageStatus::error;
        QTest::newRow("v2 text") << "محتوا یافت نشد" << PageStatus::error;
        QTest::newRow("connection") << "Error on Internet Connection" << PageStatus::error;
    }
    void loadFailureStates()
    {
        QFETCH(QString, failure);
        QFETCH(PageStatus, status);
        f->repository->titles[QStringLiteral("a")].only(DataFailed(failure));
        auto page = f->openPage(QStringLiteral("a"));
        QCOMPARE(page->status(), status);
        QVERIFY(!page->video());
    }

    void loadSendsTagAndStoredUserTag()
    {
        f->answerTitle(titleRecord(QStringLiteral("a")));
        auto page = f->openPage(QStringLiteral("a"));
        QCOMPARE(page->status(), PageStatus::success);
        // The log entry reads as method, title tag and user tag. It is the first call, so nothing
        // is requested ahead of the title.
        QCOMPARE(f->repository->calls.first(), QStringLiteral("getVideoDetail a ut_1"));
        // The index counts the titles left behind, so it is 0 on a page that has opened just one.
        QCOMPARE(page->visitedIndex(), 0);
    }

    // With a gallery the answer's flags are read; without one they are not.
    void flagsFromTheTitle_data()
    {
        // A flag is set by a non-zero number, so "7" counts like "1". Text that is not a number
        // and a missing value both mean not set.
        QTest::addColumn<std::optional<QString>>("bookmarked");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << std::optional<QString>("1") << true;
        QTest::newRow("7") << std::optional<QString>("7") << true;
        QTest::newRow("0") << std::optional<QString>("0") << false;
        QTest::newRow("x") << std::optional<QString>("x") << false;
        QTest::newRow("absent") << std::optional<QString>() << false;
    }
    void flagsFromTheTitle()
    {
        QFETCH(std::optional<QString>, bookmarked);
        QFETCH(bool, expected);
        Video video = titleWithGallery(QStringLiteral("a"));
        video.user_bookmarked = bookmarked;
        // Both flags get the same value, so one expected column covers the two.
        video.user_liked = bookmarked;
        f->answerTitle(video);
        auto page = f->openPage(QStringLiteral("a"));
        QCOMPARE(page->isBookmarked(), expected);
        QCOMPARE(page->isLiked(), expected);
    }

    void suggestionsAndGalleryRequests_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<bool>("gallery");
        QTest::addColumn<QStringList>("requests");
        // The second entry is the tag list joined with a comma and a space, followed by a bar and
        // the title's tag. In v2 mode a missing gallery id drops just the gallery request; in
        // legacy mode it drops both.
        const QStringList both{"getGallery g1", "getSuggestions a, b|a"};
        QTest::newRow("legacy with gallery") << false << true << both;
        QTest::newRow("legacy without gallery") << false << false << QStringList();
        QTest::newRow("v2 without gallery") << true << false << QStringList{"getSuggestions a, b|a"};
        QTest::newRow("v2 with gallery") << true << true << both;
    }
    void suggestionsAndGalleryRequests()
    {
        QFETCH(bool, v2);
        QFETCH(bool, gallery);
        QFETCH(QStringList, requests);
        f->useV2(v2);
        Video video = gallery ? titleWithGallery(QStringLiteral("a")) : titleRecord(QStringLiteral("a"));
        video.tag_data = QStringList{QStringLiteral("a"), QStringLiteral("b")};
        f->answerTitle(video);
        f->repository->galleryAnswer.only(DataSuccess<QVariantList>{oneGalleryEntry(QStringLiteral("p1"))});
        f->repository->suggestionsAnswer.only(DataSuccess<QList<SearchVideo>>{oneSuggestion(QStringLiteral("s"))});
        auto page = f->openPage(QStringLiteral("a"));
        QStringList made;
        // The filter keeps the order of the calls, so the comparison also checks that the gallery
        // is requested before the similar titles.
        for (const QString &call : std::as_const(f->repository->calls)) {
            if (call.startsWith(QLatin1String("getGallery")) || call.startsWith(QLatin1String("getSuggestions")))
                made << call;
        }
        QCOMPARE(made, requests);
        QCOMPARE(page->gallery().size(), gallery ? 1 : 0);
        // The scripted suggestion must reach the page exactly when it was requested; otherwise the
        // list stays empty.
        QCOMPARE(page->suggestions().size(), requests.contains("getSuggestions a, b|a") ? 1 : 0);
    }

    // B shows nothing of A: the gallery, similar titles and flags are reset
    // (and announced) when B's load starts, before its answer comes.
    void loadResetsThePreviousTitlesParts()
    {
        // A fills everything that B must clear: both flags, a gallery entry and a suggestion.
        // Without them the checks after the switch would pass with no reset at all.
        Video a = titleWithGallery(QStringLiteral("a"));
        a.user_bookmarked = QStringLiteral("1");
        a.user_liked = QStringLiteral("1");
        a.tag_data = QStringList{QStringLiteral("t")};
        f->answerTitle(a);
        f->repository->galleryAnswer.only(DataSuccess<QVariantList>{oneGalleryEntry(QStringLiteral("p1"))});
        f->repository->suggestionsAnswer.only(DataSuccess<QList<SearchVideo>>{oneSuggestion(QStringLiteral("s"))});
        auto page = f->openPage(QStringLiteral("a"));
        QVERIFY(page->isBookmarked() && page->isLiked());
        QCOMPARE(page->gallery().size(), 1);
        QCOMPARE(page->suggestions().size(), 1);

        // Holds B's answer back, so the page can be inspected while B is still loading.
        Gate slowB;
        f->answerTitle(titleRecord(QStringLiteral("b")), slowB);
        // The spies are made after A has loaded, so they count only what the switch to B
        // announces.
        QSignalSpy bookmark(page.get(), &DetailPageController::bookmarkChanged);
        QSignalSpy like(page.get(), &DetailPageController::likeChanged);
        QSignalSpy gallery(page.get(), &DetailPageController::galleryChanged);
        QSignalSpy suggestions(page.get(), &DetailPageController::suggestionsChanged);
        // Started detached because this task cannot end until the gate is released further down;
        // waiting for it here would block the test.
        startDetached(page->openInPlace(QStringLiteral("b"), QString()));
        QCOMPARE(page->status(), PageStatus::loading);
        QVERIFY(!page->isBookmarked());
        QVERIFY(!page->isLiked());
        QVERIFY(page->gallery().isEmpty());
        QVERIFY(page->suggestions().isEmpty());
        QVERIFY(bookmark.count() && like.count() && gallery.count() && suggestions.count());

        // A tap now asks to add B, not to remove it.
        slowB.release();
        f->repository->bookmark.only(DataSuccess<QString>{QStringLiteral("added")});
        // The direction of the request follows the current flag. Had A's flag survived, the log
        // would say remove instead of add.
        runTask(page->submitBookmark());
        QVERIFY(f->repository->calls.contains(QStringLiteral("bookmarkVideo b add")));
    }

    // A opened, then B and C in place.
    void inPageHistory()
    {
        // The overlay is registered before the page opens so that the messages of the history
        // steps can be read from it.
        auto overlay = std::make_shared<OverlayHost>();
        locator().put<OverlayHost>(overlay);
        for (const QString &tag : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            f->answerTitle(titleRecord(tag));
        auto page = f->openPage(QStringLiteral("a"));
        QVERIFY(!page->canGoBack());
        runTask(page->openInPlace(QStringLiteral("b"), QStringLiteral("pic-b")));
        runTask(page->openInPlace(QStringLiteral("c"), QString()));
        // The list holds the titles that were left, a and b, while c is only current. An index
        // equal to the size, here 2, therefore means the newest title.
        QCOMPARE(page->visitedTitles().size(), 2);
        QCOMPARE(page->visitedIndex(), 2);
        QCOMPARE(page->visitedTitles().at(1).value("placeholder").toString(), QStringLiteral("pic-b"));
        // An entry keeps the title's data as well as its tag, which lets a step back show it
        // without a new request.
        QVERIFY(page->visitedTitles().at(0).value("videoDetail").toMap().contains("tag"));

        QVERIFY(page->showPreviousTitle());
        QCOMPARE(page->visitedIndex(), 1);
        QCOMPARE(tagOf(*page), QStringLiteral("b"));
        // A step restores the tag and the placeholder together with the title, so the page's parts
        // describe the same one.
        QCOMPARE(*page->tag(), QStringLiteral("b"));
        QCOMPARE(*page->placeholder(), QStringLiteral("pic-b"));
        QCOMPARE(page->status(), PageStatus::success);
        QCOMPARE(overlay->snackProperties().value("message").toString(), DetailPageController::previousTitleMessage());
        QCOMPARE(overlay->snackDurationMs(), 1000);

        QVERIFY(page->showPreviousTitle());
        QCOMPARE(page->visitedIndex(), 0);
        QCOMPARE(tagOf(*page), QStringLiteral("a"));
        QVERIFY(!page->canGoBack());
        // At index 0 the step is refused and reports false.
        QVERIFY(!page->showPreviousTitle());

        QVERIFY(page->canGoForward());
        QVERIFY(page->showNextTitle());
        QCOMPARE(page->visitedIndex(), 1);
        QCOMPARE(tagOf(*page), QStringLiteral("b"));
        QCOMPARE(overlay->snackProperties().value("message").toString(), DetailPageController::nextTitleMessage());
        // Index 1 is the last of the two entries, so forward ends at b: c was not left through
        // another in-place opening and has no entry to return to.
        QVERIFY(!page->canGoForward());
        QVERIFY(!page->showNextTitle());
        // Restores ask the server nothing about the title.
        QCOMPARE(f->repository->count(QStringLiteral("getVideoDetail")), 3);
    }

    // A's answer, gallery and similar titles arriving after B was opened in
    // place change nothing.
    void lateAnswersOfAnOlderLoadAreDropped()
    {
        // With its answer held, a is still loading when b is opened, so the later release delivers
        // an answer nobody waits for any more.
        Gate slowTitle;
        f->answerTitle(titleRecord(QStringLiteral("a")), slowTitle);
        f->answerTitle(titleRecord(QStringLiteral("b")));
        auto page = f->openPage(QStringLiteral("a"));
        runTask(page->openInPlace(QStringLiteral("b"), QString()));
        QCOMPARE(tagOf(*page), QStringLiteral("b"));
        slowTitle.release();
        QCOMPARE(tagOf(*page), QStringLiteral("b"));
        QCOMPARE(page->status(), PageStatus::success);

        Gate slowGallery;
        // Only the gallery is held. The load of c still runs to its end, so a title does not wait
        // for its gallery, and the entry arrives when d is already shown.
        f->repository->galleryAnswer.only(DataSuccess<QVariantList>{oneGalleryEntry(QStringLiteral("old"))}, slowGallery);
        f->answerTitle(titleWithGallery(QStringLiteral("c")));
        f->answerTitle(titleRecord(QStringLiteral("d")));
        runTask(page->openInPlace(QStringLiteral("c"), QString()));
        runTask(page->openInPlace(QStringLiteral("d"), QString()));
        slowGallery.release();
        QVERIFY(page->gallery().isEmpty());

        // A restore is a new generation too.
        Gate slowE;
        f->answerTitle(titleRecord(QStringLiteral("e")), slowE);
        startDetached(page->openInPlace(QStringLiteral("e"), QString()));
        // Taken while e is unanswered, the step back lands on c, the title before d. The late
        // answer for e must not replace it.
        QVERIFY(page->showPreviousTitle());
        slowE.release();
        QCOMPARE(tagOf(*page), QStringLiteral("c"));
    }

    // Two title pages stacked: each keeps its own title; a lookup by type
    // finds the top one; closing the top page releases its controllers.
    void stackedPagesKeepTheirOwnTitles()
    {
        f->answerTitle(titleRecord(QStringLiteral("a")));
        f->answerTitle(titleRecord(QStringLiteral("b")));
        auto first = f->openPage(QStringLiteral("a"));
        auto second = f->openPage(QStringLiteral("b"));
        ControllerRegistry &registry = ControllerRegistry::instance();
        QCOMPARE(registry.find<DetailPageController>(), second.get());
        QVERIFY(first->commentController() != second->commentController());
        // This pointer turns null when the object is deleted, so the test can watch the
        // controller's end without keeping it alive.
        QPointer<CommmentController> topComments = second->commentController();

        QVERIFY(Router::instance().back());
        settle();
        // Checked before second is reset, which shows that closing the page releases the comment
        // controller, not the destruction of the title controller.
        QVERIFY(topComments.isNull());
        second.reset(); // the view goes with its page
        QCOMPARE(registry.find<DetailPageController>(), first.get());
        QCOMPARE(tagOf(*first), QStringLiteral("a"));
        // With the top page gone, the lookup by type falls back to the controller of the page
        // below.
        QCOMPARE(registry.find<CommmentController>(), first->commentController());
    }

    void serviceRegion_data()
    {
        // lookup tells whether the location is requested, signedIn whether the login survives, and
        // newTag whether the user tag is replaced. In the rows the last two are always opposite: a
        // user is either kept whole or signed out with a fresh tag.
        QTest::addColumn<QString>("appAccess");
        QTest::addColumn<std::optional<QString>>("country"); // absent: the lookup fails
        QTest::addColumn<bool>("lookup");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("newTag");
        QTest::newRow("APP_ACCESS true") << "true" << std::optional<QString>("US") << false << true << false;
        // The setting is matched by exact case: "TRUE" does not skip the lookup, so the US answer
        // takes effect.
        QTest::newRow("APP_ACCESS TRUE") << "TRUE" << std::optional<QString>("US") << true << false << true;
        QTest::newRow("IR") << "" << std::optional<QString>("IR") << true << true << false;
        // The country is compared without surrounding spaces and regardless of case, so " af " and
        // "ae" pass just as "IR" does.
        QTest::newRow(" af ") << "" << std::optional<QString>(" af ") << true << true << false;
        QTest::newRow("ae") << "" << std::optional<QString>("ae") << true << true << false;
        QTest::newRow("us") << "" << std::optional<QString>("us") << true << false << true;
        // A failed lookup is no answer: the user stays as they were.
        QTest::newRow("lookup failed") << "" << std::optional<QString>() << true << true << false;
        QTest::newRow("no country") << "" << std::optional<QString>("") << true << true << false;
    }
    void serviceRegion()
    {
        QFETCH(QString, appAccess);
        QFETCH(std::optional<QString>, country);
        QFETCH(bool, lookup);
        QFETCH(bool, signedIn);
        QFETCH(bool, newTag);
        // The settings object is shared by the whole process, so each row overwrites the value
        // left by the row before.
        DotEnv::instance().set(QStringLiteral("APP_ACCESS"), appAccess);
        // The user starts signed in; otherwise a sign-out could not be seen.
        runTask(localStoreWrite(StoredKeys::logined, true));
        if (country)
            f->repository->location.only(DataSuccess<LocationModel>{locationIn(*country)});
        else
            f->repository->location.only(DataFailed(QStringLiteral("Error on Internet Connection")));
        // Built directly and without a title, as the region rule needs none.
        DetailPageController page;
        runTask(page.checkServiceRegion());
        QCOMPARE(f->repository->count(QStringLiteral("getIpLocation")), lookup ? 1 : 0);
        QCOMPARE(localStoreFlag(StoredKeys::logined), signedIn);
        const QString tag = localStoreText(StoredKeys::userTag);
        if (newTag) {
            // The replacement tag has 20 characters. Its content is not fixed, so the test only
            // checks that it differs from the old one.
            QCOMPARE(tag.size(), 20);
            QVERIFY(tag != QStringLiteral("ut_1"));
        } else {
            QCOMPARE(tag, QStringLiteral("ut_1"));
        }
    }

    void clearPendingPush_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("cleared");
        QVariantMap same;
        same.insert(QStringLiteral("tag"), QStringLiteral("a"));
        QVariantMap other;
        other.insert(QStringLiteral("tag"), QStringLiteral("b"));
        QTest::newRow("this title") << QVariant(same) << true;
        QTest::newRow("another title") << QVariant(other) << false;
        // The stored value is text here and not a map, so it has no tag to match and the pending
        // flag stays as it was.
        QTest::newRow("already cleared") << QVariant(QString()) << false;
    }
    void clearPendingPush()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, cleared);
        runTask(localStoreWrite(QStringLiteral("has_notif"), true));
        runTask(localStoreWrite(QStringLiteral("notif_data"), stored));
        DetailPageController page;
        // The tag comes in as an argument, so this works on a controller that has loaded no title.
        page.clearPendingPushForTag(QStringLiteral("a"));
        settle();
        // The flag starts as true and is cleared together with the data; if the tags differ, both
        // stay untouched.
        QCOMPARE(localStoreFlag(QStringLiteral("has_notif")), !cleared);
        if (cleared)
            QCOMPARE(localStoreRead(QStringLiteral("notif_data")), QVariant(QString()));
        else
            QCOMPARE(localStoreRead(QStringLiteral("notif_data")), stored);
    }

    // The flag follows the server's answer; the local table follows the
    // flag; a failure changes nothing.
    void watchListAndFavouriteToggles()
    {
        QTemporaryDir dir;
        auto store = std::make_shared<RecordStore>();
        // Sets up a record store in a temporary folder, so the test counts stored rows instead of
        // logged calls. The helper over it is registered before the page opens, so the page writes
        // into the same tables that are read here.
        runTask(initRecordDatabase(store, dir.path()));
        auto tables = std::make_shared<DictionaryDataBaseHelper>(store);
        locator().put<DictionaryDataBaseHelper>(tables);
        f->answerTitle(titleRecord(QStringLiteral("a")));
        auto page = f->openPage(QStringLiteral("a"));
        // Counts the rows of title a in one table: 1 after an add, 0 after a removal.
        const auto rows = [&tables](const QString &table) {
            return runTask(tables->getQuery(table, QStringLiteral("tag"), QStringLiteral("a"))).size();
        };

        f->repository->bookmark.only(DataSuccess<QString>{QStringLiteral("added successfully")});
        runTask(page->submitBookmark());
        QVERIFY(page->isBookmarked());
        QCOMPARE(rows(DictionaryDataBaseHelper::tblBookmark), 1);
        const QVariantMap row =
            runTask(tables->getQuery(DictionaryDataBaseHelper::tblBookmark, QStringLiteral("tag"), QStringLiteral("a"))).first();
        // The row carries the title as JSON text, which must parse back to the same tag.
        QCOMPARE(QJsonDocument::fromJson(row.value("video_detail").toString().toUtf8()).object().value("tag").toString(),
                 QStringLiteral("a"));

        // The wording of the answer decides the flag: "removed" clears it, while both "added
        // successfully" above and the plain "added" further down set it.
        f->repository->bookmark.only(DataSuccess<QString>{QStringLiteral("removed")});
        runTask(page->submitBookmark());
        QVERIFY(!page->isBookmarked());
        QCOMPARE(rows(DictionaryDataBaseHelper::tblBookmark), 0);
        // The same call is made twice; the first asks to add and the second to remove, because the
        // flag changed in between.
        QCOMPARE(f->repository->calls.filter("bookmarkVideo"), QStringList({"bookmarkVideo a add", "bookmarkVideo a remove"}));

        // "removed" clears the flag even when it was not set.
        f->repository->favorite.only(DataSuccess<QString>{QStringLiteral("removed")});
        runTask(page->submitLike());
        QVERIFY(!page->isLiked());

        // A refused write (for example a v2 profile missing) changes nothing.
        f->repository->favorite.only(DataFailed(QStringLiteral("profile required")));
        runTask(page->submitLike());
        QVERIFY(!page->isLiked());
        QCOMPARE(rows(DictionaryDataBaseHelper::tblFavorite), 0);
        // A refusal leaves nothing behind: the next accepted write sets the flag and adds exactly
        // one row.
        f->repository->favorite.only(DataSuccess<QString>{QStringLiteral("added")});
        runTask(page->submitLike());
        QVERIFY(page->isLiked());
        QCOMPARE(rows(DictionaryDataBaseHelper::tblFavorite), 1);
    }
};

// Runs without a GUI application, since the controller is tested here without any view or
// clipboard.
QTEST_GUILESS_MAIN(TestDetailPageController)
#include "tst_detail_page_controller.moc"
