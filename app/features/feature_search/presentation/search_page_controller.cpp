/*
 * Keeps the state of the search page and runs its loads: suggestions while typing, the text search
 * with paging, the bootstrap content, the explore grid and the search history. Typed text passes
 * through a pause, a fetch and setSuggestionState, while submitted text goes through search() into
 * setResults; both end in list models that are filled together with the plain members they mirror.
 * search() reads the text, the tab and the shared filters when it starts, so callers set those
 * first. Loads are coroutines that can outlive the controller, hence the QPointer checks after a
 * wait. Suggestions, searches and explore loads also take a generation number, and an answer whose
 * number is outdated is dropped.
 */
#include "app/features/feature_search/presentation/search_page_controller.h"

#include "app/core/api/v2_search_service.h"
#include "app/core/models/map_list_model.h"
#include "app/core/services/global_controllers.h"
#include "app/core/services/local_store.h"
#include "app/core/utils/constants.h"
#include "app/core/widgets/load_footer_state.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_search/domain/search_use_case.h"
#include "app/features/feature_search/presentation/home_search_bar_controller.h"
#include "app/features/feature_search/presentation/search_video_list_model.h"
#include "app/features/feature_search/presentation/search_page_rules.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

#include <QPointer>
#include <QSet>

namespace {
V2SearchService &searchService() { return locator().get<V2SearchService>(); }

// Reports are sent without waiting and never fail the caller, not even
// when the search service is missing.
template<typename Report>
void reportInBackground(const QString &what, Report report)
{
    // The report is passed as a callable and started inside the try because the lookup of the
    // service happens in report() itself. A task built by the caller would throw before this
    // function was entered.
    try {
        startDetached(report(), what);
    } catch (...) {
        debugLog(what + QStringLiteral(" skipped: ") + describeException(std::current_exception()));
    }
}

// Reads a list of maps from a server answer without trusting its shape. A value that is not a list
// gives an empty result, and elements that are not maps are skipped: [map, "x", map] yields two
// entries.
QList<QVariantMap> mapElements(const QVariantMap &answer, const QString &key)
{
    QList<QVariantMap> maps;
    const QVariant list = answer.value(key);
    if (JsonValue::kindOf(list) != JsonValue::Kind::List)
        return maps;
    for (const QVariant &element : list.toList()) {
        if (JsonValue::kindOf(element) == JsonValue::Kind::Map)
            maps << element.toMap();
    }
    return maps;
}

// The texts of a list that are not blank.
QStringList textElements(const QVariantMap &answer, const QString &key)
{
    QStringList texts;
    const QVariant list = answer.value(key);
    if (JsonValue::kindOf(list) != JsonValue::Kind::List)
        return texts;
    for (const QVariant &element : list.toList()) {
        // An element without a text form becomes an empty string and is dropped by the blank test.
        // Trimming serves the test alone, so " drama " is kept with its spaces.
        const QString text = JsonValue::textForm(element).value_or(QString());
        if (!text.trimmed().isEmpty())
            texts << text;
    }
    return texts;
}

QList<SearchVideo> contentItems(const QList<QVariantMap> &maps)
{
    QList<SearchVideo> items;
    for (const QVariantMap &map : maps)
        items << SearchVideo::fromV2Content(map);
    return items;
}

// The word is both what is shown and the value, while the key stays a Latin-1 identifier. The
// three names are the ones the quick filter model is built with, so defaults and server rows fit
// the same model.
QVariantMap quickFilter(const char *key, const QString &word)
{
    return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                       {QStringLiteral("label"), word},
                       {QStringLiteral("value"), word}};
}

// Optional fields are left out of the row when they have no value, so a missing poster or rating
// is an absent key and not an empty string or a zero.
QVariantMap exploreItemRow(const ExploreItem &item)
{
    QVariantMap row{{QStringLiteral("id"), item.id},
                    {QStringLiteral("title"), item.title},
                    {QStringLiteral("slug"), item.slug},
                    {QStringLiteral("contentType"), item.contentType}};
    if (item.posterUrl)
        row.insert(QStringLiteral("posterUrl"), *item.posterUrl);
    if (item.backdropUrl)
        row.insert(QStringLiteral("backdropUrl"), *item.backdropUrl);
    if (item.imdbRating)
        row.insert(QStringLiteral("imdbRating"), *item.imdbRating);
    return row;
}

// The first pair of texts asks the question in confirmClearHistory, the second confirms the result
// in clearHistoryConfirmed.
const QString kClearTitle = QStringLiteral("حذف تاریخچه جستجو");
const QString kClearText = QStringLiteral("آیا از حذف تاریخچه خود مطمئن هستید؟");
const QString kClearedTitle = QStringLiteral("تاریخچه حذف شد");
const QString kClearedText = QStringLiteral("با موفقیت تاریخچه جستجو حذف شد");
const QString kClearDialog = QStringLiteral("SearchClearHistoryDialog");
} // namespace

// The list models are children of the controller, so Qt deletes them with it. The names given to
// each MapListModel have to match the keys of the rows put into it, such as those built by
// quickFilter, exploreItemRow and setSuggestionState; change both sides together.
SearchPageController::SearchPageController(std::shared_ptr<SearchUseCase> searchUseCase, QObject *parent)
    : QObject(parent),
      m_searchUseCase(std::move(searchUseCase)),
      m_exploreFilters(ExploreFilters::defaults()),
      m_resultsModel(new SearchVideoListModel(this)),
      m_popularModel(new SearchVideoListModel(this)),
      m_trendingDetailsModel(new MapListModel({QStringLiteral("query"), QStringLiteral("count")}, this)),
      m_quickFiltersModel(new MapListModel({QStringLiteral("key"), QStringLiteral("label"), QStringLiteral("value")}, this)),
      m_suggestionsModel(new MapListModel({QStringLiteral("title"), QStringLiteral("slug")}, this)),
      m_suggestionTilesModel(
          new MapListModel({QStringLiteral("title"), QStringLiteral("poster"), QStringLiteral("rating"),
                            QStringLiteral("item")},
                           this)),
      m_exploreItemsModel(new MapListModel({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("slug"),
                                            QStringLiteral("posterUrl"), QStringLiteral("backdropUrl"),
                                            QStringLiteral("contentType"), QStringLiteral("imdbRating")},
                                           this))
{
}

SearchPageController::~SearchPageController() { cancelSuggestionTimer(); }

// Hands QML the globally registered controller, so QML and C++ code work on the same state. The
// engine arguments are not needed for that.
SearchPageController *SearchPageController::create(QQmlEngine *, QJSEngine *)
{
    return qmlGlobalController<SearchPageController>();
}

// Starts with an empty result and the locally stored history, which needs no request. Bootstrap
// and explore content are loaded by separate calls.
void SearchPageController::onInit()
{
    setResults(SearchModel{});
    m_status = PageStatus::empty;
    loadHistory();
}

void SearchPageController::onClose() { cancelSuggestionTimer(); }

// --- State ----------------------------------------------------------------------------

QList<SearchVideo> SearchPageController::resultItems() const
{
    return m_searchResult.data.value_or(QList<SearchVideo>());
}

QString SearchPageController::topResultPoster() const
{
    return m_topResult ? SearchRules::contentPosterUrl(*m_topResult) : QString();
}

QVariantMap SearchPageController::exploreFiltersMap() const
{
    return QVariantMap{{QStringLiteral("minImdb"), m_exploreFilters.minImdb},
                       {QStringLiteral("yearFrom"), m_exploreFilters.yearFrom},
                       {QStringLiteral("sort"), m_exploreFilters.sort},
                       {QStringLiteral("type"), m_exploreFilters.type}};
}

QAbstractListModel *SearchPageController::searchResultListModel() const { return m_resultsModel; }
QAbstractListModel *SearchPageController::trendingDetailsListModel() const { return m_trendingDetailsModel; }
QAbstractListModel *SearchPageController::quickFiltersListModel() const { return m_quickFiltersModel; }
QAbstractListModel *SearchPageController::popularContentListModel() const { return m_popularModel; }
QAbstractListModel *SearchPageController::suggestionsListModel() const { return m_suggestionsModel; }
QAbstractListModel *SearchPageController::suggestionTilesListModel() const { return m_suggestionTilesModel; }
QAbstractListModel *SearchPageController::exploreItemsListModel() const { return m_exploreItemsModel; }

// Replaces the whole result and refills the model. A missing list is turned into an empty one
// first, so m_searchResult holds a list from here on. No signal is sent; callers emit
// searchResultsChanged once their other fields are set as well.
void SearchPageController::setResults(SearchModel model)
{
    if (!model.data)
        model.data = QList<SearchVideo>();
    m_searchResult = std::move(model);
    refreshResultsModel();
}

// The tab narrows what the model shows, not what is stored. m_searchResult keeps every loaded
// item, and search() compares that full number with the total when it decides whether more pages
// exist.
void SearchPageController::refreshResultsModel()
{
    m_resultsModel->setItems(SearchRules::shownResults(resultItems(), m_searchType));
}

void SearchPageController::setPopularContent(QList<SearchVideo> items)
{
    m_popularContent = std::move(items);
    m_popularModel->setItems(m_popularContent);
}

// Stores the items and rebuilds every row of the model, also when a page was merely appended.
// loadExplore therefore passes the complete list, old items included.
void SearchPageController::setExploreItems(QList<ExploreItem> items)
{
    m_exploreItems = std::move(items);
    QList<QVariantMap> rows;
    for (const ExploreItem &item : m_exploreItems)
        rows << exploreItemRow(item);
    m_exploreItemsModel->setRows(rows);
}

// Sets the suggestions and the top result in one step, because the tiles are computed from both.
// The members are assigned before the tiles are built, as the parameters have been moved from by
// then. Signals are left to the callers.
void SearchPageController::setSuggestionState(QList<QVariantMap> suggestions, std::optional<QVariantMap> topResult)
{
    m_suggestions = std::move(suggestions);
    m_topResult = std::move(topResult);
    m_suggestionsModel->setRows(m_suggestions);
    QList<QVariantMap> tiles;
    for (const QVariantMap &item : SearchRules::suggestionTiles(m_topResult, m_suggestions)) {
        // Each tile carries its display fields ready made, plus the full source map under `item`,
        // so nothing is lost for whoever opens it.
        tiles << QVariantMap{{QStringLiteral("title"), JsonValue::textForm(item.value(QStringLiteral("title")))
                                                           .value_or(QString())
                                                           .trimmed()},
                             {QStringLiteral("poster"), SearchRules::contentPosterUrl(item)},
                             {QStringLiteral("rating"), SearchRules::suggestionRating(item)},
                             {QStringLiteral("item"), item}};
    }
    m_suggestionTilesModel->setRows(tiles);
}

// --- The text and the suggestions ---------------------------------------------------

void SearchPageController::setText(const QString &text) { setTextWithCursor(text, int(text.size())); }

// Text and cursor change together and are announced by one signal. The early return for an
// unchanged pair stops a text field that writes back what it just received from causing another
// round of signals.
void SearchPageController::setTextWithCursor(const QString &text, int cursorPosition)
{
    // The cursor is kept within the text: for five characters, 9 becomes 5 and -1 becomes 0.
    const int cursor = std::clamp(cursorPosition, 0, int(text.size()));
    if (m_text == text && m_cursorPosition == cursor)
        return;
    m_text = text;
    m_cursorPosition = cursor;
    Q_EMIT searchInputChanged();
}

// The pause is identified by a number, and nothing is actually stopped here. The waiting coroutine
// still wakes up, finds that its number no longer matches and ends without a request.
void SearchPageController::cancelSuggestionTimer() { m_suggestionTimer = 0; }

// Called as the text changes. Blank text clears the suggestions at once; other text shows the
// loading state immediately and asks the server after a pause, so quick typing leads to one
// request and not one per letter.
void SearchPageController::loadSuggestions(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        cancelSuggestionTimer();
        // Cancelling the pause does not reach a request already sent. Raising the generation makes
        // fetchSuggestions discard that answer, which would otherwise bring suggestions back under
        // an empty field.
        ++m_suggestionGeneration;
        m_showSuggestions = false;
        setSuggestionState({}, std::nullopt);
        m_isSuggestionsLoading = false;
    } else {
        m_showSuggestions = true;
        m_isSuggestionsLoading = true;
        // Each call takes a fresh token and overwrites the previous one. If "a" got token 1 and
        // "ab" token 2, the first coroutine wakes, sees 2 and ends; the second sees its own token
        // and fetches.
        const quint64 token = ++m_nextTimerToken;
        m_suggestionTimer = token;
        // The coroutine receives its values as parameters because those are copied into its frame.
        // Lambda captures would live in the temporary closure, which is gone by the time the delay
        // ends.
        [](QPointer<SearchPageController> self, quint64 timer, QString query) -> QCoro::Task<> {
            co_await Clock::instance().delay(suggestionPauseMs);
            if (!self || self->m_suggestionTimer != timer)
                co_return;
            // The pause is over, so the token is cleared before fetching. From here on the
            // generation in fetchSuggestions decides whether the answer still counts.
            self->m_suggestionTimer = 0;
            co_await self->fetchSuggestions(query);
        }(this, token, trimmed);
    }
    Q_EMIT suggestionsChanged();
    Q_EMIT searchResultsChanged();
    Q_EMIT searchInputChanged();
}

// Fetches suggestions for one text, taken by value because it must survive the wait. A failure is
// logged and treated as having no suggestions, so callers see no exception from the request.
QCoro::Task<> SearchPageController::fetchSuggestions(QString text)
{
    QPointer<SearchPageController> self(this);
    const int generation = ++m_suggestionGeneration;
    std::optional<QVariantMap> answer;
    try {
        answer = co_await searchService().fetchSuggestions(text);
    } catch (...) {
        debugLog(QStringLiteral("🔍 [Search] suggestions failed: ") + describeException(std::current_exception()));
    }
    // Either the controller is gone or a later fetch, a submitted search or an emptied text has
    // raised the generation. In the latter cases the loading flag belongs to that newer step and
    // is left alone.
    if (!self || self->m_suggestionGeneration != generation)
        co_return;
    if (answer)
        self->applySuggestionAnswer(*answer);
    else
        self->setSuggestionState({}, std::nullopt);
    // applySuggestionAnswer has already emitted while the flag was still set, so the signals below
    // are needed to announce the end of loading.
    self->m_isSuggestionsLoading = false;
    Q_EMIT self->suggestionsChanged();
    Q_EMIT self->searchResultsChanged();
    Q_EMIT self->searchInputChanged();
}

void SearchPageController::applySuggestionAnswer(const QVariantMap &answer)
{
    const QVariant top = answer.value(QStringLiteral("top_result"));
    std::optional<QVariantMap> topResult;
    // A top result that is missing or not a map stays nullopt, which topResultPoster turns into an
    // empty string.
    if (JsonValue::kindOf(top) == JsonValue::Kind::Map)
        topResult = top.toMap();
    setSuggestionState(mapElements(answer, QStringLiteral("suggestions")), topResult);
    Q_EMIT suggestionsChanged();
    Q_EMIT searchResultsChanged();
}

QList<QVariantMap> SearchPageController::mergedSuggestions() const
{
    return SearchRules::mergedSuggestions(m_topResult, m_suggestions);
}

// --- The text search -----------------------------------------------------------------

void SearchPageController::submitSearch() { submitSearch(m_text); }

// Runs a search for the trimmed text and closes the suggestions. The text is stored before
// search() starts because search() reads m_text; pending suggestion work is invalidated so it
// cannot refill the list afterwards. Blank text does nothing here, unlike clearSearchInput, which
// empties the results.
void SearchPageController::submitSearch(const QString &text)
{
    const QString query = text.trimmed();
    if (query.isEmpty())
        return;
    setText(query);
    cancelSuggestionTimer();
    ++m_suggestionGeneration;
    m_isSuggestionsLoading = false;
    m_showSuggestions = false;
    m_isSearchFocused = true;
    startDetached(saveHistory(query), QStringLiteral("saveHistory"));
    startDetached(search(true), QStringLiteral("search"));
    Q_EMIT searchResultsChanged();
    Q_EMIT suggestionsChanged();
    Q_EMIT historyChanged();
    Q_EMIT searchInputChanged();
    Q_EMIT focusChanged();
}

// Loads the first page (isNewSearch) or the next one. The footer, if given, is told how a paging
// request ended. withChangePage allows the page to switch to its loading state; without it,
// results already on show stay visible while the request runs. QCoro runs the part before the
// first co_await within the call, so the request reflects the state at that moment.
QCoro::Task<> SearchPageController::search(bool isNewSearch, LoadFooterState *refreshController, bool withChangePage)
{
    QPointer<SearchPageController> self(this);
    QPointer<LoadFooterState> footer(refreshController);
    HomeSearchBarController *filters = HomeSearchBarController::findOrRegister();

    if (m_text.trimmed().isEmpty()) {
        // A search still under way has nothing left to show.
        ++m_searchGeneration;
        setResults(SearchModel{});
        m_totalCount = 0;
        m_hasMore = true;
        m_showSuggestions = false;
        m_status = PageStatus::empty;
        if (footer)
            footer->loadComplete();
        Q_EMIT searchResultsChanged();
        co_return;
    }

    if (isNewSearch) {
        // The old results go before the answer arrives, so a failed new search does not leave
        // items of the previous query behind.
        setResults(SearchModel{});
        m_page = 1;
        m_hasMore = true;
    } else {
        // With no further page, this returns before taking a generation, so a search still under
        // way is not invalidated.
        if (!m_hasMore) {
            if (footer)
                footer->loadNoData();
            co_return;
        }
        ++m_page;
    }
    // An empty page has nothing worth keeping on screen, so it switches to loading even when
    // withChangePage is false.
    if (withChangePage || m_status == PageStatus::empty)
        m_status = PageStatus::loading;
    Q_EMIT searchResultsChanged();

    SearchParamsQuery request;
    request.query = m_text;
    request.page = m_page;
    request.type = SearchRules::requestType(m_searchType);
    request.zhanner = SearchRules::genreSlug(filters->genre());
    const QString imdb = filters->imdb().trimmed();
    if (!imdb.isEmpty())
        request.imdb = imdb;
    // A blank year and "0" both mean that no year is chosen, and the request then goes out without
    // one. A blank rating is left out in the same way.
    const QString year = filters->year().trimmed();
    if (!year.isEmpty() && year != QLatin1String("0"))
        request.year = year;
    request.advancedQuery = false;
    // The filters and the tab can be changed while the request runs. These copies let the report
    // after the answer describe the filters as they were when the search began.
    const QString filterYear = filters->year();
    const QString filterGenre = filters->genre();
    const QString searchType = m_searchType;

    const int generation = ++m_searchGeneration;
    // A copy of the shared pointer keeps the use case alive during the call, even if the
    // controller that owns the member is destroyed meanwhile.
    const std::shared_ptr<SearchUseCase> useCase = m_searchUseCase;
    DataState<SearchModel> answer = DataFailed(QString());
    try {
        answer = co_await useCase->call(request);
    } catch (...) {
        // The repository answers failures; anything else still ends the load.
        answer = DataFailed(describeException(std::current_exception()));
    }
    if (!self)
        co_return;
    if (self->m_searchGeneration != generation) {
        // A newer search (or an emptied field) owns the results now.
        if (footer)
            footer->loadComplete();
        co_return;
    }

    if (answer.isSuccess()) {
        SearchModel model = answer.value();
        const QList<SearchVideo> items = model.data.value_or(QList<SearchVideo>());
        // Without a count from the server, the number of items in this answer stands in for the
        // total. A first page of 20 items then gives 20 < 20, so no further page is requested.
        self->m_totalCount = int(model.count.value_or(items.size()));
        if (isNewSearch) {
            self->setResults(std::move(model));
            // With a total of 45 and 20 items loaded, 20 < 45 means there is more.
            self->m_hasMore = self->resultItems().size() < self->m_totalCount;
        } else {
            // Pages can overlap when the server's list shifts between requests, so items whose id
            // is already loaded are skipped. An item without an id is looked up as an empty string
            // and is therefore kept unless a loaded item has an empty id.
            QSet<QString> shownIds;
            for (const SearchVideo &shown : self->resultItems()) {
                if (shown.id)
                    shownIds.insert(*shown.id);
            }
            QList<SearchVideo> fresh;
            for (const SearchVideo &item : items) {
                if (!shownIds.contains(item.id.value_or(QString())))
                    fresh << item;
            }
            if (fresh.isEmpty()) {
                // Paging stops even when the server counts more.
                self->m_hasMore = false;
            } else {
                // The grown result starts as a copy of the stored one, so its other fields stay
                // those of the first page and just the list gets longer. With a total of 45, 20
                // loaded and 20 fresh items give 40 < 45, so paging goes on; five more give 45 and
                // it ends.
                SearchModel grown = self->m_searchResult;
                grown.data = self->resultItems() + fresh;
                self->setResults(std::move(grown));
                self->m_hasMore = self->resultItems().size() < self->m_totalCount;
            }
        }
        // The footer first leaves its loading state and is then marked as having no more data, if
        // that is the case.
        if (footer) {
            footer->loadComplete();
            if (!self->m_hasMore)
                footer->loadNoData();
        }
        self->m_status = self->resultItems().isEmpty() ? PageStatus::empty : PageStatus::success;
        self->m_showSuggestions = false;
        // Further pages belong to a search that was already reported, so the first page alone
        // sends a report.
        if (isNewSearch) {
            QVariantMap reported;
            if (!searchType.isEmpty())
                reported.insert(QStringLiteral("type"), searchType);
            if (filterYear != QLatin1String("0"))
                reported.insert(QStringLiteral("year"), filterYear);
            if (!filterGenre.isEmpty())
                reported.insert(QStringLiteral("genre"), filterGenre);
            reportInBackground(QStringLiteral("trackSearchPerformed"), [&] {
                return searchService().trackSearchPerformed(reported, self->m_text.trimmed(), self->m_totalCount);
            });
        }
    } else {
        const QString message = answer.error().value_or(QString());
        if (!isNewSearch)
            --self->m_page; // the next pull asks for the same page again
        // Finding nothing arrives as a failure and is recognised by its message. It shows the
        // empty state rather than an error, so the text of notFoundMessage is part of this logic.
        if (message.contains(SearchReposityImpl::notFoundMessage())) {
            self->m_status = PageStatus::empty;
            if (footer)
                footer->loadNoData();
        } else {
            self->m_status = PageStatus::error;
            if (footer)
                footer->loadFailed();
        }
    }
    Q_EMIT self->searchResultsChanged();
}

// startLoading lets the footer refuse a request, and a refusal ends the call. Without a footer the
// next page is requested directly. The page status is kept, so the list stays visible.
void SearchPageController::loadNextPage(LoadFooterState *footer)
{
    if (footer && !footer->startLoading())
        return;
    startDetached(search(false, footer, false), QStringLiteral("search next page"));
}

// The text is emptied before search(true) is started. search() then takes its blank-text path,
// which sends no request, clears the results and invalidates a search still running.
void SearchPageController::clearSearchInput()
{
    setText(QString());
    m_showSuggestions = false;
    setSuggestionState({}, std::nullopt);
    startDetached(search(true), QStringLiteral("search"));
    loadHistory();
    Q_EMIT searchResultsChanged();
    Q_EMIT suggestionsChanged();
    Q_EMIT historyChanged();
    Q_EMIT searchInputChanged();
}

// The loaded items are filtered for the new tab at once, giving an immediate reaction, and then a
// new search asks the server for that type.
void SearchPageController::setSearchType(const QString &type)
{
    m_searchType = type;
    refreshResultsModel();
    Q_EMIT tabsChanged();
    startDetached(search(true, nullptr, false), QStringLiteral("search"));
}

// The filters live in the home search bar controller, where search() reads them, so the value is
// set there before the search starts. An unknown filter name changes nothing and starts no search.
void SearchPageController::applyResultFilter(const QString &filter, const QString &value)
{
    HomeSearchBarController *filters = HomeSearchBarController::findOrRegister();
    if (filter == QLatin1String("year"))
        filters->setYear(value);
    else if (filter == QLatin1String("imdb"))
        filters->setImdb(value);
    else if (filter == QLatin1String("genre"))
        filters->setGenre(value);
    else
        return;
    filters->update();
    startDetached(search(true, nullptr, false), QStringLiteral("search"));
}

// A click is reported when there is a query or a title; with both blank there is nothing to tell.
// The report runs in the background, so opening the page does not wait for it.
void SearchPageController::trackResultClick(const QString &title, const QString &slug, const QString &contentType)
{
    const QString query = m_text.trimmed();
    if (query.isEmpty() && title.trimmed().isEmpty())
        return;
    reportInBackground(QStringLiteral("trackResultClicked"),
                       [&] { return searchService().trackResultClicked(title, slug, contentType, query); });
}

void SearchPageController::openSuggestion(const QVariantMap &item)
{
    const SearchRules::OpenedSuggestion opened = SearchRules::openedSuggestion(item);
    trackResultClick(opened.title, opened.slug, opened.contentType);
    Constants::openDetailPage(opened.poster, opened.slug, opened.detailType);
}

// Reads the row back into a SearchVideo; a row that cannot be read is logged and nothing opens.
// The tag is used as the slug.
void SearchPageController::openResult(const QVariantMap &item)
{
    SearchVideo video;
    try {
        video = SearchVideo::fromJson(item);
    } catch (...) {
        logWarning(QStringLiteral("🔍 [Search] unreadable result: ") + describeException(std::current_exception()));
        return;
    }
    // The report knows "series" and "movie", so "session" maps to the former and every other type
    // to the latter. The detail page below still gets the original type.
    const QString contentType =
        video.type == QLatin1String("session") ? QStringLiteral("series") : QStringLiteral("movie");
    trackResultClick(video.title.value_or(QString()), video.tag.value_or(QString()), contentType);
    Constants::openDetailPage(video.posterUrl(), video.tag.value_or(QString()), video.type, video.commonTag);
}

// --- Focus and history ---------------------------------------------------------------

void SearchPageController::setSearchFocused(bool focused)
{
    if (m_isSearchFocused == focused)
        return;
    m_isSearchFocused = focused;
    if (focused)
        loadHistory();
    else if (m_exploreItems.isEmpty())
        startDetached(loadExplore(true), QStringLiteral("loadExplore"));
    Q_EMIT focusChanged();
    Q_EMIT searchResultsChanged();
    Q_EMIT suggestionsChanged();
}

// Adds the text to the stored history. If historyWith returns nothing, there is no change to
// store. The write is awaited before loadHistory so that the reload reads the new entries.
QCoro::Task<> SearchPageController::saveHistory(QString text)
{
    QPointer<SearchPageController> self(this);
    const std::optional<QStringList> entries = SearchRules::historyWith(localStoreRead(historyKey), text);
    if (!entries)
        co_return;
    const QVariant stored(*entries);
    co_await localStoreWrite(historyKey, stored);
    if (self)
        self->loadHistory();
}

// Rebuilds the shown history from the local store and the server's recent searches. Call it after
// either source changes, as m_history is a result of the two and is not updated by itself.
void SearchPageController::loadHistory()
{
    m_history = SearchRules::shownHistory(SearchRules::storedHistory(localStoreRead(historyKey)), m_serverRecentSearches);
    Q_EMIT historyChanged();
    Q_EMIT searchResultsChanged();
}

QCoro::Task<> SearchPageController::confirmClearHistory()
{
    QPointer<SearchPageController> self(this);
    DialogPresenter *dialogs = findSeam<DialogPresenter>();
    if (!dialogs)
        co_return;
    const QVariantMap properties{{QStringLiteral("title"), kClearTitle}, {QStringLiteral("message"), kClearText}};
    const QVariant answer = co_await dialogs->showDialog(kClearDialog, properties);
    // Only a real boolean true counts as consent. A closed dialog that yields no value, or an
    // answer of another type, leaves the history as it is.
    if (!self || !(answer.typeId() == QMetaType::Bool && answer.toBool()))
        co_return;
    self->clearHistoryConfirmed();
}

// Empties the lists in memory right away and lets the write to the store finish in the background.
// The server's recent searches are cleared too, since the next loadHistory would otherwise merge
// them back in; a later bootstrap answer fills them again.
void SearchPageController::clearHistoryConfirmed()
{
    startDetached(localStoreWrite(historyKey, QStringList()), QStringLiteral("clear history"));
    m_history.clear();
    m_serverRecentSearches.clear();
    Q_EMIT historyChanged();
    Q_EMIT bootstrapChanged();
    Q_EMIT searchResultsChanged();
    MySnackBar::showTitled(kClearedTitle, kClearedText);
}

void SearchPageController::startConfirmClearHistory()
{
    startDetached(confirmClearHistory(), QStringLiteral("confirmClearHistory"));
}

// --- Bootstrap --------------------------------------------------------------------------

void SearchPageController::applyBootstrapDefaults()
{
    if (m_quickFilters.isEmpty()) {
        m_quickFilters = {quickFilter("action", QStringLiteral("اکشن")), quickFilter("comedy", QStringLiteral("کمدی")),
                          quickFilter("horror", QStringLiteral("ترسناک")),
                          quickFilter("family", QStringLiteral("خانوادگی"))};
        m_quickFiltersModel->setRows(m_quickFilters);
    }
    if (m_trendingSearches.isEmpty()) {
        m_trendingSearches = {QStringLiteral("اکشن"), QStringLiteral("کمدی"), QStringLiteral("علمی تخیلی"),
                              QStringLiteral("ترسناک"), QStringLiteral("درام")};
    }
}

// Asks for popular titles when the bootstrap brought none. Failures are logged and swallowed, so
// callers can use it while handling another error without losing that one.
QCoro::Task<> SearchPageController::popularFallback()
{
    if (!m_popularContent.isEmpty())
        co_return;
    QPointer<SearchPageController> self(this);
    try {
        const QList<QVariantMap> titles = co_await searchService().fetchPopularTitles();
        if (self && !titles.isEmpty())
            self->setPopularContent(contentItems(titles.mid(0, V2SearchService::popularTitles)));
    } catch (...) {
        debugLog(QStringLiteral("🔍 [Search] popular titles failed: ") + describeException(std::current_exception()));
    }
}

// Replaces all bootstrap content with the answer. Missing or malformed parts become empty lists,
// which bootstrapLoad then fills with defaults or the popular titles. No signal is sent here.
void SearchPageController::applyBootstrapAnswer(const QVariantMap &answer)
{
    m_trendingSearches = textElements(answer, QStringLiteral("trending_searches")).mid(0, maxTrendingSearches);
    m_trendingDetails = mapElements(answer, QStringLiteral("trending_searches_detail"));
    m_trendingDetailsModel->setRows(m_trendingDetails);
    m_quickFilters = mapElements(answer, QStringLiteral("quick_filters"));
    m_quickFiltersModel->setRows(m_quickFilters);
    m_serverRecentSearches = textElements(answer, QStringLiteral("recent_searches"));
    setPopularContent(contentItems(mapElements(answer, QStringLiteral("popular_content"))));
}

// Loads the bootstrap once and fills the gaps. On failure it still provides defaults and popular
// titles, announces them and then passes the original error on to loadBootstrap.
QCoro::Task<> SearchPageController::bootstrapLoad()
{
    QPointer<SearchPageController> self(this);
    std::exception_ptr failure;
    try {
        const QVariantMap answer = co_await searchService().fetchBootstrap();
        if (!self)
            co_return;
        self->applyBootstrapAnswer(answer);
        if (self->m_quickFilters.isEmpty() || self->m_trendingSearches.isEmpty())
            self->applyBootstrapDefaults();
        if (self->m_popularContent.isEmpty())
            co_await self->popularFallback();
        // The fallback above may have waited on another request, so the controller has to be
        // checked again before it is used.
        if (!self)
            co_return;
        self->loadHistory();
        self->m_bootstrapLoaded = true;
        Q_EMIT self->bootstrapChanged();
        Q_EMIT self->searchResultsChanged();
        co_return;
    } catch (...) {
        // C++ does not allow co_await inside a catch block. The exception is stored here and
        // handled below, where popularFallback can be awaited.
        failure = std::current_exception();
    }
    if (!self)
        std::rethrow_exception(failure);
    self->applyBootstrapDefaults();
    co_await self->popularFallback();
    if (self) {
        Q_EMIT self->bootstrapChanged();
        Q_EMIT self->searchResultsChanged();
    }
    std::rethrow_exception(failure);
}

// Loads the bootstrap unless a load is running, which even force does not override. Without force,
// an earlier success counts only while there are quick filters and popular content. Force empties
// the page first, results and suggestions included. Errors reach the caller after the loading flag
// is reset.
QCoro::Task<> SearchPageController::loadBootstrap(bool force)
{
    if (m_isBootstrapLoading)
        co_return;
    if (!force && m_bootstrapLoaded && !m_quickFilters.isEmpty() && !m_popularContent.isEmpty())
        co_return;
    QPointer<SearchPageController> self(this);
    if (force) {
        m_bootstrapLoaded = false;
        m_showSuggestions = false;
        m_isSuggestionsLoading = false;
        setSuggestionState({}, std::nullopt);
        setResults(SearchModel{});
        m_status = PageStatus::empty;
        m_trendingSearches.clear();
        m_trendingDetails.clear();
        m_trendingDetailsModel->setRows({});
        m_quickFilters.clear();
        m_quickFiltersModel->setRows({});
        setPopularContent({});
        Q_EMIT bootstrapChanged();
    }
    m_isBootstrapLoading = true;
    Q_EMIT searchResultsChanged();

    std::exception_ptr failure;
    try {
        co_await bootstrapLoad();
        if (self)
            self->m_bootstrapLoaded = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        // The next call loads again; meanwhile the defaults stand.
        try {
            self->applyBootstrapDefaults();
            // Returns at once if bootstrapLoad's own fallback already found titles; otherwise this
            // is one more attempt.
            co_await self->popularFallback();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (self) {
        // Reached on success and on failure alike. A flag left set would make the guard at the top
        // turn away every later load.
        self->m_isBootstrapLoading = false;
        Q_EMIT self->bootstrapChanged();
        Q_EMIT self->searchResultsChanged();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// --- Explore ------------------------------------------------------------------------------

QCoro::Task<> SearchPageController::loadExplore(bool reset)
{
    if (reset) {
        m_explorePage = 0;
        m_exploreHasMore = true;
        setExploreItems({});
        m_exploreError.reset();
    }
    if ((m_isExploreLoading && !reset) || !m_exploreHasMore)
        co_return;

    QPointer<SearchPageController> self(this);
    const int generation = ++m_exploreGeneration;
    m_isExploreLoading = true;
    Q_EMIT exploreChanged();
    Q_EMIT searchResultsChanged();

    const ExploreFilters filters = m_exploreFilters;
    // m_explorePage counts the pages already taken in and rises only after success. With 3 pages
    // loaded this asks for page 4, and after a failure the next call asks for 4 again.
    const int page = m_explorePage + 1;
    std::optional<QVariantMap> answer;
    QString failure;
    try {
        answer = co_await searchService().explore(page, filters.sort, filters.type, filters.yearFrom, filters.minImdb);
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    // A newer load has taken over the loading flag and the items, so an outdated answer leaves
    // both untouched.
    if (!self || self->m_exploreGeneration != generation)
        co_return;

    if (answer) {
        try {
            const QList<QVariantMap> maps = mapElements(*answer, QStringLiteral("items"));
            // Works on a copy of the items. If one entry of the page cannot be read, the exception
            // leaves the grid as it was and no half page is added.
            QList<ExploreItem> items = self->m_exploreItems;
            QSet<QString> ids;
            for (const ExploreItem &item : items)
                ids.insert(item.id);
            for (const QVariantMap &map : maps) {
                const ExploreItem item = ExploreItem::fromJson(map);
                // Ids are collected as the page is read, so repeats within the page are dropped as
                // well as items already in the grid.
                if (ids.contains(item.id))
                    continue;
                ids.insert(item.id);
                items << item;
            }
            self->setExploreItems(std::move(items));
            ++self->m_explorePage;
            const QVariant more = answer->value(QStringLiteral("has_more"));
            // Paging goes on only for a real boolean true together with a page that held entries.
            // A missing value or a text such as "true" ends it, and an empty page ends it even if
            // the server claims more, which prevents endless requests.
            self->m_exploreHasMore =
                JsonValue::kindOf(more) == JsonValue::Kind::Boolean && more.toBool() && !maps.isEmpty();
            self->m_exploreError.reset();
        } catch (...) {
            // Dropping the answer sends a page that could not be read through the same failure
            // handling as a failed request.
            answer.reset();
            failure = describeException(std::current_exception());
        }
    }
    if (!answer) {
        logWarning(QStringLiteral("🔍 [Search] explore failed: ") + failure);
        self->m_exploreError = failure;
        // With tiles shown, scrolling tries again; an empty grid offers its
        // retry instead.
        self->m_exploreHasMore = !self->m_exploreItems.isEmpty();
    }
    self->m_isExploreLoading = false;
    Q_EMIT self->exploreChanged();
    Q_EMIT self->searchResultsChanged();
}

void SearchPageController::startLoadExplore(bool reset)
{
    startDetached(loadExplore(reset), QStringLiteral("loadExplore"));
}

// Applies one filter chip. If the rules return no new filters, the grid stays; otherwise it is
// reloaded from page 1, and an answer for the old filters still on its way is dropped by the
// generation check.
void SearchPageController::changeExploreFilter(const QString &chip, const QVariant &value)
{
    const std::optional<ExploreFilters> changed = SearchRules::exploreFiltersWith(m_exploreFilters, chip, value);
    if (!changed)
        return;
    m_exploreFilters = *changed;
    startLoadExplore(true);
}

// May be called for every scroll step. Near the end each call asks for more, and loadExplore turns
// away the calls made while a page is loading.
void SearchPageController::exploreScrolled(double offset, double maxExtent)
{
    if (SearchRules::nearExploreEnd(offset, maxExtent))
        startLoadExplore(false);
}
