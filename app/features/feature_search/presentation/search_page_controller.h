#pragma once

#include "app/core/models/explore_filters.h"
#include "app/core/models/search_model.h"
#include "app/core/models/search_video.h"
#include "app/core/resources/page_status.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class LoadFooterState;
class MapListModel;
class QJSEngine;
class QQmlEngine;
class SearchUseCase;
class SearchVideoListModel;

// All state of the search screen and of the wide home search field: the text
// being typed (shared by every field bound to it), the suggestions asked for
// after a pause in typing, the text search with its pages, the history, the
// search page's bootstrap (trending searches, quick filters, the server's
// recent searches, popular titles) and the explore grid with its filters and
// pages. One per run, put by the app's global controllers; QML reaches that
// instance through the singleton (null while none is registered).
//
// The text search and the explore grid are independent: each has its own
// filters, pages and loading flag. Suggestion, text-search and explore
// answers each carry a generation: only the newest request's answer is
// applied, a stale one changes nothing.
//
// Views rebuild by update id, one NOTIFY signal each: "searchResults" (the
// page body), "searchInput" (the fields), "focus" (the explore filter row),
// "suggestions", "history", "bootstrap", "explore" and "tabs".
class SearchPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(int page READ page NOTIFY searchResultsChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY searchResultsChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY searchResultsChanged)
    Q_PROPERTY(PageStatusEnum::PageStatus status READ status NOTIFY searchResultsChanged)
    // The search field's text and cursor.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY searchInputChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition NOTIFY searchInputChanged)
    // The results the type tab shows, in order.
    Q_PROPERTY(QAbstractListModel *searchResult READ searchResultListModel CONSTANT)
    Q_PROPERTY(QStringList history READ history NOTIFY historyChanged)
    Q_PROPERTY(QStringList serverRecentSearches READ serverRecentSearches NOTIFY bootstrapChanged)
    Q_PROPERTY(QStringList trendingSearches READ trendingSearches NOTIFY bootstrapChanged)
    Q_PROPERTY(QAbstractListModel *trendingDetails READ trendingDetailsListModel CONSTANT)
    Q_PROPERTY(QAbstractListModel *quickFilters READ quickFiltersListModel CONSTANT)
    Q_PROPERTY(QAbstractListModel *popularContent READ popularContentListModel CONSTANT)
    // The last suggestion answer's items, and the tiles shown for them (the
    // merged suggestions but the top result): {title, poster, rating, row}.
    Q_PROPERTY(QAbstractListModel *suggestions READ suggestionsListModel CONSTANT)
    Q_PROPERTY(QAbstractListModel *suggestionTiles READ suggestionTilesListModel CONSTANT)
    Q_PROPERTY(bool hasMergedSuggestions READ hasMergedSuggestions NOTIFY searchResultsChanged)
    Q_PROPERTY(bool hasTopResult READ hasTopResult NOTIFY searchResultsChanged)
    Q_PROPERTY(QVariantMap topResult READ topResultMap NOTIFY searchResultsChanged)
    Q_PROPERTY(QString topResultPoster READ topResultPoster NOTIFY searchResultsChanged)
    Q_PROPERTY(QString searchType READ searchType NOTIFY tabsChanged)
    Q_PROPERTY(bool isSuggestionsLoading READ isSuggestionsLoading NOTIFY searchResultsChanged)
    Q_PROPERTY(bool showSuggestions READ showSuggestions NOTIFY searchResultsChanged)
    Q_PROPERTY(bool isBootstrapLoading READ isBootstrapLoading NOTIFY searchResultsChanged)
    Q_PROPERTY(bool bootstrapLoaded READ bootstrapLoaded NOTIFY searchResultsChanged)
    Q_PROPERTY(int suggestionGeneration READ suggestionGeneration NOTIFY suggestionsChanged)
    Q_PROPERTY(bool isSearchFocused READ isSearchFocused NOTIFY focusChanged)
    Q_PROPERTY(QAbstractListModel *exploreItems READ exploreItemsListModel CONSTANT)
    Q_PROPERTY(int exploreItemCount READ exploreItemCount NOTIFY exploreChanged)
    // {minImdb, yearFrom, sort, type}.
    Q_PROPERTY(QVariantMap exploreFilters READ exploreFiltersMap NOTIFY exploreChanged)
    Q_PROPERTY(bool isExploreLoading READ isExploreLoading NOTIFY exploreChanged)
    Q_PROPERTY(bool exploreHasMore READ exploreHasMore NOTIFY exploreChanged)
    Q_PROPERTY(bool hasExploreError READ hasExploreError NOTIFY exploreChanged)
    Q_PROPERTY(QString exploreError READ exploreErrorText NOTIFY exploreChanged)
    Q_PROPERTY(int explorePage READ explorePage NOTIFY exploreChanged)
    Q_PROPERTY(int exploreGeneration READ exploreGeneration NOTIFY exploreChanged)

public:
    explicit SearchPageController(std::shared_ptr<SearchUseCase> searchUseCase, QObject *parent = nullptr);
    ~SearchPageController() override;

    // QML's `SearchPageController` is the controller registry's one.
    static SearchPageController *create(QQmlEngine *, QJSEngine *);

    // --- State -------------------------------------------------------------
    int page() const { return m_page; }
    int totalCount() const { return m_totalCount; }
    bool hasMore() const { return m_hasMore; }
    PageStatus status() const { return m_status; }
    QString text() const { return m_text; }
    int cursorPosition() const { return m_cursorPosition; }
    const SearchModel &searchResult() const { return m_searchResult; }
    // The result list (empty when the model has none).
    QList<SearchVideo> resultItems() const;
    QStringList history() const { return m_history; }
    QStringList serverRecentSearches() const { return m_serverRecentSearches; }
    QStringList trendingSearches() const { return m_trendingSearches; }
    const QList<QVariantMap> &trendingDetails() const { return m_trendingDetails; }
    const QList<QVariantMap> &quickFilters() const { return m_quickFilters; }
    const QList<QVariantMap> &suggestions() const { return m_suggestions; }
    const QList<SearchVideo> &popularContent() const { return m_popularContent; }
    const std::optional<QVariantMap> &topResult() const { return m_topResult; }
    bool hasTopResult() const { return m_topResult.has_value(); }
    QVariantMap topResultMap() const { return m_topResult.value_or(QVariantMap()); }
    QString topResultPoster() const;
    QString searchType() const { return m_searchType; }
    bool isSuggestionsLoading() const { return m_isSuggestionsLoading; }
    bool showSuggestions() const { return m_showSuggestions; }
    bool isBootstrapLoading() const { return m_isBootstrapLoading; }
    bool bootstrapLoaded() const { return m_bootstrapLoaded; }
    int suggestionGeneration() const { return m_suggestionGeneration; }
    bool isSearchFocused() const { return m_isSearchFocused; }
    const QList<ExploreItem> &exploreItems() const { return m_exploreItems; }
    int exploreItemCount() const { return int(m_exploreItems.size()); }
    const ExploreFilters &exploreFilters() const { return m_exploreFilters; }
    QVariantMap exploreFiltersMap() const;
    bool isExploreLoading() const { return m_isExploreLoading; }
    bool exploreHasMore() const { return m_exploreHasMore; }
    const std::optional<QString> &exploreError() const { return m_exploreError; }
    bool hasExploreError() const { return m_exploreError.has_value(); }
    QString exploreErrorText() const { return m_exploreError.value_or(QString()); }
    int explorePage() const { return m_explorePage; }
    int exploreGeneration() const { return m_exploreGeneration; }
    // The generation of text searches: a search's answer is applied only
    // while no newer search began.
    int searchGeneration() const { return m_searchGeneration; }

    QAbstractListModel *searchResultListModel() const;
    QAbstractListModel *trendingDetailsListModel() const;
    QAbstractListModel *quickFiltersListModel() const;
    QAbstractListModel *popularContentListModel() const;
    QAbstractListModel *suggestionsListModel() const;
    QAbstractListModel *suggestionTilesListModel() const;
    QAbstractListModel *exploreItemsListModel() const;
    bool hasMergedSuggestions() const { return !mergedSuggestions().isEmpty(); }

    // --- The text and the suggestions ---------------------------------------
    // A field's edit: the text with the cursor at its end.
    void setText(const QString &text);
    // A field's edit with its cursor.
    Q_INVOKABLE void setTextWithCursor(const QString &text, int cursorPosition);
    // Every change of a field's text: with text, shows the suggestions and
    // asks for them after a 350 ms pause (a later change starts the pause
    // again); without, drops them and any answer still to come.
    Q_INVOKABLE void loadSuggestions(const QString &text);
    QCoro::Task<> fetchSuggestions(QString text);
    // The top result, then the suggestions, each title once.
    QList<QVariantMap> mergedSuggestions() const;

    // --- The text search ----------------------------------------------------
    // The keyboard's submit, a history chip, the wide field: the given text,
    // else the field's, trimmed, is searched (nothing for blank text) and
    // saved in the history.
    Q_INVOKABLE void submitSearch();
    Q_INVOKABLE void submitSearch(const QString &text);
    // The first page (a new search) or the next one. `refreshController` is
    // the pulled list's footer: told that the load completed, that there is
    // no more, or that it failed. With `withChangePage` the results show
    // their loading form until the answer arrives.
    QCoro::Task<> search(bool isNewSearch, LoadFooterState *refreshController = nullptr, bool withChangePage = true);
    // The results list pulled past its end: the next page, unless the footer
    // is busy or has nothing more.
    Q_INVOKABLE void loadNextPage(LoadFooterState *footer);
    // Empties the field, the suggestions and the results.
    Q_INVOKABLE void clearSearchInput();
    // The type tab ("", "movie" or "series"), searched again in place.
    Q_INVOKABLE void setSearchType(const QString &type);
    // A result filter menu's choice ("year", "imdb" or "genre"), stored in
    // the filter controller and searched again in place.
    Q_INVOKABLE void applyResultFilter(const QString &filter, const QString &value);
    // Reports a click on a result when there is a query or a title.
    Q_INVOKABLE void trackResultClick(const QString &title, const QString &slug, const QString &contentType);

    // --- Focus and history --------------------------------------------------
    Q_INVOKABLE void setSearchFocused(bool focused);
    QCoro::Task<> saveHistory(QString text);
    Q_INVOKABLE void loadHistory();
    // Asks in a dialog; on "بله" the history is cleared and a message says so.
    QCoro::Task<> confirmClearHistory();
    Q_INVOKABLE void startConfirmClearHistory();

    // --- Bootstrap and explore ----------------------------------------------
    // Loads the bootstrap when it is not loaded whole yet, or with `force`
    // (after the filters, results and suggestions were emptied). A failure
    // keeps the defaults and whatever popular titles the fallback found,
    // and is passed on.
    QCoro::Task<> loadBootstrap(bool force = false);
    // The next explore page, or the first after a reset.
    QCoro::Task<> loadExplore(bool reset = false);
    Q_INVOKABLE void startLoadExplore(bool reset);
    // An explore chip's menu choice ("rating", "year", "sort", "type"): the
    // filters with that value and the grid from its first page; the value in
    // force changes nothing.
    Q_INVOKABLE void changeExploreFilter(const QString &chip, const QVariant &value);
    // The explore view scrolled to `offset` of `maxExtent`: the next page
    // when within 900 of the end.
    Q_INVOKABLE void exploreScrolled(double offset, double maxExtent);

    // Opening a suggestion or the top result: the click is reported, then
    // its title page opens.
    Q_INVOKABLE void openSuggestion(const QVariantMap &item);
    // Opening a result (a title's JSON map): the click is reported, then its
    // title page opens with its card poster.
    Q_INVOKABLE void openResult(const QVariantMap &item);

    // What an answer does, for the views' tests: a suggestion answer, as the
    // newest request's; a bootstrap answer read in.
    void applySuggestionAnswer(const QVariantMap &answer);
    void applyBootstrapAnswer(const QVariantMap &answer);

    void onInit();
    void onClose();

    // The stored history, a list of texts, oldest first.
    static inline const QString historyKey = QStringLiteral("hisstory");
    static constexpr qint64 suggestionPauseMs = 350;
    static constexpr int maxTrendingSearches = 10;

Q_SIGNALS:
    void searchResultsChanged();
    void searchInputChanged();
    void focusChanged();
    void suggestionsChanged();
    void historyChanged();
    void bootstrapChanged();
    void exploreChanged();
    void tabsChanged();

private:
    void cancelSuggestionTimer();
    void setSuggestionState(QList<QVariantMap> suggestions, std::optional<QVariantMap> topResult);
    void setResults(SearchModel model);
    void refreshResultsModel();
    void setPopularContent(QList<SearchVideo> items);
    void setExploreItems(QList<ExploreItem> items);
    void applyBootstrapDefaults();
    QCoro::Task<> bootstrapLoad();
    QCoro::Task<> popularFallback();
    void clearHistoryConfirmed();

    std::shared_ptr<SearchUseCase> m_searchUseCase;

    int m_page = 0;
    int m_totalCount = 0;
    bool m_hasMore = true;
    PageStatus m_status = PageStatus::empty;
    QString m_text;
    int m_cursorPosition = 0;
    SearchModel m_searchResult;
    QStringList m_history;
    QStringList m_serverRecentSearches;
    QStringList m_trendingSearches;
    QList<QVariantMap> m_trendingDetails;
    QList<QVariantMap> m_quickFilters;
    QList<QVariantMap> m_suggestions;
    QList<SearchVideo> m_popularContent;
    std::optional<QVariantMap> m_topResult;
    QString m_searchType;
    bool m_isSuggestionsLoading = false;
    bool m_showSuggestions = false;
    bool m_isBootstrapLoading = false;
    bool m_bootstrapLoaded = false;
    // The pending pause before a suggestion request: the token of the one
    // that may still fire, 0 when none.
    quint64 m_suggestionTimer = 0;
    quint64 m_nextTimerToken = 0;
    int m_suggestionGeneration = 0;
    int m_searchGeneration = 0;
    bool m_isSearchFocused = false;
    QList<ExploreItem> m_exploreItems;
    ExploreFilters m_exploreFilters;
    bool m_isExploreLoading = false;
    bool m_exploreHasMore = true;
    std::optional<QString> m_exploreError;
    int m_explorePage = 0;
    int m_exploreGeneration = 0;

    SearchVideoListModel *m_resultsModel = nullptr;
    SearchVideoListModel *m_popularModel = nullptr;
    MapListModel *m_trendingDetailsModel = nullptr;
    MapListModel *m_quickFiltersModel = nullptr;
    MapListModel *m_suggestionsModel = nullptr;
    MapListModel *m_suggestionTilesModel = nullptr;
    MapListModel *m_exploreItemsModel = nullptr;
};
