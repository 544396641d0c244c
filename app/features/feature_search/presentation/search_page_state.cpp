/*
 * Keeps a search screen in step with two other objects, the search controller and the result
 * filters. A detached coroutine waits for the start-up, binds both, then asks for the history and
 * the first explore page. From then on their signals rebuild the chip rows or tell QML to read the
 * form or the history again, while user actions are passed to the controller. A menu has to be
 * opened before an entry is chosen, because the choice is looked up in the open menu's rows and
 * chip.
 */
#include "app/features/feature_search/presentation/search_page_state.h"

#include "app/core/config/api_mode.h"
#include "app/core/models/map_list_model.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/global_controllers.h"
#include "app/core/widgets/load_footer_state.h"
#include "app/features/feature_search/presentation/home_search_bar_controller.h"
#include "app/features/feature_search/presentation/search_page_controller.h"
#include "app/features/feature_search/presentation/search_page_rules.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

namespace {
// The keys have to match the role names given to the chip models in the constructor, so a new key
// belongs in both places.
QVariantMap chip(const QString &key, const QString &label, const QString &icon, bool highlighted, bool locked = false)
{
    return QVariantMap{{QStringLiteral("key"), key},
                       {QStringLiteral("label"), label},
                       {QStringLiteral("icon"), icon},
                       {QStringLiteral("highlighted"), highlighted},
                       {QStringLiteral("locked"), locked}};
}

QList<QVariantMap> menuRows(const QList<SearchRules::MenuEntry> &entries)
{
    QList<QVariantMap> rows;
    for (const SearchRules::MenuEntry &entry : entries) {
        rows << QVariantMap{{QStringLiteral("value"), entry.value},
                            {QStringLiteral("text"), entry.text},
                            {QStringLiteral("current"), entry.current}};
    }
    return rows;
}

// Local time decides the year at the top of the results' year menu: 22:00 UTC on 31 December is
// already 1 January at UTC+3:30, so the new year is offered there.
int currentYear() { return Clock::instance().now().toLocalTime().date().year(); }
} // namespace

// The footer and the three models are children of this object and exist before any binding, so QML
// can hold them as constant properties; later steps only change their contents.
SearchPageState::SearchPageState(QObject *parent)
    : PageController(parent),
      m_footer(new LoadFooterState(this)),
      m_exploreChips(new MapListModel({QStringLiteral("key"), QStringLiteral("label"), QStringLiteral("icon"),
                                       QStringLiteral("highlighted"), QStringLiteral("locked")},
                                      this)),
      m_resultChips(new MapListModel({QStringLiteral("key"), QStringLiteral("label"), QStringLiteral("icon"),
                                      QStringLiteral("highlighted"), QStringLiteral("locked")},
                                     this)),
      m_menuEntries(new MapListModel({QStringLiteral("value"), QStringLiteral("text"), QStringLiteral("current")}, this))
{
    startDetached(start(), QStringLiteral("SearchPage start"));
}

SearchPageState::~SearchPageState() = default;

QCoro::Task<> SearchPageState::start()
{
    // The page may be destroyed while the coroutine is suspended. The guarded pointer turns null
    // then, whereas a plain `this` would dangle.
    QPointer<SearchPageState> self(this);
    try {
        co_await locator().get<AppStartup>().ensure();
    } catch (...) {
        // A failed start-up is only logged: binding goes on, so the page still becomes ready
        // instead of keeping its spinner.
        logWarning(QStringLiteral("🔍 [Search] start-up: ") + describeException(std::current_exception()));
    }
    // Also stops when bindControllers() was called from elsewhere during the wait; the history and
    // the explore page are then not requested here.
    if (!self || self->m_ready)
        co_return;
    self->bindControllers();
    if (SearchPageController *search = self->m_controller) {
        search->loadHistory();
        co_await search->loadExplore(true);
    }
}

void SearchPageState::bindControllers()
{
    // A second pass would connect the signals again and run their handlers twice.
    if (m_ready)
        return;
    ensureAppControllers();
    m_controller = ControllerRegistry::instance().find<SearchPageController>();
    m_filters = HomeSearchBarController::findOrRegister();
    if (m_controller) {
        // Results, typed text and focus all decide the form, so their three signals lead to
        // formChanged. Results for page 2 or later leave the footer alone, as does a load still in
        // progress.
        connect(m_controller, &SearchPageController::searchResultsChanged, this, [this] {
            // A new search's results start a new list: pulling loads again.
            if (m_controller->page() <= 1 && m_footer->status() != LoadFooterState::loading)
                m_footer->reset();
            Q_EMIT formChanged();
        });
        connect(m_controller, &SearchPageController::searchInputChanged, this, &SearchPageState::formChanged);
        connect(m_controller, &SearchPageController::focusChanged, this, &SearchPageState::formChanged);
        connect(m_controller, &SearchPageController::historyChanged, this, &SearchPageState::historyChipsChanged);
        connect(m_controller, &SearchPageController::exploreChanged, this, &SearchPageState::refreshChips);
        connect(m_controller, &SearchPageController::tabsChanged, this, &SearchPageState::refreshChips);
    } else {
        logWarning(QStringLiteral("🔍 [Search] no search controller: the page shows nothing to search"));
    }
    connect(m_filters, &HomeSearchBarController::updated, this, &SearchPageState::refreshChips);
    // The chips are filled and m_ready is set before the signals go out, because QML reads the
    // properties again once notified, and `controller` and `filterController` rely on readyChanged
    // too.
    refreshChips();
    m_ready = true;
    Q_EMIT readyChanged();
    Q_EMIT formChanged();
    Q_EMIT historyChipsChanged();
}

QString SearchPageState::form() const
{
    if (!m_controller)
        return QStringLiteral("explore");
    const SearchPageController &c = *m_controller;
    return SearchRules::formName(SearchRules::pageForm(c.text(), c.showSuggestions(), c.status(),
                                                       !c.resultItems().isEmpty(), c.isSearchFocused()));
}

QStringList SearchPageState::historyChips() const
{
    return m_controller ? SearchRules::historyChips(m_controller->history()) : QStringList();
}

QAbstractListModel *SearchPageState::exploreChipsModel() const { return m_exploreChips; }
QAbstractListModel *SearchPageState::resultChipsModel() const { return m_resultChips; }
QAbstractListModel *SearchPageState::menuEntriesModel() const { return m_menuEntries; }

// 112 in v2 mode, otherwise 24. The property is constant, so QML bindings would not follow a later
// change of mode.
double SearchPageState::bottomSpace() const { return 24 + (useV2Api() ? 88 : 0); }

// Rebuilds both chip rows whichever signal came. Without a controller the explore chips keep their
// rows, while the result chips are still set, from fallback values.
void SearchPageState::refreshChips()
{
    if (m_controller) {
        const ExploreFilters &f = m_controller->exploreFilters();
        // A chip lights up when its filter leaves the neutral value: a minImdb of 7 highlights the
        // rating, 0 does not. Sorting has no neutral value here and stays lit.
        m_exploreChips->setRows(
            {chip(QStringLiteral("rating"), SearchRules::exploreRatingLabel(f.minImdb), QStringLiteral("star"),
                  f.minImdb > 0),
             chip(QStringLiteral("year"), SearchRules::exploreYearLabel(f.yearFrom), QStringLiteral("calendar_today"),
                  f.yearFrom > 0),
             chip(QStringLiteral("sort"), SearchRules::exploreSortLabel(f.sort), QStringLiteral("swap_vert"), true),
             chip(QStringLiteral("type"), SearchRules::exploreTypeLabel(f.type), QStringLiteral("movie"),
                  f.type != QLatin1String("all")),
             chip(QStringLiteral("adult"), SearchRules::exploreAdultLabel(), QStringLiteral("lock"), false, true)});
    }
    const QString type = m_controller ? m_controller->searchType() : QString();
    const QString year = m_filters ? m_filters->year() : QStringLiteral("0");
    const QString imdb = m_filters ? m_filters->imdb() : QString();
    const QString genre = m_filters ? m_filters->genre() : QString();
    m_resultChips->setRows(
        {chip(QStringLiteral("resultType"), SearchRules::resultTypeLabel(type), QStringLiteral("category"), false),
         chip(QStringLiteral("resultYear"), SearchRules::resultYearLabel(year), QStringLiteral("calendar_today"), false),
         chip(QStringLiteral("resultImdb"), SearchRules::resultImdbLabel(imdb), QStringLiteral("score"), false),
         chip(QStringLiteral("resultGenre"), SearchRules::resultGenreLabel(genre), QStringLiteral("theater_comedy"),
              false)});
}

void SearchPageState::fieldFocusChanged(bool focused)
{
    if (m_ready && m_controller)
        m_controller->setSearchFocused(focused);
}

void SearchPageState::pullResults()
{
    // Only a list with results has a next page to pull.
    if (m_controller && m_controller->status() == PageStatus::success && !m_controller->resultItems().isEmpty())
        m_controller->loadNextPage(m_footer);
}

int SearchPageState::resultColumns(double width) const { return SearchRules::resultColumns(width); }

QString SearchPageState::countLine(int totalCount) const { return SearchRules::resultCountLine(totalCount); }

bool SearchPageState::openMenu(const QString &chip)
{
    QList<SearchRules::MenuEntry> entries;
    if (m_controller) {
        const ExploreFilters &f = m_controller->exploreFilters();
        if (chip == QLatin1String("rating"))
            entries = SearchRules::exploreRatingMenu(f.minImdb);
        else if (chip == QLatin1String("year"))
            entries = SearchRules::exploreYearMenu(f.yearFrom, currentYear());
        else if (chip == QLatin1String("sort"))
            entries = SearchRules::exploreSortMenu(f.sort);
        else if (chip == QLatin1String("type"))
            entries = SearchRules::exploreTypeMenu(f.type);
        else if (chip == QLatin1String("resultType"))
            entries = SearchRules::resultTypeMenu(m_controller->searchType());
    }
    if (m_filters) {
        if (chip == QLatin1String("resultYear"))
            entries = SearchRules::resultYearMenu(m_filters->year(), currentYear());
        else if (chip == QLatin1String("resultImdb"))
            entries = SearchRules::resultImdbMenu(m_filters->imdb(), m_filters->imdbOptions());
        else if (chip == QLatin1String("resultGenre"))
            entries = SearchRules::resultGenreMenu(m_filters->genre(), m_filters->genres());
    }
    // An unknown key or the locked adult chip ends here, and the previous menu and its chip stay
    // as they were.
    if (entries.isEmpty())
        return false;
    // Rows and chip are both replaced before the signal, so a handler finds the entries together
    // with the chip they were built for.
    m_menuEntries->setRows(menuRows(entries));
    m_menuChip = chip;
    Q_EMIT menuChanged();
    return true;
}

void SearchPageState::chooseMenuEntry(int row)
{
    if (!m_controller || row < 0 || row >= m_menuEntries->count())
        return;
    const QVariant value = m_menuEntries->get(row).value(QStringLiteral("value"));
    // Copied, because the calls below may set off handlers that open another menu and overwrite
    // m_menuChip.
    const QString chip = m_menuChip;
    // Result chips have prefixed keys that are mapped to the filter's short name, so "resultYear"
    // becomes "year"; explore keys go on unchanged in the last branch.
    if (chip == QLatin1String("resultType"))
        m_controller->setSearchType(value.toString());
    else if (chip == QLatin1String("resultYear"))
        m_controller->applyResultFilter(QStringLiteral("year"), value.toString());
    else if (chip == QLatin1String("resultImdb"))
        m_controller->applyResultFilter(QStringLiteral("imdb"), value.toString());
    else if (chip == QLatin1String("resultGenre"))
        m_controller->applyResultFilter(QStringLiteral("genre"), value.toString());
    else
        m_controller->changeExploreFilter(chip, value);
}
