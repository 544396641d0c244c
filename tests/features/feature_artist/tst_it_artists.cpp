/*
 * Drives the artist list controller against the sandbox and checks both the requests it makes and
 * the state it ends in. A list gets its use cases from the service locator, loads its first page
 * on start or search, and takes further pages through a footer that must be put into loading
 * before each pull. Status, artists and footer are checked together, because an empty or failed
 * page changes the status but must not lose the pages already loaded. The last tests cover static
 * helpers for the grid, the avatar address and the caret.
 */
#include "app/features/feature_artist/artist_row.h"
#include "app/features/feature_artist/data/artist_getter.h"
#include "app/features/feature_artist/domain/artist_page_use_cases.h"
#include "app/features/feature_artist/presentation/artist_list_controller.h"

#include "app/core/config/media_hosts.h"
#include "app/core/widgets/load_footer_state.h"
#include "platform/dotenv.h"
#include "tests/support/client_tap.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_session.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {
const QString kArtistScriptPath = QStringLiteral("/v10/orvanta/artist.php");

// Joins the shown names into one string, so a single comparison covers content, order and count;
// an artist without a name adds an empty entry.
QString artistNames(const ArtistListController &list)
{
    QStringList names;
    for (const ArtistItemData &artist : list.artists())
        names << artist.artist_name.value_or(QString());
    return names.join(QLatin1Char(','));
}
} // namespace

// The artists against the sandbox's legacy "artist.php": the list (three
// named artists, then 40 made-up ones, 20 a page), its search, and an
// artist's titles.
class TestItArtists : public QObject
{
    Q_OBJECT

    SandboxApi api;

    QJsonArray artistRequests() const { return api.requests(kArtistScriptPath); }
    // Each call builds a new controller on the shared use cases, so paging and search state do not
    // carry over between lists.
    std::shared_ptr<ArtistListController> makeList()
    {
        return std::make_shared<ArtistListController>(locator().getShared<ArtistPageUseCases>());
    }
    // Runs the event loop until the list has an answer.
    static void settleList(ArtistListController &list)
    {
        // Returns at once when the status is anything but loading, so call it right after the
        // start or search whose answer is wanted. The limit is far above Qt Test's default of five
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(list.artistsStatus() != PageStatus::loading, 30000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    void init()
    {
        api.start();
        api.useLegacyApi(true);
        // Has to run before makeList, which takes the use cases from the locator.
        registerArtistsRow(locator());
    }
    void cleanup() { api.stop(); }

    // Page 0 without a search text, in the script's order; the next pull
    // asks for page 1; the empty page after the last ends the footer and
    // keeps the grid.
    void pagesUntilAnEmptyPage()
    {
        auto list = makeList();
        list->startList();
        settleList(*list);
        QCOMPARE(list->artists().size(), 20);
        const QString first = artistRequests().first().toObject().value("target").toString();
        QVERIFY2(first.contains(QStringLiteral("artist.php?type=get&version=")), qPrintable(first));
        QVERIFY2(first.contains(QStringLiteral("&mtype=suggestion&user_tag=")), qPrintable(first));
        // Without a search text the name parameter is still sent, bare and without an equals sign.
        // The raw target is checked because a parsed query would hide that form.
        QVERIFY2(first.endsWith(QStringLiteral("&limit=20&page=0&name")), qPrintable(first));

        LoadFooterState footer;
        // The 43 artists come as 20 + 20 + 3, so the two pulls after the first page give 40 and
        // then 43.
        for (int expected : {40, 43}) {
            // The footer must accept the pull and be in loading before getArtists receives it to
            // report the result.
            QVERIFY(footer.startLoading());
            runTask(list->getArtists(&footer));
            QCOMPARE(list->artists().size(), expected);
            // Idle is expected even after the last page with only 3 artists: a short page does not
            // end the list, only an empty one does.
            QCOMPARE(footer.status(), int(LoadFooterState::idle));
        }
        // Index 1 is the first pull, since the request for page 0 came from startList.
        QCOMPARE(queryOf(artistRequests().at(1).toObject()).value("page").toString(), QStringLiteral("1"));
        QVERIFY(footer.startLoading());
        runTask(list->getArtists(&footer));
        // The status describes the last answer and not the grid, so it reads empty while 43
        // artists are still held.
        QCOMPARE(list->artistsStatus(), PageStatus::empty);
        QCOMPARE(list->artists().size(), 43);
        QCOMPARE(footer.status(), int(LoadFooterState::noMore));
    }

    // A failed page is asked for again; a failed first load shows at once.
    void failedPageIsAskedAgain()
    {
        auto list = makeList();
        list->startList();
        settleList(*list);
        // Set only after the first page has settled, and for one request only, so the pull fails
        // and its repeat gets the normal answer.
        api.sandbox().setAnswer({{"path", kArtistScriptPath}, {"status", 503}, {"times", 1}, {"body", "busy"}});
        LoadFooterState footer;
        QVERIFY(footer.startLoading());
        runTask(list->getArtists(&footer));
        QCOMPARE(footer.status(), int(LoadFooterState::failed));
        QCOMPARE(list->artistsStatus(), PageStatus::error);
        // A failed footer accepts a new pull; one that refused it would leave the user stuck on
        // the failed page.
        QVERIFY(footer.startLoading());
        runTask(list->getArtists(&footer));
        // The page number moves on only after a success. Had the failure advanced it, this request
        // would ask for page 2 and 20 artists would be skipped.
        QCOMPARE(queryOf(artistRequests().last().toObject()).value("page").toString(), QStringLiteral("1"));
        QCOMPARE(list->artists().size(), 40);
    }

    void searchWithoutResult()
    {
        auto list = makeList();
        // A submitted search loads by itself; startList is not called before it.
        list->searchSubmitted(QStringLiteral("ناشناس"));
        settleList(*list);
        QCOMPARE(list->artistsStatus(), PageStatus::empty);
        QVERIFY(list->artists().isEmpty());
        QCOMPARE(queryOf(artistRequests().last().toObject()).value("name").toString(), QStringLiteral("ناشناس"));
    }

    // Every keystroke asks; the answer of an earlier keystroke that comes
    // last is dropped. The search is kept for the next visit.
    void keystrokesAnsweredOutOfOrder()
    {
        // The tap counts answers as the client receives them. It is needed because a dropped
        // answer leaves no trace in the list.
        const auto tap = ClientTap::on(locator().get<ArtistGetter>().client());
        const QJsonObject stale{{"status", "success"},
                                {"result", QJsonArray{QJsonObject{{"artist_name", "کهنه"}, {"artist_tag", "old"}}}}};
        // Only the first request is held back for 300 ms, so its stale answer arrives after those
        // of the later keystrokes.
        api.sandbox().setAnswer({{"path", kArtistScriptPath}, {"times", 1}, {"delay_ms", 300}, {"json", stale}});
        auto list = makeList();
        list->searchEdited(QStringLiteral("م"));
        list->searchEdited(QStringLiteral("مه"));
        list->searchEdited(QStringLiteral("مهتاب"));
        QVERIFY(list->searchActive());
        // All three answers must be in before the names are compared; otherwise the check could
        // pass while the stale one is still under way.
        QTRY_COMPARE_WITH_TIMEOUT(tap->received(kArtistScriptPath), 3, 30000);
        QCOMPARE(artistNames(*list), QStringLiteral("مهتاب راد"));

        // Starting the same controller again plays the next visit: the field keeps its text and
        // the request carries it as the name.
        list->startList();
        settleList(*list);
        QCOMPARE(list->fieldText(), QStringLiteral("مهتاب"));
        QCOMPARE(queryOf(artistRequests().last().toObject()).value("name").toString(), QStringLiteral("مهتاب"));
        QCOMPARE(artistNames(*list), QStringLiteral("مهتاب راد"));
    }

    // One artist whose id is a number fails the whole answer.
    void numericArtistIdFails()
    {
        // The id is a JSON number where the parser wants text; the valid name beside it does not
        // save the entry.
        const QJsonObject answer{{"status", "success"},
                                 {"result", QJsonArray{QJsonObject{{"artist_id", 7}, {"artist_name", "x"}}}}};
        api.sandbox().setAnswer({{"path", kArtistScriptPath}, {"json", answer}});
        // Calls the use case directly, because the failure text is checked here and the
        // controller's status would not show it.
        const DataState<QList<ArtistItemData>> state = runTask(locator().get<ArtistPageUseCases>().getArtists(0, std::nullopt));
        QVERIFY(state.isFailed());
        QVERIFY2(failureOf(state).startsWith(QStringLiteral("error in ineternt ")), qPrintable(failureOf(state)));
        // The message has to name the offending field, so that a bad answer can be traced to it.
        QVERIFY2(failureOf(state).contains(QStringLiteral("artist_id")), qPrintable(failureOf(state)));
    }

    void artistTitles()
    {
        auto list = makeList();
        QVariantMap artist{{"artist_name", "مهتاب راد"}, {"artist_tag", "mahtab-rad"}};
        // The page takes the artist as a plain map, and its artist_tag is what selects the titles
        // in the request.
        list->startArtistPage(artist);
        QTRY_VERIFY_WITH_TIMEOUT(list->titlesStatus() != PageStatus::loading, 30000);
        QCOMPARE(list->titlesStatus(), PageStatus::success);
        QVERIFY(!list->titles().isEmpty());
        const QJsonObject query = queryOf(artistRequests().last().toObject());
        QCOMPARE(query.value("type").toString(), QStringLiteral("getArtistData"));
        QCOMPARE(query.value("page").toString(), QStringLiteral("0"));
        QCOMPARE(query.value("artist_tag").toString(), QStringLiteral("mahtab-rad"));
        artist.insert("artist_tag", "nobody");
        list->startArtistPage(artist);
        // Checked before the event loop runs again: the previous artist's titles must be cleared
        // at once, not when the new answer comes.
        QCOMPARE(list->titles().size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(list->titlesStatus() != PageStatus::loading, 30000);
        QCOMPARE(list->titlesStatus(), PageStatus::empty);
    }

    void columns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1000") << 1000.0 << 7;
        QTest::newRow("400") << 400.0 << 4;
        // Columns do not grow in step with the width: 1000 / 7 gives cells of about 143, while
        // 1400 / 8 gives 175.
        QTest::newRow("1400") << 1400.0 << 8;
        // Even a width of 20 keeps four columns, the same as 400, so the result never reaches zero
        // for a tiny window.
        QTest::newRow("20") << 20.0 << 4;
    }
    void columns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(ArtistListController::artistGridColumns(width), columns);
    }

    void avatarAndCaret()
    {
        // The base address is set here, so the expected URLs do not depend on the settings of the
        // session.
        DotEnv::instance().set(QString::fromLatin1(MediaHosts::kArtistsImageBaseKey), QStringLiteral("https://a.test"));
        // A missing tag still yields a complete URL with an empty file name, not an empty string.
        QCOMPARE(ArtistListController::avatarUrl(std::nullopt), QStringLiteral("https://a.test/orvanta/image/artists/300/.jpg"));
        QCOMPARE(ArtistListController::avatarUrl(QStringLiteral("kian")),
                 QStringLiteral("https://a.test/orvanta/image/artists/300/kian.jpg"));
        QCOMPARE(ArtistListController::caretAfterTap(4, 4, 4, 5), 5);
        QCOMPARE(ArtistListController::caretAfterTap(2, 2, 2, 5), 2);
        QCOMPARE(ArtistListController::caretAfterTap(4, 1, 4, 5), 4);
    }
};

QTEST_GUILESS_MAIN(TestItArtists)
#include "tst_it_artists.moc"
