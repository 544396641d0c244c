/*
 * Keeps the state of one genre page and feeds its grid. A page starts through setArgs, from its
 * route or from openGenre; resolveAndLoad fills the header first, and load then fetches titles
 * page by page into m_items. Tab, sort and dubbed changes alter their fields and ask for a reset,
 * while scrolling asks for the next page. An answer is checked against m_generation after the
 * wait, and announce copies m_items into the model and signals the change.
 */
#include "app/features/feature_zhanner/presentation/genre_detail_controller.h"

#include "app/core/api/v2_browse_service.h"
#include "app/core/media/poster_image_tier.h"
#include "app/core/models/map_list_model.h"
#include "app/core/models/search_video.h"
#include "app/core/routes/app_routes.h"
#include "app/core/utils/persian_digits.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QJsonObject>
#include <QPointer>

namespace {
// genreCardRow fills each of these keys; a key added or renamed here has to change there too.
const QStringList kCardKeys{"id", "title", "slug", "contentType", "poster", "rating", "typeLabel", "metaLine",
                            "hasDub", "heroTag", "video"};
} // namespace

QVariantMap genreCardRow(const GenreBrowseItem &item)
{
    const SearchVideo video = genreItemToSearchVideo(item);
    // Only parts that exist go in, so the separator stands just between two: a dubbed title of
    // 2021 gives "۲۰۲۱ • دوبله", one without a year just "دوبله".
    QStringList meta;
    if (item.releaseYear && *item.releaseYear > 0)
        meta << toPersianDigits(QString::number(*item.releaseYear));
    if (item.hasDub)
        meta << QStringLiteral("دوبله");
    const bool rated = item.rating && *item.rating > 0;
    return QVariantMap{
        {"id", item.id},
        {"title", item.title},
        {"slug", item.slug},
        {"contentType", item.contentType},
        {"poster", video.thumbnail1x.value_or(QString())},
        {"rating", rated ? video.imdb.value_or(QString()) : QString()},
        {"typeLabel", item.contentType == QLatin1String("series") ? QStringLiteral("سریال") : QStringLiteral("فیلم")},
        {"metaLine", meta.join(QStringLiteral(" • "))},
        {"hasDub", item.hasDub},
        {"heroTag", QStringLiteral("genre-") + item.slug},
        {"video", video.toJson().toVariantMap()},
    };
}

GenreDetailController::GenreDetailController(QObject *parent)
    : PageController(parent), m_itemsModel(new MapListModel(kCardKeys, this))
{
}

GenreDetailController::~GenreDetailController() = default;

void GenreDetailController::onRoute(const RouteEntry &route)
{
    // A route without these arguments yields default-constructed ones, and the page still starts
    // with them.
    setArgs(route.screenArguments.value(QStringLiteral("args")).value<GenreNavArgs>());
}

void GenreDetailController::setArgs(GenreNavArgs args)
{
    // The arguments are given once; the page starts with them.
    if (m_started)
        return;
    m_started = true;
    m_args = std::move(args);
    announce();
    startDetached(resolveAndLoad(), QStringLiteral("genre page"));
}

void GenreDetailController::openGenre(const QString &slug, const QString &title, const QString &image)
{
    // Blank text becomes nothing, so displayTitle can fall back to the slug; other text is passed
    // on untrimmed.
    const auto given = [](const QString &text) {
        return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    setArgs(GenreNavArgs{slug, given(title), given(image), std::nullopt});
}

QCoro::Task<> GenreDetailController::resolveAndLoad()
{
    // The page may be closed during a wait; the guarded pointer turns null then, and no member may
    // be touched after that.
    QPointer<GenreDetailController> self(this);
    try {
        const GenreNavArgs given = m_args;
        const GenreNavArgs resolved = co_await locator().get<V2GenreService>().resolveNavArgs(given);
        if (!self)
            co_return;
        m_info = GenreInfo{QString(), resolved.title.value_or(resolved.slug), resolved.slug, resolved.description,
                           resolved.image};
        announce();
    } catch (...) {
        debugLog(QStringLiteral("resolveNavArgs: ") + describeException(std::current_exception()));
    }
    // Checked again because a failed call skips the check inside the try block.
    if (!self)
        co_return;
    co_await load(true);
}

QCoro::Task<> GenreDetailController::load(bool reset)
{
    // The last counts and header data stay through a reset, so the header does not go blank while
    // the first page loads.
    if (reset) {
        // A new generation: whatever is still in flight belongs to the old one.
        ++m_generation;
        m_page = 1;
        m_hasMore = true;
        m_items.clear();
        m_status = PageStatus::loading;
        m_errorMessage.reset();
        // An older request returns early at the generation check and never clears this flag; left
        // set, it would block the later pages of the new list.
        m_isLoadingMore = false;
    } else {
        if (!m_hasMore || m_isLoadingMore)
            co_return;
        m_isLoadingMore = true;
    }
    announce();

    // The filters are copied before the wait, since the members may change while it lasts; the
    // generation copy tells afterwards whether this answer is still wanted.
    const quint64 generation = m_generation;
    const GenreContentTab tab = m_tab;
    const bool dubbed = m_dubbedOnly;
    const int page = m_page;
    const QString slug = m_args.slug;
    const GenreSortOption sort = m_sort;
    QPointer<GenreDetailController> self(this);
    std::optional<GenreBrowseResult> answer;
    QString failure;
    try {
        GenreBrowseResult result = co_await locator().get<V2GenreService>().browseGenre(tab, dubbed, page, slug, sort);
        answer = std::move(result);
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    if (!self || generation != m_generation)
        co_return;

    if (answer) {
        m_info = answer->genre;
        m_counts = answer->counts;
        m_items.append(answer->items);
        // With 40 titles held and a total of 45 there is more to ask for; at 45 there is not.
        m_hasMore = m_items.size() < answer->total;
        m_page = page + 1;
        m_status = m_items.isEmpty() ? PageStatus::empty : PageStatus::success;
        m_errorMessage.reset();
    } else {
        // A later page that fails keeps what is shown; the next scroll asks
        // for the same page again.
        if (m_items.isEmpty()) {
            m_status = PageStatus::error;
            m_errorMessage = failure;
        }
        debugLog(QStringLiteral("genre browse: ") + failure);
    }
    m_isLoadingMore = false;
    announce();
}

void GenreDetailController::startReset() { startDetached(load(true), QStringLiteral("genre page")); }

void GenreDetailController::reload() { startReset(); }

void GenreDetailController::openMatureSettings()
{
    startDetached(_openMatureSettings(), QStringLiteral("genre page mature settings"));
}

QCoro::Task<> GenreDetailController::_openMatureSettings()
{
    Router &router = Router::instance();
    if (!router.toNamed(AppRoutes::matureContentSettings))
        co_return;
    // Read right after the push, while the settings page is the current route, so the wait below
    // ends with that page and not another.
    const int settings = router.currentRouteId();
    QPointer<GenreDetailController> self(this);
    co_await router.untilRemoved(settings);
    if (self)
        co_await load(true);
}

void GenreDetailController::setTab(GenreContentTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    startReset();
}

void GenreDetailController::setSort(GenreSortOption option)
{
    // Choosing a sort drops the dubbed filter. The current sort chosen again therefore still
    // reloads when the filter was on, and does nothing otherwise.
    const bool wasDubbed = m_dubbedOnly;
    m_dubbedOnly = false;
    if (option == m_sort && !wasDubbed)
        return;
    m_sort = option;
    startReset();
}

void GenreDetailController::toggleDubbed()
{
    m_dubbedOnly = !m_dubbedOnly;
    startReset();
}

void GenreDetailController::loadMoreIfNear(int index)
{
    // Of 20 titles, index 16 and later ask for more.
    if (index >= m_items.size() - 4)
        startDetached(load(false), QStringLiteral("genre page"));
}

QString GenreDetailController::displayTitle() const
{
    if (m_info)
        return m_info->title;
    return m_args.title.value_or(m_args.slug);
}

QString GenreDetailController::headerImage() const
{
    // The record's icon and a pill's picture are paths as the server wrote
    // them: addresses under the image host once resolved.
    if (m_info && m_info->icon && !m_info->icon->trimmed().isEmpty())
        return imageUrlOf(m_info->icon);
    return imageUrlOf(m_args.image);
}

QString GenreDetailController::description() const
{
    if (m_info && m_info->description)
        return *m_info->description;
    return m_args.description.value_or(QString());
}

qint64 GenreDetailController::countForTab() const
{
    if (!m_counts)
        return m_items.size();
    switch (m_tab) {
    case GenreContentTab::all:
        return m_counts->total;
    case GenreContentTab::movie:
        return m_counts->movies;
    case GenreContentTab::series:
        return m_counts->series;
    }
    // The int overload of setTab casts whatever number QML gives, so a value outside the three
    // cases ends up here.
    return m_items.size();
}

QAbstractListModel *GenreDetailController::itemsModel() const { return m_itemsModel; }

void GenreDetailController::announce()
{
    // The rows are rebuilt from the whole of m_items each time, also when only a flag changed, so
    // the model follows the list.
    QList<QVariantMap> rows;
    rows.reserve(m_items.size());
    for (const GenreBrowseItem &item : m_items)
        rows << genreCardRow(item);
    m_itemsModel->setRowsAppending(std::move(rows));
    Q_EMIT updated();
}
