/*
 * Runs the page of saved titles, showing either the favourites or the bookmarks. onRoute() picks
 * the list and starts a load; the loaded titles are held in m_items, and rebuild() derives the
 * filtered and sorted m_visible from them. The first visible title is the featured one and the
 * others go to the list model. Changes to titles, filters or load status end in rebuild(), which
 * tells the page to refresh. Work that outlives an await checks that the controller still exists
 * before touching it.
 */
#include "app/features/feature_home/presentation/book_mark_screen_controller.h"

#include "app/core/api/v2_lists_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/user_info_service.h"
#include "app/core/utils/constants.h"
#include "app/features/feature_home/domain/home_catagory_use_case.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {
// "session" in any letter case is a series; every other type, a missing one included, counts as a
// film.
bool isSeries(const SearchVideo &video) { return video.type.value_or(QString()).toLower() == QStringLiteral("session"); }

// A missing or unreadable rating counts as 0, so "N/A" sorts behind "7.8" instead of being left
// out.
double ratingOf(const SearchVideo &video)
{
    bool read = false;
    const double rating = video.imdb.value_or(QString()).trimmed().toDouble(&read);
    return read ? rating : 0;
}

// True when the view text is a whole number above zero; "0", an empty text and "12k" all give
// false.
bool downloaded(const SearchVideo &video)
{
    bool read = false;
    const qlonglong views = video.view.value_or(QString()).trimmed().toLongLong(&read);
    return read && views > 0;
}
} // namespace

void SavedVideosModel::setItems(QList<std::shared_ptr<SearchVideo>> items)
{
    // The sizes are compared before the old list is replaced. The signal waits until the reset is
    // over, so listeners that ask for the count get the new one.
    const bool countMoves = items.size() != m_items.size();
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    if (countMoves)
        Q_EMIT countChanged();
}

QVariant SavedVideosModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const SearchVideo &video = *m_items.at(index.row());
    switch (role) {
    case ItemRole:
        return video.toJson().toVariantMap();
    case TitleRole:
        return video.title.value_or(QString());
    case PosterRole:
        return video.posterUrl();
    case DescRole:
        return video.desc.value_or(QString());
    case TagRole:
        return video.tag.value_or(QString());
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> SavedVideosModel::roleNames() const
{
    return {{ItemRole, "item"}, {TitleRole, "title"}, {PosterRole, "poster"}, {DescRole, "desc"}, {TagRole, "tag"}};
}

QVariantMap SavedVideosModel::get(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    return m_items.at(index)->toJson().toVariantMap();
}

// The use case stays null when it is not registered, and load() turns that into the error state.
// The login state is read once here, and onRoute() relies on it.
BookMarkScreenController::BookMarkScreenController(QObject *parent)
    : PageController(parent),
      m_useCase(locator().isRegistered<HomeCatagoryUseCase>() ? locator().getShared<HomeCatagoryUseCase>() : nullptr),
      m_loggedIn(UserInfoService::isLoggedIn())
{
}

BookMarkScreenController::~BookMarkScreenController() = default;

void BookMarkScreenController::onRoute(const RouteEntry &route)
{
    const QString kind = route.screenArguments.value(QStringLiteral("kind")).toString();
    // Anything other than "favorite", a missing argument included, opens the bookmarks. The type
    // must be set before the registration and the first load, as both depend on it.
    m_listType = kind == QStringLiteral("favorite") ? kind : QStringLiteral("bookmark");
    if (!m_loggedIn)
        return;
    ControllerRegistry::instance().putTagged<BookMarkScreenController>(m_listType, this, false);
    onInit();
}

void BookMarkScreenController::onInit() { reloadPage(); }

void BookMarkScreenController::reloadPage()
{
    startDetached(m_listType == QStringLiteral("bookmark") ? loadBookmarks() : loadFavorites(),
                  QStringLiteral("saved titles"));
}

QCoro::Task<> BookMarkScreenController::loadFavorites() { return load(true); }

QCoro::Task<> BookMarkScreenController::loadBookmarks() { return load(false); }

QCoro::Task<> BookMarkScreenController::load(bool favorites)
{
    QPointer<BookMarkScreenController> self(this);
    // Each load takes a new number, and an answer counts only while its number is the latest. If
    // load 1 is still waiting when a reload starts load 2, the answer to load 1 is dropped, even
    // if it arrives last.
    const quint64 generation = ++m_loadGeneration;
    m_status = PageStatus::loading;
    rebuild();
    if (!m_useCase) {
        m_status = PageStatus::error;
        rebuild();
        co_return;
    }
    // A local copy keeps the use case alive during the wait, even if the page is closed and its
    // member goes away.
    std::shared_ptr<HomeCatagoryUseCase> useCase = m_useCase;
    const QString userTag = localStoreAsText(StoredKeys::userTag);
    std::optional<QList<SearchVideo>> videos;
    if (favorites) {
        const DataState<QList<SearchVideo>> result = co_await useCase->getFavorites(userTag);
        videos = result.data();
    } else {
        const DataState<QList<SearchVideo>> result = co_await useCase->getBookmarks(userTag);
        videos = result.data();
    }
    // The pointer is tested first because the generation is a member and must not be read once the
    // controller is gone.
    if (!self || generation != m_loadGeneration)
        co_return;
    // An empty list is a success with nothing to show; only an absent one is an error. After an
    // error the earlier titles stay in m_items.
    if (videos) {
        QList<Item> items;
        for (const SearchVideo &video : *videos)
            items.append(std::make_shared<SearchVideo>(video));
        m_items = std::move(items);
        m_status = PageStatus::success;
    } else {
        m_status = PageStatus::error;
    }
    rebuild();
}

void BookMarkScreenController::setItems(QList<Item> items)
{
    m_items = std::move(items);
    rebuild();
}

// Unknown filter words are ignored and the current filter stays.
void BookMarkScreenController::setTypeFilter(const QString &filter)
{
    if (filter != QStringLiteral("all") && filter != QStringLiteral("movie") && filter != QStringLiteral("series"))
        return;
    m_typeFilter = filter;
    rebuild();
}

QList<BookMarkScreenController::Item> BookMarkScreenController::visibleItems() const
{
    QList<Item> visible;
    for (const Item &item : m_items) {
        if (m_typeFilter == QStringLiteral("movie") && isSeries(*item))
            continue;
        if (m_typeFilter == QStringLiteral("series") && !isSeries(*item))
            continue;
        if (m_downloadedOnly && !downloaded(*item))
            continue;
        visible.append(item);
    }
    // The stable sort keeps titles of equal rating in their loaded order: ratings 7.1, none, 8.4
    // and 7.1 become 8.4, the two 7.1 in their old order, then the unrated one. In "recent" mode
    // the loaded order is kept as it is.
    if (m_sortMode == QStringLiteral("rating"))
        std::stable_sort(visible.begin(), visible.end(),
                         [](const Item &a, const Item &b) { return ratingOf(*a) > ratingOf(*b); });
    return visible;
}

// Counts the visible titles, not the loaded ones, so it is 0 under the "series" filter.
int BookMarkScreenController::filmCount() const
{
    return int(std::count_if(m_visible.cbegin(), m_visible.cend(), [](const Item &item) { return !isSeries(*item); }));
}

QVariantMap BookMarkScreenController::featured() const
{
    return m_visible.isEmpty() ? QVariantMap() : m_visible.first()->toJson().toVariantMap();
}

void BookMarkScreenController::rebuild()
{
    m_visible = visibleItems();
    // The model starts at the second visible title, so its row 0 is visible index 1. remove() and
    // open() expect the visible index, with 0 for the featured title.
    m_others.setItems(m_visible.mid(1));
    Q_EMIT rebuilt();
}

void BookMarkScreenController::toggleSort()
{
    m_sortMode = m_sortMode == QStringLiteral("recent") ? QStringLiteral("rating") : QStringLiteral("recent");
    rebuild();
}

void BookMarkScreenController::toggleDownloadedOnly()
{
    m_downloadedOnly = !m_downloadedOnly;
    rebuild();
}

void BookMarkScreenController::resetFilters()
{
    m_typeFilter = QStringLiteral("all");
    m_downloadedOnly = false;
    m_sortMode = QStringLiteral("recent");
    rebuild();
}

void BookMarkScreenController::remove(int visibleIndex)
{
    if (visibleIndex < 0 || visibleIndex >= m_visible.size())
        return;
    startDetached(removeItem(m_visible.at(visibleIndex)), QStringLiteral("saved title removal"));
}

// The title leaves the page at once and returns only if the service call fails. The item is taken
// by value, because rebuild() replaces the list it came from. Lookup is by shared pointer, so an
// item from before a reload is no longer found and nothing happens.
QCoro::Task<> BookMarkScreenController::removeItem(Item item)
{
    const qsizetype oldIndex = m_items.indexOf(item);
    if (oldIndex < 0)
        co_return;
    m_items.removeAt(oldIndex);
    rebuild();
    // Only bookmarks in v2 mode send a removal to the service; in the other cases the change stays
    // in this page's list.
    if (m_listType != QStringLiteral("bookmark") || !useV2Api())
        co_return;
    const QString id = item->id.value_or(QString()).trimmed();
    if (id.isEmpty())
        co_return;
    QPointer<BookMarkScreenController> self(this);
    const QString type = isSeries(*item) ? QStringLiteral("series") : QStringLiteral("movie");
    try {
        V2WatchlistService &service = locator().get<V2WatchlistService>();
        co_await service.remove(id, type);
    } catch (...) {
        logWarning(QStringLiteral("[Saved] the watch-list removal failed, the title goes back: ")
                   + describeException(std::current_exception()));
        if (!self)
            co_return;
        // A reload may have changed the list meanwhile: the old place is
        // clamped, and a title that came back with it is not added twice.
        const bool present = std::any_of(m_items.cbegin(), m_items.cend(), [&id](const Item &held) {
            return held->id.value_or(QString()).trimmed() == id;
        });
        if (!present) {
            // With an old index of 5 and a reloaded list of 3 titles, the title goes back at index
            // 3, the end.
            m_items.insert(std::min(oldIndex, m_items.size()), item);
            rebuild();
        }
    }
}

void BookMarkScreenController::open(int visibleIndex) const
{
    if (visibleIndex < 0 || visibleIndex >= m_visible.size())
        return;
    const SearchVideo &video = *m_visible.at(visibleIndex);
    const QString tag = video.tag.value_or(QString()).trimmed();
    // Without a tag there is no page to address, so the tap has no effect.
    if (tag.isEmpty())
        return;
    Constants::openDetailPage(video.posterUrl(), tag, video.type, video.commonTag);
}

int BookMarkScreenController::narrowColumns(double availableWidth)
{
    if (availableWidth <= 36)
        return 3;
    // A width of 390 gives 364 / 170, floored to 2 and raised to 3; 800 gives 774 / 170, floored
    // to 4. The upper bound of 6 is reached at 1046.
    return std::clamp(int(std::floor((availableWidth - 36 + 10) / 170)), 3, 6);
}

// The wider limit is tested first, as a width of 900 also passes the second test. A width of 619
// gives 2 columns, 620 gives 3 and 880 gives 4.
int BookMarkScreenController::wideColumns(double availableWidth)
{
    if (availableWidth >= 880)
        return 4;
    if (availableWidth >= 620)
        return 3;
    return 2;
}
