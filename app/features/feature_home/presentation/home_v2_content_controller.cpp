/*
 * Turns the home controller's data into what the QML page binds to. Each update signal runs
 * rebuild(), which reads the layout, history and chips, passes them through the HomeV2ContentRules
 * functions and hands the results to the hero list and two list models. The hero and the models
 * are compared with their previous contents first, so unchanged parts send no notification.
 * Control runs the other way in onScroll(), which asks the home controller for more rows, and in
 * openGenre(), which stores the chosen slug there before navigating.
 */
#include "app/features/feature_home/presentation/home_v2_content_controller.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/models/map_list_model.h"
#include "app/core/services/seams_genres.h"
#include "app/features/feature_home/domain/home_continue_watching_mapper.h"
#include "app/features/feature_home/presentation/home_page_controller.h"
#include "toolkit/router.h"

#include <QJsonObject>

using namespace HomeV2ContentRules;

// --- Section views -----------------------------------------------------------

void HomeV2RowViewsModel::sync(const QList<RowView> &views)
{
    // Works out the smallest model change from the held views to the new ones. The old views must
    // still lead the new list, matched by kind, row id and title; poster views leave the view
    // title empty, so their row id tells them apart, while continue views carry a default row and
    // depend on the title.
    const qsizetype old = m_views.size();
    // A shorter list can never keep the prefix, so a removal ends in a reset.
    bool prefixKept = views.size() >= old;
    for (qsizetype i = 0; prefixKept && i < old; ++i)
        prefixKept = views.at(i).kind == m_views.at(i).kind && views.at(i).row.id == m_views.at(i).row.id
                     && views.at(i).title == m_views.at(i).title;
    if (!prefixKept) {
        beginResetModel();
        m_views = views;
        endResetModel();
        Q_EMIT countChanged();
        return;
    }
    // Changed views are announced before the insertion, while every index below the old count
    // still refers to the same row.
    for (qsizetype i = 0; i < old; ++i) {
        if (views.at(i) == m_views.at(i))
            continue;
        // Stored before the signal, because views read data() again in response to it.
        m_views[i] = views.at(i);
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
    if (views.size() > old) {
        // The range is inclusive: going from 3 views to 5 announces rows 3 to 4. The list may only
        // grow between the begin and end calls.
        beginInsertRows(QModelIndex(), int(old), int(views.size() - 1));
        m_views = views;
        endInsertRows();
        Q_EMIT countChanged();
    }
}

QVariant HomeV2RowViewsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_views.size())
        return {};
    const RowView &view = m_views.at(index.row());
    switch (role) {
    case KindRole:
        return view.kind == RowView::continueGrid ? QStringLiteral("continue") : QStringLiteral("poster");
    case TitleRole:
        return view.kind == RowView::continueGrid ? view.title : view.row.title.value_or(QString());
    case ItemsRole: {
        QVariantList items;
        // One branch is a temporary, so the conditional yields a value of its own, and the const
        // reference keeps it alive to the end of this block.
        const QList<HomeItemData> &cards = view.kind == RowView::continueGrid ? view.items : view.row.items.value_or(QList<HomeItemData>{});
        for (const HomeItemData &card : cards)
            items.append(card.toJson().toVariantMap());
        return items;
    }
    case LandscapeRole:
        return view.landscape;
    case RowRole:
        return view.row.toJson().toVariantMap();
    case RowKeyRole:
        // The fallback depends on the position, so a third view without id, slug or title gets
        // "view2".
        return posterRowKey(view.row, QStringLiteral("view%1").arg(index.row()));
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeV2RowViewsModel::roleNames() const
{
    return {{KindRole, "kind"},         {TitleRole, "title"}, {ItemsRole, "items"},
            {LandscapeRole, "landscape"}, {RowRole, "row"},     {RowKeyRole, "rowKey"}};
}

// --- Content -----------------------------------------------------------------

HomeV2ContentController::HomeV2ContentController(QObject *parent)
    : QObject(parent),
      m_promoRows(new MapListModel({QStringLiteral("section"), QStringLiteral("position")}, this)),
      m_rowViews(new HomeV2RowViewsModel(this))
{
}

void HomeV2ContentController::setHome(HomePageController *home)
{
    if (m_home == home)
        return;
    // Without this the previous controller's updates would go on triggering rebuilds here.
    if (m_connection)
        disconnect(m_connection);
    m_home = home;
    if (m_home)
        m_connection = connect(m_home, &HomePageController::updated, this, &HomeV2ContentController::rebuild);
    // Runs before homeChanged() so that handlers of that signal already read values derived from
    // the new controller. With a null home it clears the hero, the promotional rows and the
    // section views.
    rebuild();
    Q_EMIT homeChanged();
}

QAbstractListModel *HomeV2ContentController::rowViews() const
{
    return m_rowViews;
}

QAbstractListModel *HomeV2ContentController::promoRows() const
{
    return m_promoRows;
}

void HomeV2ContentController::rebuild()
{
    const std::optional<HomeCatagory> layout = m_home ? m_home->homeData() : std::nullopt;
    const QList<HomeCatagoryItemModel> rows = rowsOf(layout);

    const QList<HomeItemData> hero = heroItems(rows);
    if (hero != m_heroItems) {
        m_heroItems = hero;
        Q_EMIT heroChanged();
    }

    QList<QVariantMap> promos;
    const QList<HomeCatagoryItemModel> promoList = HomeV2ContentRules::promoRows(rows);
    for (qsizetype i = 0; i < promoList.size(); ++i)
        promos.append({{QStringLiteral("section"), promoList.at(i).toJson().toVariantMap()},
                       {QStringLiteral("position"), int(i)}});
    if (promos != m_promoRows->rows())
        m_promoRows->setRows(promos);

    QVariantList history;
    if (m_home)
        for (const QVariantMap &row : m_home->historyRows())
            history.append(row);
    const QList<HomeItemData> historyItems = HomeContinueWatchingMapper::fromHistory(history);
    // Goes through sync() rather than a plain replacement, so rows appended by a load-more call do
    // not reset the list.
    m_rowViews->sync(buildRowViews(otherRows(rows), rhythmOf(layout), historyItems));

    m_hasChips = m_home && !m_home->genreChips().isEmpty();
    Q_EMIT contentChanged();
}

QVariantMap HomeV2ContentController::topBlock(double width, int heroCount, bool hasChips)
{
    const TopBlock block = assembleTopBlock(width, heroCount > 0, hasChips);
    // Indexed by TopBlock::Form, so the strings must stay in the order of that enum.
    static const char *forms[] = {"empty", "genresOnly", "heroOnly", "sideBySide", "stacked"};
    return {
        {QStringLiteral("form"), QString::fromLatin1(forms[block.form])},
        {QStringLiteral("heroHeight"), block.heroHeight},
        {QStringLiteral("genresWidth"), block.genresWidth.value_or(0)},
        {QStringLiteral("genresHeight"), block.genresHeight.value_or(0)},
    };
}

void HomeV2ContentController::onScroll(double pixels, double maxExtent)
{
    // The returned task is dropped on purpose of the call style: QCoro starts the coroutine at
    // once and it runs on without its handle.
    _onScroll(pixels, maxExtent);
}

QCoro::Task<> HomeV2ContentController::_onScroll(double pixels, double maxExtent)
{
    // The guard is tested first, so scroll events that arrive during a running request end here.
    if (m_guard || !reachesLoadMore(pixels, maxExtent) || !m_home || !m_home->canLoadMore())
        co_return;
    // This object may be destroyed while the coroutine is suspended; members may be touched after
    // the await only once this pointer has been checked.
    QPointer<HomeV2ContentController> self(this);
    // Must be set before the await, since further scroll events can come in while it is suspended.
    m_guard = true;
    Q_EMIT loadMoreGuardChanged();
    HomePageController *home = m_home;
    try {
        // The catch lets a failed request still reach the release of the guard below; otherwise no
        // later scroll could load more.
        co_await home->getHomeData(true);
    } catch (const std::exception &) {
        // The home controller reports its own failures.
    }
    if (!self)
        co_return;
    m_guard = false;
    Q_EMIT loadMoreGuardChanged();
}

void HomeV2ContentController::openGenre(const QString &slug, const QString &label, const QString &icon)
{
    if (m_home)
        m_home->setSelectedGenreSlug(slug);
    if (GenreNavigation *genres = findSeam<GenreNavigation>()) {
        // Empty strings from QML become absent values, so the seam can tell a missing label or
        // icon from a given one.
        const auto given = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
        genres->open(slug, given(label), given(icon));
        return;
    }
    // The genre page of the v2 interface, or the legacy genre list's.
    Router::instance().toNamed(useV2Api() ? QStringLiteral("/genreDetail") : QStringLiteral("/zhannerDetail"));
}
