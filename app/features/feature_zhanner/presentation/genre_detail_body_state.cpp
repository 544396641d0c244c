/*
 * Tracks which titles of a genre page are on the user's watch list and asks the image cache for
 * the first pictures ahead of display. start reads the list once in a detached task; a toggle
 * changes the server first and the local key set only after it answers. Both end in changed, whose
 * signal refreshes the bindings on the revision. Both coroutines hold a QPointer to the object,
 * because it may be destroyed while they wait.
 */
#include "app/features/feature_zhanner/presentation/genre_detail_body_state.h"

#include "app/core/api/v2_lists_service.h"
#include "app/core/media/app_image_cache.h"
#include "app/core/media/poster_image_tier.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/user_info_service.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_zhanner/presentation/genre_detail_controller.h"
#include "app/features/feature_zhanner/presentation/genre_detail_rules.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

GenreDetailBodyState::GenreDetailBodyState(QObject *parent) : QObject(parent) {}

void GenreDetailBodyState::setController(GenreDetailController *controller)
{
    if (m_controller == controller)
        return;
    m_controller = controller;
    Q_EMIT controllerChanged();
}

QString GenreDetailBodyState::watchlistKey(const QString &contentType, const QString &id)
{
    return (contentType == QLatin1String("series") ? QStringLiteral("series:") : QStringLiteral("movie:")) + id;
}

void GenreDetailBodyState::start()
{
    if (m_started)
        return;
    // Set before the read starts and never cleared, so further calls do nothing, even while the
    // first read is pending or after it failed.
    m_started = true;
    startDetached(loadWatchlist(), QStringLiteral("genre page watch list"));
}

QCoro::Task<> GenreDetailBodyState::loadWatchlist()
{
    QPointer<GenreDetailBodyState> self(this);
    try {
        const QList<SearchVideo> entries = co_await locator().get<V2WatchlistService>().fetchWatchlist();
        if (!self)
            co_return;
        // An entry of type "session" is keyed as a series, so id 12 gives "series:12", the key the
        // page's own series items produce; other types give "movie:12".
        for (const SearchVideo &entry : entries)
            if (entry.id && !entry.id->isEmpty())
                m_keys.insert(watchlistKey(entry.type == QLatin1String("session") ? QStringLiteral("series") : QString(),
                                           *entry.id));
    } catch (...) {
        debugLog(QStringLiteral("genre page watch list: ") + describeException(std::current_exception()));
    }
    if (!self)
        co_return;
    // A failed read also counts as read, so isListed can still answer for titles toggled on later.
    m_read = true;
    changed();
}

void GenreDetailBodyState::toggleWatchlist(int index)
{
    if (!m_controller || index < 0 || index >= m_controller->items().size())
        return;
    startDetached(_toggleWatchlist(m_controller->items().at(index)), QStringLiteral("genre page watch-list change"));
}

// The item is taken by value so that the copy lives in the coroutine frame; a reference into
// items() could dangle if the list changed during the request.
QCoro::Task<> GenreDetailBodyState::_toggleWatchlist(GenreBrowseItem item)
{
    if (!UserInfoService::isLoggedIn()) {
        MySnackBar::showMessage(QStringLiteral("ورود"), QStringLiteral("برای افزودن به لیست تماشا ابتدا وارد شوید"),
                                AlertMode::info);
        Router::instance().toNamed(AppRoutes::loginScreen);
        co_return;
    }
    const QString type = item.contentType == QLatin1String("series") ? QStringLiteral("series") : QStringLiteral("movie");
    const QString key = watchlistKey(item.contentType, item.id);
    const bool listed = m_keys.contains(key);
    QPointer<GenreDetailBodyState> self(this);
    try {
        V2WatchlistService &service = locator().get<V2WatchlistService>();
        if (listed)
            co_await service.remove(item.id, type);
        else
            co_await service.add(item.id, type);
        if (!self)
            co_return;
        if (listed)
            m_keys.remove(key);
        else
            m_keys.insert(key);
        changed();
    } catch (...) {
        if (self)
            MySnackBar::showMessage(QStringLiteral("خطا"), describeException(std::current_exception()), AlertMode::error);
    }
}

bool GenreDetailBodyState::isListed(const QString &contentType, const QString &id) const
{
    // Until the list has been read, false means not yet known; watchlistRead tells the two apart.
    return m_read && m_keys.contains(watchlistKey(contentType, id));
}

void GenreDetailBodyState::preloadImages(double width)
{
    if (!m_controller || m_controller->status() != PageStatus::success)
        return;
    AppImageCache *cache = locator().find<AppImageCache>();
    const QList<GenreBrowseItem> &items = m_controller->items();
    const qsizetype count = qMin<qsizetype>(items.size(), genrePreloadCount(width));
    for (qsizetype i = 0; i < count; ++i) {
        const GenreBrowseItem &item = items.at(i);
        const QString url = resolvePosterUrl(item.posterUrl ? item.posterUrl : item.backdropUrl, item.slug,
                                             PosterImageTier::thumb);
        if (url.isEmpty() || m_preloaded.contains(url))
            continue;
        // Recorded so that a later call, for instance with another width, skips this address; the
        // set answers the lookup and the list keeps the order.
        m_preloaded.insert(url);
        m_preloadOrder << url;
        if (cache)
            cache->preload(url);
    }
}

void GenreDetailBodyState::changed()
{
    // Raised before the signal, so that a binding reading it in response sees the new number.
    ++m_revision;
    Q_EMIT watchlistChanged();
}
