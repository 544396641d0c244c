/*
 * Runs the older genre list and the page of one of its genres, both through ZhannerUseCase.
 * ZhannerController loads the list, turns it into rows and opens a tapped genre by its index.
 * ZhannerDetailController gets its genre from setGenre, which fixes the key that loadMore sends
 * again, and grows m_items with titles not yet listed. Both drop an answer that arrives after they
 * are gone, and refresh their model before they signal it.
 */
#include "app/features/feature_zhanner/presentation/zhanner_controllers.h"

#include "app/core/config/api_mode.h"
#include "app/core/media/poster_image_tier.h"
#include "app/core/models/map_list_model.h"
#include "app/core/models/search_video.h"
#include "app/core/services/seams_genres.h"
#include "app/features/feature_zhanner/domain/zhanner_use_case.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QPointer>
#include <QSet>

namespace {
const QStringList kZhannerRowKeys{"name", "picture", "heroTag"};
const QStringList kZhannerCardKeys{"video"};
} // namespace

ZhannerController::ZhannerController(QObject *parent)
    : QObject(parent), m_genresModel(new MapListModel(kZhannerRowKeys, this))
{
}

QAbstractListModel *ZhannerController::genresModel() const { return m_genresModel; }

void ZhannerController::start() { startDetached(loadGenres(), QStringLiteral("legacy genres")); }

QCoro::Task<> ZhannerController::loadGenres()
{
    m_status = PageStatus::loading;
    Q_EMIT updated();
    QPointer<ZhannerController> self(this);
    const DataState<QList<Zhanner>> answer = co_await locator().get<ZhannerUseCase>().getZhanners();
    if (!self)
        co_return;
    if (answer.isSuccess()) {
        m_genres = answer.value();
        m_status = PageStatus::success;
    } else {
        debugLog(QStringLiteral("legacy genres: ") + answer.error().value_or(QString()));
        m_status = PageStatus::error;
    }
    // Built after a failure too: m_genres still holds the last good list, so the cards stay while
    // the status tells of the error.
    QList<QVariantMap> rows;
    // The position makes the tag unique: two genres tagged Drama in places 0 and 3 get "Drama#0"
    // and "Drama#3".
    int i = 0;
    for (const Zhanner &genre : m_genres) {
        const QString pics = genre.pics.value_or(QString()).trimmed();
        rows << QVariantMap{{"name", genre.tag.value_or(QString())},
                            {"picture", pics.isEmpty() ? QString() : imageUrlOf(pics)},
                            {"heroTag", genre.tag.value_or(QString()) + QStringLiteral("#") + QString::number(i++)}};
    }
    m_genresModel->setRows(std::move(rows));
    Q_EMIT updated();
}

void ZhannerController::open(int index)
{
    if (index < 0 || index >= m_genres.size())
        return;
    const Zhanner &genre = m_genres.at(index);
    const QString heroTag = m_genresModel->get(index).value(QStringLiteral("heroTag")).toString();
    if (useV2Api()) {
        const QString slug = genre.id && !genre.id->isEmpty() ? *genre.id : genre.tag.value_or(QString());
        if (GenreNavigation *navigation = findSeam<GenreNavigation>())
            navigation->open(slug, genre.tag, genre.pics);
        // Without a registered GenreNavigation the tap does nothing; the legacy page is no
        // fallback here.
        return;
    }
    Router::instance().toNamed(QStringLiteral("/zhannerDetail"), QVariantList{QVariant::fromValue(genre), heroTag});
}

ZhannerDetailController::ZhannerDetailController(QObject *parent)
    : PageController(parent), m_itemsModel(new MapListModel(kZhannerCardKeys, this))
{
}

QAbstractListModel *ZhannerDetailController::itemsModel() const { return m_itemsModel; }

QString ZhannerDetailController::genreKeyOf(const Zhanner &genre)
{
    // The id is returned as it came, spaces included; the trimming only decides whether it counts
    // as blank.
    if (genre.id && !genre.id->trimmed().isEmpty())
        return *genre.id;
    return genre.tag.value_or(QString());
}

QString ZhannerDetailController::picture() const
{
    const QString pics = m_genre.pics.value_or(QString()).trimmed();
    return pics.isEmpty() ? QString() : imageUrlOf(pics);
}

void ZhannerDetailController::onRoute(const RouteEntry &route)
{
    const std::optional<Zhanner> genre = Zhanner::fromVariant(route.screenArguments.value(QStringLiteral("genre")));
    // A genre that cannot be read becomes an empty one, so the page still starts and makes its
    // load.
    setGenre(genre.value_or(Zhanner{}), route.screenArguments.value(QStringLiteral("heroTag")).toString());
}

void ZhannerDetailController::setGenre(const Zhanner &genre, const QString &heroTag)
{
    debugLog(QStringLiteral("🎭 [Zhanner Detail] Building zhanner detail screen"));
    m_genre = genre;
    m_heroTag = heroTag;
    m_genreKey = genreKeyOf(genre);
    announce();
    startDetached(loadGenreVideos(m_genreKey), QStringLiteral("legacy genre page"));
}

void ZhannerDetailController::loadMore()
{
    if (m_loading)
        return;
    startDetached(loadGenreVideos(m_genreKey), QStringLiteral("legacy genre page"));
}

// The key is taken by value: a reference could dangle once the coroutine is suspended.
QCoro::Task<> ZhannerDetailController::loadGenreVideos(QString genreKey)
{
    m_amount = 40;
    // Set before the wait, so loadMore ignores further pulls until this answer is in.
    m_loading = true;
    QPointer<ZhannerDetailController> self(this);
    // The request carries no page number; the titles held so far go along instead.
    const QList<HomeItemData> loaded = m_items;
    const DataState<QList<HomeItemData>> answer =
        co_await locator().get<ZhannerUseCase>().getGenreVideos(loaded, genreKey, m_amount);
    if (!self)
        co_return;
    m_loading = false;
    if (answer.isSuccess()) {
        // Holds the ids of the old titles and of those just added, so a repeat within one answer
        // is dropped too: with 7 and 8 listed, an answer of 8, 9, 9 adds a single 9. Titles
        // without an id cannot be compared and are added each time.
        QSet<QString> listed;
        for (const HomeItemData &item : m_items)
            if (item.id)
                listed.insert(*item.id);
        for (const HomeItemData &item : answer.value()) {
            if (item.id && listed.contains(*item.id))
                continue;
            if (item.id)
                listed.insert(*item.id);
            m_items << item;
        }
        m_status = PageStatus::success;
    } else {
        debugLog(answer.error().value_or(QString()));
        // A failed load keeps the titles already held.
        m_status = PageStatus::error;
    }
    announce();
}

void ZhannerDetailController::announce()
{
    QList<QVariantMap> rows;
    rows.reserve(m_items.size());
    for (const HomeItemData &item : m_items)
        rows << QVariantMap{{"video", item.toJson().toVariantMap()}};
    m_itemsModel->setRowsAppending(std::move(rows));
    Q_EMIT updated();
}
