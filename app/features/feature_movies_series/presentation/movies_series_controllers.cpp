/*
 * Loads the films or series catalogue and turns it into the section rows the page shows. start()
 * sets off the first load and the chips without waiting for either; load() asks the use cases for
 * a page, merges the answer into m_catalog and calls publish(), which rebuilds m_shown and the
 * sections model together. Loads can overlap, so each request takes a number from m_generation and
 * an overtaken answer is dropped. The subclasses fix the kind of page and, unless given use cases,
 * look them up in the registry.
 */
#include "app/features/feature_movies_series/presentation/movies_series_controllers.h"

#include "app/core/config/api_mode.h"
#include "app/core/models/map_list_model.h"
#include "app/core/params/video_type_type.h"
#include "app/core/routes/play_list_route.h"
#include "app/core/services/local_store.h"
#include "app/features/feature_movies_series/domain/serias_movies_use_cases.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {
std::shared_ptr<SeriasMoviesUseCases> registeredCatalogueUseCases()
{
    // Null when nothing is registered; load() then reports the error status and loadShowTypes()
    // returns at once.
    return locator().isRegistered<SeriasMoviesUseCases>() ? locator().getShared<SeriasMoviesUseCases>() : nullptr;
}

QVariantList catalogueCards(const HomeCatagoryItemModel &row, bool isSeries)
{
    QVariantList cards;
    for (const HomeItemData &item : row.items.value_or(QList<HomeItemData>())) {
        QVariantMap card = item.toJson().toVariantMap();
        // The page decides the kind its cards open.
        card.insert(QStringLiteral("type"), isSeries ? QStringLiteral("session") : QStringLiteral("video"));
        card.insert(QStringLiteral("posterUrl"), item.posterUrl(PosterImageTier::card));
        cards.append(card);
    }
    return cards;
}
} // namespace

MoviesSeriesPageController::MoviesSeriesPageController(bool isSeries, std::shared_ptr<SeriasMoviesUseCases> useCases,
                                                       QObject *parent)
    : QObject(parent), m_isSeries(isSeries), m_useCases(std::move(useCases)),
      m_sections(new MapListModel({QStringLiteral("rowId"), QStringLiteral("title"), QStringLiteral("items"),
                                   QStringLiteral("gridKey")},
                                  this)),
      m_refreshController(new LoadFooterState(this))
{
}

MoviesSeriesPageController::~MoviesSeriesPageController() = default;

bool MoviesSeriesPageController::canLoadMore() const { return !useV2Api(); }
bool MoviesSeriesPageController::showSeeAll() const { return localStoreFlag(QStringLiteral("logined")); }
double MoviesSeriesPageController::bottomSpacing() const { return useV2Api() ? 112 : 24; }
QAbstractListModel *MoviesSeriesPageController::sectionsModel() const { return m_sections; }

void MoviesSeriesPageController::start()
{
    // A second run would raise m_page again and, by taking a new generation, discard the first
    // page if it were still on its way.
    if (m_started)
        return;
    m_started = true;
    startDetached(load(false), QStringLiteral("catalogue load"));
    startDetached(loadShowTypes(), QStringLiteral("catalogue chips"));
}

QCoro::Task<> MoviesSeriesPageController::load(bool refresh)
{
    // A v2 catalogue already held is complete, so the footer is told there is no more and no
    // request is made. The first load passes because m_catalog is still empty, and a refresh
    // always asks again.
    if (!refresh && useV2Api() && m_catalog) {
        m_refreshController->loadNoData();
        co_return;
    }
    if (!m_useCases) {
        m_status = PageStatus::error;
        publish();
        co_return;
    }
    QPointer<MoviesSeriesPageController> self(this);
    // Taken before the request starts, so a later load makes this one stale: if a retry raises 1
    // to 2, the answer to request 1 is ignored.
    const int generation = ++m_generation;
    if (refresh) {
        m_page = 0;
        m_catalog.reset();
        m_status = PageStatus::loading;
        publish();
    } else {
        // m_page starts at -1, so the first load asks for page 0 and the next for page 1.
        ++m_page;
    }
    // The local copy keeps the use cases, and the repository they share, alive if the controller
    // is destroyed during the wait.
    std::shared_ptr<SeriasMoviesUseCases> useCases = m_useCases;
    const int page = m_page;
    QCoro::Task<DataState<HomeCatagory>> request = m_isSeries ? useCases->getSeries(page) : useCases->getMovies(page);
    const DataState<HomeCatagory> answer = co_await std::move(request);
    // self must be tested first, because m_generation belongs to an object that may be gone. An
    // overtaken load also leaves the footer alone; the newer one completes it.
    if (!self || generation != m_generation)
        co_return;
    if (const auto *success = answer.success()) {
        if (!m_catalog || refresh) {
            m_catalog = success->data;
        } else if (m_catalog->data && m_catalog->data->rows && success->data.data && success->data.data->rows) {
            // Later pages add only their rows: A, B followed by a page with C gives A, B, C, and
            // the other fields stay those of the first answer.
            m_catalog->data->rows->append(*success->data.data->rows);
        }
        const bool hasSections = m_catalog->data && m_catalog->data->rows && !m_catalog->data->rows->isEmpty();
        m_status = hasSections ? PageStatus::success : PageStatus::empty;
    } else {
        debugLog(QStringLiteral("🎬 [Movies API] ") + answer.error().value_or(QString()));
        m_status = PageStatus::error;
    }
    // Runs after a failure too, so the view hears of the new status; sections from earlier pages
    // are still in m_catalog and are published again.
    publish();
    m_refreshController->loadComplete();
}

QCoro::Task<> MoviesSeriesPageController::loadShowTypes()
{
    if (!m_useCases)
        co_return;
    QPointer<MoviesSeriesPageController> self(this);
    std::shared_ptr<SeriasMoviesUseCases> useCases = m_useCases;
    const DataState<QList<TypeShow>> answer = co_await useCases->getShowTypes(m_isSeries);
    if (!self)
        co_return;
    if (answer.isSuccess())
        Q_EMIT updated();
    else
        debugLog(QStringLiteral("🎬 [Movies API] ") + answer.error().value_or(QString()));
}

void MoviesSeriesPageController::loadMore()
{
    // When the footer declines to start, this returns before load() can raise m_page, so no page
    // is skipped.
    if (!m_refreshController->startLoading())
        return;
    startDetached(load(false), QStringLiteral("catalogue page"));
}

void MoviesSeriesPageController::retry()
{
    // Loading as a refresh drops the held catalogue and goes back to page 0, however many pages
    // had been loaded.
    startDetached(load(true), QStringLiteral("catalogue load"));
}

bool MoviesSeriesPageController::openSeeAll(int index)
{
    // The index counts the filtered rows in m_shown, which publish() puts into the model in the
    // same order, not the server's rows.
    if (index < 0 || index >= m_shown.size())
        return false;
    const HomeCatagoryItemModel &row = m_shown.at(index);
    if (row.id.value_or(QString()).isEmpty())
        return false;
    return openRowPlayList(row, m_isSeries ? VideoTypeType::serial : VideoTypeType::movie);
}

QList<HomeCatagoryItemModel> MoviesSeriesPageController::visibleSections(const QList<HomeCatagoryItemModel> &rows)
{
    QList<HomeCatagoryItemModel> out;
    for (const HomeCatagoryItemModel &row : rows) {
        if (!HomeCatagoryItemModel::hasContent(row) || row.viewName == HomeViewName::catagory
            || row.viewName == HomeViewName::continueWatchin)
            continue;
        out.append(row);
    }
    return out;
}

int MoviesSeriesPageController::gridColumns(double width)
{
    const double inner = width - 32;
    // Written as a negated test so that a NaN width also gives 2 and never reaches the conversion
    // to int.
    if (!(inner > 0))
        return 2;
    // A width of 1000 leaves 968 inside, and 980 / 172 is about 5.7, so 5 columns; a width of 300
    // works out at 1 and is raised to 2.
    return std::clamp(int(std::floor((inner + 12) / 172)), 2, 6);
}

void MoviesSeriesPageController::publish()
{
    const QList<HomeCatagoryItemModel> rows =
        m_catalog && m_catalog->data ? m_catalog->data->rows.value_or(QList<HomeCatagoryItemModel>())
                                     : QList<HomeCatagoryItemModel>();
    // Refreshed in the same call as the model, so that openSeeAll() finds the row the user sees at
    // that index.
    m_shown = visibleSections(rows);
    QList<QVariantMap> sections;
    for (const HomeCatagoryItemModel &row : m_shown) {
        const QString id = row.id.value_or(QString());
        // "gridKey" falls back to the title when a row has no id, while "rowId" stays empty for
        // it.
        sections.append({{QStringLiteral("rowId"), id},
                         {QStringLiteral("title"), row.title.value_or(QString())},
                         {QStringLiteral("items"), catalogueCards(row, m_isSeries)},
                         {QStringLiteral("gridKey"), id.isEmpty() ? row.title.value_or(QString()) : id}});
    }
    m_sections->setRowsAppending(sections);
    Q_EMIT updated();
}

// Delegates with the registered use cases, which may be null; the overload taking them directly
// bypasses the registry.
MvoiesController::MvoiesController(QObject *parent) : MvoiesController(registeredCatalogueUseCases(), parent) {}
MvoiesController::MvoiesController(std::shared_ptr<SeriasMoviesUseCases> useCases, QObject *parent)
    : MoviesSeriesPageController(false, std::move(useCases), parent)
{
}

SeriasController::SeriasController(QObject *parent) : SeriasController(registeredCatalogueUseCases(), parent) {}
SeriasController::SeriasController(std::shared_ptr<SeriasMoviesUseCases> useCases, QObject *parent)
    : MoviesSeriesPageController(true, std::move(useCases), parent)
{
}
