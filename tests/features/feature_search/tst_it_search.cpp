#include "app/core/api/v2_search_service.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/core/widgets/load_footer_state.h"
#include "app/features/feature_search/data/data_source/search_data_getter.h"
#include "app/features/feature_search/data/repository/search_repository.h"
#include "app/features/feature_search/domain/search_use_case.h"
#include "app/features/feature_search/presentation/home_search_bar_controller.h"
#include "app/features/feature_search/presentation/search_page_controller.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_dialog_presenter.h"
#include "tests/support/sandbox_session.h"
#include "toolkit/controller_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {
const QString kScript = QStringLiteral("/v10/orvanta/search.php");
const QString kSearch = QStringLiteral("/api/search");
const QString kSuggestions = QStringLiteral("/api/search/suggestions");
const QString kExplore = QStringLiteral("/api/search/explore");
const QString kBootstrap = QStringLiteral("/api/search/bootstrap");
const QString kBrowse = QStringLiteral("/api/movies/browse");
const QString kEvents = QStringLiteral("/api/search/events");
// "آرشیو" finds the sandbox's 60 archive copies.
const QString kArchive = QStringLiteral("آرشیو");

SearchParamsQuery query(const QString &text, int page = 1)
{
    SearchParamsQuery q;
    q.query = text;
    q.page = page;
    return q;
}

QStringList idsOf(const QList<SearchVideo> &items)
{
    QStringList ids;
    for (const SearchVideo &item : items)
        ids << item.id.value_or(QStringLiteral("-"));
    return ids;
}

QJsonObject answer(const QString &path, QJsonObject with)
{
    with.insert(QStringLiteral("path"), path);
    return with;
}

// One page of v2 hits with ids `ids`, counting `total`.
QJsonObject hits(const QStringList &ids, int total)
{
    QJsonArray items;
    for (const QString &id : ids)
        items.append(QJsonObject{{"id", id}, {"slug", id}, {"title", id}, {"content_type", "movie"}});
    return QJsonObject{{"items", items}, {"total", total}};
}
} // namespace

// The search page's data against the sandbox: the repository of both server
// generations with its retry budget, and the search controller's
// suggestions, searches, history, bootstrap and explore grid.
class TestItSearch : public QObject
{
    Q_OBJECT

    SandboxApi api;
    std::unique_ptr<SearchPageController> m_search;

    const Sandbox &sandbox() const { return Sandbox::instance(); }

    // A repository of its own: its retry budget starts at 0.
    std::shared_ptr<SearchReposityImpl> freshRepository()
    {
        return std::make_shared<SearchReposityImpl>(locator().getShared<SearchDataGetter>());
    }

    SearchPageController &search()
    {
        if (!m_search)
            m_search = std::make_unique<SearchPageController>(
                std::make_shared<SearchUseCase>(freshRepository()));
        return *m_search;
    }

    // Runs the event loop until `done` holds, woken by the controller's
    // updates.
    void waitUntil(const std::function<bool()> &done)
    {
        QSignalSpy changed(&search(), &SearchPageController::searchResultsChanged);
        while (!done())
            QVERIFY(changed.wait(20000));
    }

    int posts(const QString &path) { return int(api.requests(path).size()); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    void init()
    {
        api.start();
        api.signIn();
        api.useLegacyApi(false);
    }
    void cleanup()
    {
        m_search.reset();
        ControllerRegistry::instance().clear();
        api.stop();
    }

    // --- The repository ------------------------------------------------------

    // v2: a page with hits; an empty page is a success with the server's
    // count, or 0 without one.
    void v2Pages_data()
    {
        QTest::addColumn<QJsonObject>("scripted");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("count");
        QTest::newRow("the archive's first page") << QJsonObject() << 30 << 60;
        QTest::newRow("empty with a count") << answer(kSearch, {{"json", QJsonObject{{"items", QJsonArray()}, {"total", 7}}}}) << 0 << 7;
        QTest::newRow("empty without") << answer(kSearch, {{"json", QJsonObject{{"hits", QJsonArray()}}}}) << 0 << 0;
    }
    void v2Pages()
    {
        QFETCH(QJsonObject, scripted);
        QFETCH(int, items);
        QFETCH(int, count);
        if (!scripted.isEmpty())
            sandbox().setAnswer(scripted);
        const DataState<SearchModel> state = runTask(freshRepository()->search(query(kArchive)));
        QVERIFY2(state.isSuccess(), qPrintable(failureOf(state)));
        QCOMPARE(int(state.value().data->size()), items);
        QCOMPARE(state.value().count, std::optional<qint64>(count));
        QCOMPARE(state.value().status, std::optional<QString>(QStringLiteral("success")));
    }

    // The legacy script, answer by answer.
    void legacyAnswers_data()
    {
        QTest::addColumn<QJsonObject>("control"); // POST legacy-search, or {}
        QTest::addColumn<QJsonObject>("scripted"); // a scripted answer, or {}
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result"); // "items <n> <count>" or the failure's message
        QTest::newRow("200") << QJsonObject() << QJsonObject() << kArchive << "items 20 60";
        QTest::newRow("plain 0 results") << QJsonObject() << QJsonObject() << "zzzz" << "not found";
        QTest::newRow("a JSON answer holding 100 results")
            << QJsonObject()
            << answer(kScript, {{"json", QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "1"}, {"title", "100 results"}}}},
                                                     {"status", "success"}, {"count", 1}}}})
            << "x" << "items 1 1";
        QTest::newRow("503 with a reason") << QJsonObject{{"status", 503}, {"reason", "Busy Now"}} << QJsonObject() << "x"
                                           << "Busy Now";
        QTest::newRow("503 without one") << QJsonObject{{"status", 503}, {"reason", ""}} << QJsonObject() << "x"
                                         << "شبکه در دسترس نیست";
    }
    void legacyAnswers()
    {
        QFETCH(QJsonObject, control);
        QFETCH(QJsonObject, scripted);
        QFETCH(QString, text);
        QFETCH(QString, result);
        api.useLegacyApi(true);
        if (!control.isEmpty())
            sandbox().control(QStringLiteral("POST"), QStringLiteral("legacy-search"), control);
        if (!scripted.isEmpty())
            sandbox().setAnswer(scripted);
        const DataState<SearchModel> state = runTask(freshRepository()->search(query(text)));
        const QString got = state.isSuccess() ? QStringLiteral("items %1 %2")
                                                    .arg(state.value().data.value_or(QList<SearchVideo>()).size())
                                                    .arg(state.value().count.value_or(-1))
                                              : failureOf(state);
        QCOMPARE(got, result);
        // 503 and the answers read are never asked again.
        QCOMPARE(posts(kScript), 1);
    }

    // Two retries in the whole run: three 500s fail the first search; the
    // next failing search fails at once. Failures of the request itself
    // (a dropped connection, a body that is no JSON) count alike and end in
    // DataFailed, never an exception.
    void legacyRetriesAreSpentOncePerRun_data()
    {
        QTest::addColumn<QJsonObject>("scripted");
        // The network layer may send a request again on a connection that
        // closed before answering, so a drop is counted in retries only.
        QTest::addColumn<bool>("oneRequestPerTry");
        QTest::newRow("500") << answer(kScript, {{"status", 500}}) << true;
        QTest::newRow("dropped connection") << answer(kScript, {{"drop", true}}) << false;
        QTest::newRow("not JSON") << answer(kScript, {{"kind", "html"}}) << true;
    }
    void legacyRetriesAreSpentOncePerRun()
    {
        QFETCH(QJsonObject, scripted);
        QFETCH(bool, oneRequestPerTry);
        api.useLegacyApi(true);
        sandbox().setAnswer(scripted);
        auto repository = freshRepository();
        const DataState<SearchModel> first = runTask(repository->search(query(QStringLiteral("x"))));
        QVERIFY(first.isFailed());
        QVERIFY(!failureOf(first).isEmpty());
        QCOMPARE(repository->retryCount(), 2);
        const int afterFirst = posts(kScript);
        const DataState<SearchModel> second = runTask(repository->search(query(QStringLiteral("x"))));
        QVERIFY(second.isFailed());
        QCOMPARE(repository->retryCount(), 2);
        if (oneRequestPerTry) {
            QCOMPARE(afterFirst, 3);
            QCOMPARE(posts(kScript), 4);
        } else {
            QVERIFY(afterFirst >= 3);
            QVERIFY(posts(kScript) - afterFirst < 3);
        }
    }

    // The script reads its parameters in order; absent ones are left out.
    void legacyParameterOrder()
    {
        api.useLegacyApi(true);
        SearchParamsQuery q = query(QStringLiteral("a b"), 2);
        q.type = QStringLiteral("series");
        q.year = QStringLiteral("2024");
        runTask(freshRepository()->search(q));
        const QJsonObject request = api.onlyRequest(kScript);
        QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
        QCOMPARE(request.value("body").toObject().value("size").toInt(), 0);
        const QString target = request.value("target").toString();
        const QList<QPair<QString, QString>> items = QUrlQuery(QUrl(target).query()).queryItems(QUrl::FullyDecoded);
        QStringList keys;
        for (const auto &[key, value] : items)
            keys << key + "=" + value;
        QCOMPARE(keys.mid(0, 4), (QStringList{"page=2", "query=a b", "type=series", "year=2024"}));
        QCOMPARE(keys.at(4).section('=', 0, 0), QStringLiteral("version"));
        QCOMPARE(keys.mid(5), (QStringList{"advancedQuery=false", "support_area=true"}));
    }

    // --- Suggestions -------------------------------------------------------------

    // Three keystrokes within the pause: one request, for the whole text.
    void suggestionsWaitForThePause()
    {
        FakeClock clock;
        SearchPageController &c = search();
        c.loadSuggestions(QStringLiteral("ک"));
        clock.advance(200);
        c.loadSuggestions(QStringLiteral("کا"));
        clock.advance(200);
        c.loadSuggestions(QStringLiteral(" کار "));
        QVERIFY(c.showSuggestions());
        QVERIFY(c.isSuggestionsLoading());
        clock.advance(349);
        QCOMPARE(posts(kSuggestions), 0);
        clock.advance(1);
        waitUntil([&] { return !c.isSuggestionsLoading(); });
        QCOMPARE(posts(kSuggestions), 1);
        QCOMPARE(queryOf(api.onlyRequest(kSuggestions)).value("q").toString(), QStringLiteral("کار"));
        // The top result is listed too; it shows once.
        QVERIFY(c.hasTopResult());
        const QList<QVariantMap> merged = c.mergedSuggestions();
        QCOMPARE(merged.size(), c.suggestions().size());
        QCOMPARE(merged.first().value("slug"), c.topResult()->value("slug"));
        QCOMPARE(c.suggestionTilesListModel()->rowCount(), merged.size() - 1);
    }

    // An answer still to come is dropped when the field is emptied or a
    // search is submitted: nothing changes, the loading flag included.
    void staleSuggestionAnswersChangeNothing_data()
    {
        QTest::addColumn<bool>("submit");
        QTest::newRow("field emptied") << false;
        QTest::newRow("search submitted") << true;
    }
    void staleSuggestionAnswersChangeNothing()
    {
        QFETCH(bool, submit);
        FakeClock clock;
        sandbox().setAnswer(answer(kSuggestions, {{"delay_ms", 400},
                                                  {"json", QJsonObject{{"suggestions", QJsonArray{QJsonObject{{"title", "t"}}}}}}}));
        SearchPageController &c = search();
        c.loadSuggestions(QStringLiteral("کاروان"));
        QCoro::Task<> pending = c.fetchSuggestions(QStringLiteral("کاروان"));
        if (submit)
            c.submitSearch(QStringLiteral("کاروان"));
        else
            c.loadSuggestions(QString());
        runTask(std::move(pending));
        QCOMPARE(posts(kSuggestions), 1);
        QVERIFY(c.suggestions().isEmpty());
        QVERIFY(!c.isSuggestionsLoading());
        QVERIFY(!c.showSuggestions());
    }

    // --- Searching ---------------------------------------------------------------

    // What a search sends for the filters and the type tab.
    void searchRequest_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("imdb");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("sent"); // besides q, page, limit and the account's
        QTest::newRow("year 0 and no rating sent") << "0" << "" << "" << "" << QJsonObject();
        QTest::newRow("Persian genre") << "0" << "" << "علمی تخیلی" << "" << QJsonObject{{"genre", "sci-fi"}};
        QTest::newRow("Latin genre") << "0" << "" << "Sci-Fi" << "" << QJsonObject{{"genre", "sci-fi"}};
        QTest::newRow("unknown genre") << "0" << "" << "خانواده" << "" << QJsonObject{{"genre", "خانواده"}};
        QTest::newRow("the menu's thriller")
            << "0" << "" << HomeSearchBarController().genres().at(14) << "" << QJsonObject{{"genre", "thriller"}};
        QTest::newRow("series, year, rating") << " 2024 " << " 7.0 " << "" << "سریال"
                                              << QJsonObject{{"type", "series"}, {"year", "2024"}, {"imdb", "7.0"}};
        QTest::newRow("documentary is a film") << "0" << "" << "" << "مستند" << QJsonObject{{"type", "movie"}};
        QTest::newRow("0 is no type") << "0" << "" << "" << "0" << QJsonObject();
    }
    void searchRequest()
    {
        QFETCH(QString, year);
        QFETCH(QString, imdb);
        QFETCH(QString, genre);
        QFETCH(QString, type);
        QFETCH(QJsonObject, sent);
        SearchPageController &c = search();
        HomeSearchBarController *filters = HomeSearchBarController::findOrRegister();
        filters->setYear(year);
        filters->setImdb(imdb);
        filters->setGenre(genre);
        c.setText(QStringLiteral(" x "));
        c.setSearchType(type);
        waitUntil([&] { return posts(kSearch) == 1 && c.status() != PageStatus::loading; });
        QJsonObject expected{{"q", " x "}, {"page", "1"}, {"limit", "30"}, {"mature_allowed", "0"}, {"profile_id", "pf_1001"}};
        for (auto it = sent.begin(); it != sent.end(); ++it)
            expected.insert(it.key(), it.value());
        QCOMPARE(queryOf(api.onlyRequest(kSearch)), expected);
    }

    // Pages add what is new; a page of known titles stops paging even when
    // the server counts more; a failed page is asked for again.
    void paging()
    {
        SearchPageController &c = search();
        LoadFooterState footer;
        c.setText(kArchive);
        runTask(c.search(true));
        QCOMPARE(c.resultItems().size(), 30);
        QVERIFY(c.hasMore());
        QCOMPARE(c.status(), PageStatus::success);

        runTask(c.search(false, &footer, false));
        QCOMPARE(c.resultItems().size(), 60);
        QVERIFY(!c.hasMore());
        QCOMPARE(footer.status(), int(LoadFooterState::noMore));
        QCOMPARE(c.page(), 2);

        // Page 2 again, every title known: paging stops for good.
        c.setText(QStringLiteral("known"));
        sandbox().setAnswer(answer(kSearch, {{"json", hits({"a", "b"}, 9)}}));
        runTask(c.search(true));
        QVERIFY(c.hasMore());
        runTask(c.search(false));
        QCOMPARE(idsOf(c.resultItems()), (QStringList{"a", "b"}));
        QVERIFY(!c.hasMore());
    }

    void failedPageIsAskedAgain()
    {
        SearchPageController &c = search();
        LoadFooterState footer;
        // Scripted answers are played newest first.
        sandbox().setAnswer(answer(kSearch, {{"json", hits({"e"}, 9)}, {"times", 1}}));
        sandbox().setAnswer(answer(kSearch, {{"status", 500}, {"times", 3}}));
        sandbox().setAnswer(answer(kSearch, {{"json", hits({"c", "d"}, 9)}, {"times", 1}}));
        sandbox().setAnswer(answer(kSearch, {{"json", hits({"a", "b"}, 9)}, {"times", 1}}));
        c.setText(QStringLiteral("x"));
        runTask(c.search(true));
        runTask(c.search(false, &footer, false));
        QCOMPARE(c.page(), 2);
        // Page 3 fails (after the repository's two retries).
        runTask(c.search(false, &footer, false));
        QCOMPARE(c.status(), PageStatus::error);
        QCOMPARE(footer.status(), int(LoadFooterState::failed));
        QCOMPARE(c.page(), 2);
        QCOMPARE(idsOf(c.resultItems()), (QStringList{"a", "b", "c", "d"}));
        runTask(c.search(false, &footer, false));
        QCOMPARE(c.page(), 3);
        QCOMPARE(idsOf(c.resultItems()), (QStringList{"a", "b", "c", "d", "e"}));
        QStringList pages;
        for (const QJsonValue &request : api.requests(kSearch))
            pages << queryOf(request.toObject()).value("page").toString();
        QCOMPARE(pages, (QStringList{"1", "2", "3", "3", "3", "3"}));
    }

    // "not found" is the empty state and no more to load; any other failure
    // is the error state and a failed load.
    void failures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("footer");
        QTest::newRow("not found") << "zzzz" << int(PageStatus::empty) << int(LoadFooterState::noMore);
        QTest::newRow("503") << "503" << int(PageStatus::error) << int(LoadFooterState::failed);
    }
    void failures()
    {
        QFETCH(QString, text);
        QFETCH(int, status);
        QFETCH(int, footer);
        api.useLegacyApi(true);
        if (text == QLatin1String("503"))
            sandbox().control(QStringLiteral("POST"), QStringLiteral("legacy-search"), {{"status", 503}});
        SearchPageController &c = search();
        LoadFooterState pulled;
        c.setText(text);
        runTask(c.search(true, &pulled));
        QCOMPARE(int(c.status()), status);
        QCOMPARE(pulled.status(), footer);
        QVERIFY(c.resultItems().isEmpty());
    }

    // The older search's answer arrives last and changes nothing.
    void olderSearchAnswerIsDropped()
    {
        SearchPageController &c = search();
        sandbox().setAnswer(answer(kSearch, {{"json", hits({"old"}, 1)}, {"delay_ms", 600}, {"times", 1}}));
        c.setText(QStringLiteral("old"));
        QCoro::Task<> older = c.search(true);
        QTRY_COMPARE(posts(kSearch), 1);
        c.setText(kArchive);
        runTask(c.search(true));
        runTask(std::move(older));
        QCOMPARE(c.resultItems().size(), 30);
        QVERIFY(!idsOf(c.resultItems()).contains(QStringLiteral("old")));
        QCOMPARE(c.totalCount(), 60);
        QCOMPARE(c.status(), PageStatus::success);
    }

    // A submitted search is reported with the filters in force (the genre
    // as its word) and lands in the history, trimmed.
    void submittedSearchIsReportedAndRemembered()
    {
        SearchPageController &c = search();
        HomeSearchBarController *filters = HomeSearchBarController::findOrRegister();
        filters->setYear(QStringLiteral("2024"));
        filters->setGenre(QStringLiteral("درام"));
        c.setSearchType(QStringLiteral("movie"));
        c.submitSearch(QStringLiteral("  نامه  "));
        QCOMPARE(c.text(), QStringLiteral("نامه"));
        QCOMPARE(c.cursorPosition(), 4);
        QTRY_COMPARE(posts(kEvents), 1);
        const QJsonObject event = jsonBodyOf(api.onlyRequest(kEvents));
        QCOMPARE(event.value("event_type").toString(), QStringLiteral("search_performed"));
        QCOMPARE(event.value("query").toString(), QStringLiteral("نامه"));
        QCOMPARE(event.value("filters").toObject(),
                 (QJsonObject{{"type", "movie"}, {"year", "2024"}, {"genre", "درام"}}));
        QTRY_COMPARE(c.history(), (QStringList{"حذف تاریخچه", "نامه"}));
        QCOMPARE(localStoreRead(SearchPageController::historyKey).toStringList(), QStringList{"نامه"});
    }

    // "بله" writes an empty list and empties both histories; "خیر" keeps them.
    void clearingTheHistory()
    {
        auto dialogs = std::make_shared<FakeDialogPresenter>();
        locator().put<DialogPresenter>(dialogs);
        runTask(localStoreWrite(SearchPageController::historyKey, QStringList{"الف", "ب"}));
        SearchPageController &c = search();
        c.loadHistory();
        dialogs->answer = false;
        runTask(c.confirmClearHistory());
        QCOMPARE(c.history().size(), 3);
        dialogs->answer = true;
        runTask(c.confirmClearHistory());
        QCOMPARE(dialogs->shown.size(), 2);
        QCOMPARE(dialogs->shown.last().properties.value("title").toString(), QStringLiteral("حذف تاریخچه جستجو"));
        QVERIFY(c.history().isEmpty());
        QVERIFY(c.serverRecentSearches().isEmpty());
        QTRY_VERIFY(localStoreRead(SearchPageController::historyKey).typeId() == QMetaType::QStringList);
        QCOMPARE(localStoreRead(SearchPageController::historyKey).toStringList(), QStringList());
    }

    // --- Bootstrap and explore ----------------------------------------------------

    // At most 10 trending searches; a second call finds all it needs and
    // sends nothing; `force` empties the results and suggestions first.
    void bootstrap()
    {
        SearchPageController &c = search();
        runTask(c.loadBootstrap());
        QVERIFY(c.bootstrapLoaded());
        QCOMPARE(c.trendingSearches().size(), 10);
        QCOMPARE(c.quickFilters().size(), 3);
        QCOMPARE(c.popularContent().size(), 6);
        QCOMPARE(posts(kBootstrap), 1);
        runTask(c.loadBootstrap());
        QCOMPARE(posts(kBootstrap), 1);

        c.setText(kArchive);
        runTask(c.search(true));
        c.applySuggestionAnswer({{"suggestions", QVariantList{QVariantMap{{"title", "t"}}}}});
        QVERIFY(!c.resultItems().isEmpty());
        sandbox().setAnswer(answer(kBootstrap, {{"delay_ms", 300}, {"times", 1}, {"json", QJsonObject()}}));
        QCoro::Task<> forced = c.loadBootstrap(true);
        QVERIFY(c.isBootstrapLoading());
        QVERIFY(c.resultItems().isEmpty());
        QVERIFY(c.suggestions().isEmpty());
        QVERIFY(c.quickFilters().isEmpty());
        QCOMPARE(c.status(), PageStatus::empty);
        runTask(std::move(forced));
        QCOMPARE(posts(kBootstrap), 2);
    }

    // Without quick filters and popular titles the defaults stand in and the
    // popular titles come from the film browse (at most 6); a failed load
    // keeps them and leaves the bootstrap to be loaded again.
    void bootstrapFallbacks_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("empty lists") << false;
        QTest::newRow("failure") << true;
    }
    void bootstrapFallbacks()
    {
        QFETCH(bool, fails);
        if (fails)
            sandbox().setAnswer(answer(kBootstrap, {{"status", 500}}));
        else
            sandbox().control(QStringLiteral("POST"), QStringLiteral("search/bootstrap"), {{"variant", "empty"}});
        SearchPageController &c = search();
        if (fails)
            QCOMPARE(thrownBy(c.loadBootstrap()), QStringLiteral("http 500"));
        else
            runTask(c.loadBootstrap());
        QCOMPARE(c.bootstrapLoaded(), !fails);
        QVERIFY(!c.isBootstrapLoading());
        QCOMPARE(c.quickFilters().size(), 4);
        QCOMPARE(c.quickFilters().first().value("key").toString(), QStringLiteral("action"));
        QCOMPARE(c.trendingSearches().size(), fails ? 5 : 10);
        QCOMPARE(c.popularContent().size(), 6);
        QCOMPARE(c.popularContent().first().tag, std::optional<QString>(QStringLiteral("winter-pomegranate-letters")));
        QVERIFY(posts(kBrowse) >= 1);
    }

    // Three pages, then no more; a page already loading is not asked twice.
    void explorePages()
    {
        SearchPageController &c = search();
        QCoro::Task<> first = c.loadExplore(true);
        QVERIFY(c.isExploreLoading());
        runTask(c.loadExplore());
        runTask(std::move(first));
        QCOMPARE(posts(kExplore), 1);
        QCOMPARE(c.exploreItemCount(), 24);
        runTask(c.loadExplore());
        runTask(c.loadExplore());
        QCOMPARE(c.explorePage(), 3);
        QVERIFY(!c.exploreHasMore());
        QCOMPARE(c.exploreItemCount(), 62);
        runTask(c.loadExplore());
        QCOMPARE(posts(kExplore), 3);
        const QJsonObject sent = queryOf(api.requests(kExplore).first().toObject());
        QCOMPARE(sent.value("sort").toString(), QStringLiteral("views"));
        QCOMPARE(sent.value("min_imdb").toString(), QStringLiteral("7"));
    }

    // A failed page with an empty grid offers the retry (no more scrolling);
    // with tiles shown, scrolling tries again.
    void exploreFailures()
    {
        SearchPageController &c = search();
        sandbox().setAnswer(answer(kExplore, {{"status", 500}, {"times", 1}}));
        runTask(c.loadExplore(true));
        QVERIFY(c.exploreError());
        QVERIFY(!c.exploreHasMore());
        QCOMPARE(c.exploreItemCount(), 0);

        runTask(c.loadExplore(true));
        QVERIFY(!c.exploreError());
        sandbox().setAnswer(answer(kExplore, {{"status", 500}, {"times", 1}}));
        runTask(c.loadExplore());
        QVERIFY(c.exploreError());
        QVERIFY(c.exploreHasMore());
        QCOMPARE(c.exploreItemCount(), 24);
        QCOMPARE(c.explorePage(), 1);
    }

    // A filter changed while the grid's first page is on its way: only the
    // newer request's titles are shown, whenever the older answer comes.
    void olderExploreAnswerIsDropped()
    {
        SearchPageController &c = search();
        const QJsonObject marker{{"id", "marker"}, {"title", "M"}, {"slug", "m"}, {"content_type", "series"}};
        sandbox().setAnswer(answer(kExplore, {{"delay_ms", 500}, {"times", 1},
                                              {"json", QJsonObject{{"items", QJsonArray{marker}}, {"has_more", true}}}}));
        QCoro::Task<> older = c.loadExplore(true);
        QTRY_COMPARE(posts(kExplore), 1);
        c.changeExploreFilter(QStringLiteral("type"), QStringLiteral("movie"));
        // The value in force changes nothing.
        c.changeExploreFilter(QStringLiteral("type"), QStringLiteral("movie"));
        waitUntil([&] { return posts(kExplore) == 2 && !c.isExploreLoading(); });
        runTask(std::move(older));
        QVERIFY(c.exploreItemCount() > 0);
        for (const ExploreItem &item : c.exploreItems())
            QCOMPARE(item.contentType, QStringLiteral("movie"));
        QCOMPARE(c.explorePage(), 1);
        QCOMPARE(queryOf(api.requests(kExplore).last().toObject()).value("type").toString(), QStringLiteral("movie"));
    }
};

QTEST_GUILESS_MAIN(TestItSearch)
#include "tst_it_search.moc"
