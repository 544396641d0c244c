/*
 * Holds the last layout, the genre that covers the page, and two list models derived for QML.
 * load() awaits the repository, stores the layout and status, then calls publish(), which splits
 * the rows into banners and content rows. The shared instance comes from
 * ensureCategoriesController(), which create(), and openGenreInCategories() on behalf of
 * openGenreCard(), go through. Changes to the status, the genre or the rows are announced by the
 * one updated() signal.
 */
#include "app/features/feature_categories/presentation/categories_v2_controller.h"

#include "app/core/models/map_list_model.h"
#include "app/core/routes/play_list_route.h"
#include "app/core/services/qml_shared_singleton.h"
#include "app/core/services/seams_home.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {
// Reduces a row's view name to the kind published to QML. The mini slider and the grid both become
// "collection"; an empty result makes publish() leave the row out.
QString categoriesRowKind(const HomeCatagoryItemModel &row)
{
    const QString view = row.viewName.value_or(QString());
    if (view == HomeViewName::genreGrid || view == HomeViewName::genreRow)
        return view;
    if (view == HomeViewName::miniSlider || view == HomeViewName::grid)
        return QStringLiteral("collection");
    return QString();
}

QVariantList categoriesItemMaps(const HomeCatagoryItemModel &row)
{
    QVariantList out;
    for (const HomeItemData &item : row.items.value_or(QList<HomeItemData>())) {
        QVariantMap map = item.toJson().toVariantMap();
        // The card image at the tier each view draws it.
        map.insert(QStringLiteral("cardImage"), item.posterUrl(PosterImageTier::card));
        map.insert(QStringLiteral("rowImage"), item.posterUrl(PosterImageTier::row));
        out.append(map);
    }
    return out;
}
} // namespace

CategoriesV2Controller::CategoriesV2Controller(std::shared_ptr<CategoriesRepository> repository, QObject *parent)
    : QObject(parent), m_repository(std::move(repository)),
      m_promoRows(new MapListModel({QStringLiteral("section"), QStringLiteral("position")}, this)),
      m_contentRowsModel(new MapListModel({QStringLiteral("kind"), QStringLiteral("rowId"), QStringLiteral("title"),
                                           QStringLiteral("items"), QStringLiteral("count")},
                                          this))
{
}

CategoriesV2Controller::~CategoriesV2Controller() = default;

CategoriesV2Controller *CategoriesV2Controller::create(QQmlEngine *, QJSEngine *)
{
    return qmlSharedSingleton(ensureCategoriesController());
}

QList<HomeCatagoryItemModel> CategoriesV2Controller::rows() const
{
    if (!m_layout || !m_layout->data)
        return {};
    return m_layout->data->rows.value_or(QList<HomeCatagoryItemModel>());
}

QString CategoriesV2Controller::genreSlug() const
{
    return m_selectedGenre ? m_selectedGenre->slug : QString();
}

QString CategoriesV2Controller::genreTitle() const
{
    return m_selectedGenre ? m_selectedGenre->title.value_or(QString()) : QString();
}

QString CategoriesV2Controller::genreImage() const
{
    return m_selectedGenre ? m_selectedGenre->image.value_or(QString()) : QString();
}

QAbstractListModel *CategoriesV2Controller::promoRows() const { return m_promoRows; }
QAbstractListModel *CategoriesV2Controller::contentRows() const { return m_contentRowsModel; }

void CategoriesV2Controller::publish()
{
    QList<QVariantMap> promos;
    QList<QVariantMap> content;
    // Refilled in step with `content`, so an index in the content model is also the index of the
    // source row here. openCollection() depends on this, so a row must be added to both or to
    // neither.
    m_contentRows.clear();
    for (const HomeCatagoryItemModel &row : rows()) {
        if (row.viewName == HomeViewName::promoBanner) {
            // The position is the number of banners kept so far, so it starts at 0 and has no gap
            // where a banner without content was skipped.
            if (HomeCatagoryItemModel::hasContent(row))
                promos.append({{QStringLiteral("section"), row.toJson().toVariantMap()},
                               {QStringLiteral("position"), int(promos.size())}});
            continue;
        }
        const QString kind = categoriesRowKind(row);
        if (kind.isEmpty() || !HomeCatagoryItemModel::hasContent(row))
            continue;
        m_contentRows.append(row);
        content.append({{QStringLiteral("kind"), kind},
                        {QStringLiteral("rowId"), row.id.value_or(QString())},
                        {QStringLiteral("title"), row.title.value_or(QString())},
                        {QStringLiteral("items"), categoriesItemMaps(row)},
                        {QStringLiteral("count"), int(row.items->size())}});
    }
    // Both models are set only when their rows differ, so a refresh that brings the same page
    // leaves them untouched.
    if (promos != m_promoRows->rows())
        m_promoRows->setRows(promos);
    if (content != m_contentRowsModel->rows())
        m_contentRowsModel->setRows(content);
    Q_EMIT updated();
}

QCoro::Task<> CategoriesV2Controller::load(bool refresh)
{
    // The controller can be destroyed while the request is pending. The guard is tested after the
    // await, before a member is touched.
    QPointer<CategoriesV2Controller> self(this);
    if (!refresh) {
        m_status = PageStatus::loading;
        Q_EMIT updated();
    }
    // This copy lives in the coroutine's frame and keeps the repository alive until its answer
    // arrives, even if the controller and its own pointer are gone by then.
    std::shared_ptr<CategoriesRepository> repository = m_repository;
    const DataState<HomeCatagory> answer = co_await repository->getCategoriesLayout();
    if (!self)
        co_return;
    if (const auto *success = answer.success()) {
        m_layout = success->data;
        const QList<HomeCatagoryItemModel> all = rows();
        m_status = std::any_of(all.begin(), all.end(), &HomeCatagoryItemModel::hasContent) ? PageStatus::success
                                                                                             : PageStatus::empty;
    } else {
        // m_layout is left as it was, so publish() rebuilds the rows of the last successful layout
        // while the status says error.
        logWarning(QStringLiteral("[Categories] layout failed: ") + answer.error().value_or(QString()));
        m_status = PageStatus::error;
    }
    publish();
}

void CategoriesV2Controller::reload(bool refresh)
{
    startDetached(load(refresh), QStringLiteral("categories load"));
}

void CategoriesV2Controller::openGenre(const GenreNavArgs &args)
{
    m_selectedGenre = args;
    Q_EMIT updated();
}

void CategoriesV2Controller::closeGenre()
{
    // With no genre open there is nothing to change, so no signal is sent.
    if (!m_selectedGenre)
        return;
    m_selectedGenre.reset();
    Q_EMIT updated();
}

void CategoriesV2Controller::openGenreCard(const QString &slug, const QString &title, const QString &image)
{
    if (slug.isEmpty())
        return;
    openGenreInCategories(GenreNavArgs{slug, title, image, std::nullopt});
}

bool CategoriesV2Controller::openCollection(int row)
{
    // The index refers to the list of the latest publish(), which may be shorter than the one the
    // caller saw.
    if (row < 0 || row >= m_contentRows.size())
        return false;
    return openRowPlayList(m_contentRows.at(row), VideoTypeType::both);
}

int CategoriesV2Controller::genreGridColumns(double width)
{
    // Written as a negation so that NaN also ends here: a comparison with NaN is false, and
    // converting NaN to int below would be undefined.
    if (!(width > 0))
        return 2;
    // A third column starts at width 524, since 534 / 178 is exactly 3. Width 300 gives 1.74,
    // floored to 1 and raised to 2; width 1200 gives 6.79, floored to 6.
    return std::clamp(int(std::floor((width + 10) / 178)), 2, 6);
}

int CategoriesV2Controller::genreGridShown(int count, bool expanded)
{
    return expanded ? count : std::min(count, genreGridCap);
}

int CategoriesV2Controller::genreRowShown(int count)
{
    return std::min(count, genreRowCap);
}

CategoriesV2Controller *ensureCategoriesController()
{
    ControllerRegistry &registry = ControllerRegistry::instance();
    if (CategoriesV2Controller *controller = registry.find<CategoriesV2Controller>())
        return controller;
    auto *controller = new CategoriesV2Controller(std::make_shared<CategoriesRepositoryImpl>());
    // Registered before the load starts, so a lookup made during the load finds this instance
    // instead of creating a second one.
    registry.put<CategoriesV2Controller>(controller, true);
    controller->reload(false);
    return controller;
}

void showCategoriesTab()
{
    // Without the seam, or while its selection is negative, the tabs are left alone; tab 4 is not
    // selected again when it is already shown.
    HomeTabSelection *tabs = findSeam<HomeTabSelection>();
    if (!tabs || tabs->selectedTab() < 0 || tabs->selectedTab() == 4)
        return;
    tabs->selectTab(4);
}

void openGenreInCategories(const GenreNavArgs &args)
{
    CategoriesV2Controller *controller = ensureCategoriesController();
    showCategoriesTab();
    controller->openGenre(args);
}
