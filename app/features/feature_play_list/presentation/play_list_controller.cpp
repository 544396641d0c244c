/*
 * Runs the play list page: it takes the route's arguments, loads titles page by page and publishes
 * them as card rows for the view. loadPlayList() is the centre, reached from onRoute(), retry()
 * and loadMore(), and it serves both a fresh start and a further page. m_model holds the loaded
 * titles, while m_status, m_hasMore and m_loadingMore decide whether another page may be
 * requested. A generation counter discards answers overtaken by a newer load. The remaining
 * methods derive header texts, the header image and grid measures from this state and the window
 * width.
 */
#include "app/features/feature_play_list/presentation/play_list_controller.h"

#include "app/core/media/poster_image_tier.h"
#include "app/core/models/map_list_model.h"
#include "app/core/models/search_video.h"
#include "app/core/routes/play_list_route.h"
#include "app/core/utils/persian_digits.h"
#include "app/core/utils/responsive_padding.h"
#include "app/features/feature_play_list/domain/play_list_use_case.h"
#include "platform/debug_log.h"
#include "platform/package_info.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {
QStringList playListItemKeys()
{
    return {QStringLiteral("id"),   QStringLiteral("title"),      QStringLiteral("imdb"),
            QStringLiteral("tag"),  QStringLiteral("desc"),       QStringLiteral("thumbnail_1x"),
            QStringLiteral("view"), QStringLiteral("type"),       QStringLiteral("common_tag"),
            QStringLiteral("subtitle"), QStringLiteral("dubble"), QStringLiteral("posterUrl")};
}

// The card of a title: the light title record of its fields.
QVariantMap playListCard(const Video &video)
{
    SearchVideo light;
    light.id = video.id;
    light.title = video.title;
    light.imdb = video.imdb;
    light.tag = video.tag;
    light.desc = video.desc;
    light.thumbnail1x = video.thumbnail_1x;
    light.view = video.view;
    light.type = video.type;
    light.commonTag = video.common_tag;
    light.subtitle = video.subtitle;
    light.dubble = video.dubble;
    QVariantMap card = light.toJson().toVariantMap();
    card.insert(QStringLiteral("posterUrl"), light.posterUrl());
    return card;
}

// Gives a compact array such as ["12","34"], or [] when nothing is loaded.
QString idsJson(const QStringList &ids)
{
    QJsonArray list;
    for (const QString &id : ids)
        list.append(id);
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

VideoTypeType videoTypeOfName(const QString &name)
{
    if (name == QStringLiteral("movie"))
        return VideoTypeType::movie;
    if (name == QStringLiteral("serial"))
        return VideoTypeType::serial;
    return VideoTypeType::both;
}

// Beyond 1400 the content stops widening, so columns and side padding stop changing too.
double playListContentWidth(double screenWidth) { return std::min(screenWidth, 1400.0); }
} // namespace

// Without a registered use case the page is still built; loadPlayList() then shows the error
// status.
PlayListController::PlayListController(QObject *parent)
    : PlayListController(locator().isRegistered<PlayListUseCase>() ? locator().getShared<PlayListUseCase>() : nullptr,
                         parent)
{
}

PlayListController::PlayListController(std::shared_ptr<PlayListUseCase> useCase, QObject *parent)
    : PageController(parent), m_useCase(std::move(useCase)), m_items(new MapListModel(playListItemKeys(), this))
{
}

PlayListController::~PlayListController() = default;

QAbstractListModel *PlayListController::itemsModel() const { return m_items; }

void PlayListController::onRoute(const RouteEntry &route)
{
    // The route table has read the arguments (missing texts empty, a
    // foreign kind "both").
    const QVariantMap args = route.screenArguments;
    // The arguments must be stored before the load starts, because loadPlayList() builds its
    // request from these members.
    setArguments(args.value(QStringLiteral("homeCatagoryItemID")).toString(), args.value(QStringLiteral("type")).toString(),
                 args.value(QStringLiteral("collectionSlug")).toString(), args.value(QStringLiteral("title")).toString(),
                 args.value(QStringLiteral("backGroundImage")).toString(),
                 videoTypeOfName(args.value(QStringLiteral("videoType")).toString()));
    startDetached(loadPlayList(m_videoType), QStringLiteral("play list"));
}

void PlayListController::setArguments(QString playlistId, QString playlistType, QString collectionSlug, QString title,
                                      QString backgroundImage, VideoTypeType videoType)
{
    m_model.reset();
    m_playlistId = std::move(playlistId);
    m_playlistType = std::move(playlistType);
    m_collectionSlug = std::move(collectionSlug);
    // The title is both shown in the header and sent as the keyword, so it is copied here before
    // the next line moves it away.
    m_title = title;
    m_keyWord = std::move(title);
    m_backgroundImage = std::move(backgroundImage);
    m_videoType = videoType;
}

QStringList PlayListController::loadedIds() const
{
    QStringList ids;
    if (m_model && m_model->data)
        for (const Video &video : *m_model->data)
            ids.append(video.id.value_or(QString()));
    // A title without an id contributes an empty text.
    return ids;
}

QList<Video> PlayListController::newTitles(const QList<Video> &page) const
{
    const QStringList loaded = loadedIds();
    // A set keeps each lookup cheap as the list grows. With 1, 2 and 3 loaded, a page of 3 and 4
    // yields just 4, in page order.
    const QSet<QString> known(loaded.begin(), loaded.end());
    QList<Video> out;
    for (const Video &video : page)
        if (!known.contains(video.id.value_or(QString())))
            out.append(video);
    return out;
}

QCoro::Task<> PlayListController::loadPlayList(VideoTypeType videoType, bool withLoad)
{
    if (withLoad && !m_hasMore)
        co_return;
    if (!m_useCase) {
        m_status = PageStatus::error;
        publish();
        co_return;
    }
    QPointer<PlayListController> self(this);
    // Each load takes a new number. If a retry starts as number 5 while load 4 is still waiting,
    // the answer to 4 no longer matches m_generation and is dropped.
    const int generation = ++m_generation;
    if (withLoad) {
        // The limit is the end of the range to load, so it grows by one page; the repository
        // subtracts the offset to get the page length.
        m_limit += pageSize;
        m_loadingMore = true;
        // The rows have not changed yet, so only the loading flag is announced and the cards are
        // not rebuilt.
        Q_EMIT updated();
    } else {
        // A first page starts over: nothing loaded before is sent, and its
        // answer becomes the list.
        m_model.reset();
        m_limit = pageSize;
        m_hasMore = true;
        m_loadingMore = false;
        m_status = PageStatus::loading;
        publish();
    }
    debugLog(QStringLiteral("📋 [Playlist] Loading playlist of type: ") + videoTypeTypeName(videoType));

    PlayListParams params;
    params.version = PackageInfo::current().version;
    params.playlistId = m_playlistId;
    params.playlistType = m_playlistType;
    params.keyWord = m_keyWord;
    // On a first page m_model has just been reset, so this sends an empty array.
    params.videoIds = idsJson(loadedIds());
    params.videoType = videoType;
    params.collectionSlug = m_collectionSlug;
    params.offset = withLoad && m_model && m_model->data ? int(m_model->data->size()) : 0;
    params.amount = m_limit;

    // This copy keeps the use case alive until the request ends, even if the controller is
    // destroyed meanwhile.
    std::shared_ptr<PlayListUseCase> useCase = m_useCase;
    const DataState<PlayListModel> answer = co_await useCase->getPlayList(params);
    // self comes first because m_generation belongs to an object that may be gone.
    if (!self || generation != m_generation)
        co_return;
    m_loadingMore = false;
    if (const auto *success = answer.success()) {
        const QList<Video> page = success->data.data.value_or(QList<Video>());
        // An empty first page leaves m_model unset, and the empty status keeps loadMore() from
        // asking again.
        if (!m_model && page.isEmpty()) {
            m_status = PageStatus::empty;
        } else if (!m_model) {
            m_model = success->data;
            m_model->data = page;
            // A page shorter than pageSize is taken as the last one.
            m_hasMore = page.size() >= pageSize;
            m_status = PageStatus::success;
        } else {
            const QList<Video> fresh = newTitles(page);
            QList<Video> all = m_model->data.value_or(QList<Video>());
            all.append(fresh);
            m_model->data = all;
            // A full page made up only of titles already loaded also ends the paging; otherwise
            // scrolling would keep requesting repeats.
            m_hasMore = !fresh.isEmpty() && page.size() >= pageSize;
            m_status = PageStatus::success;
        }
    } else {
        logWarning(QStringLiteral("📋 [Playlist] ") + answer.error().value_or(QString()));
        // Titles loaded earlier stay in m_model and are published again. The error status blocks
        // loadMore() until retry() starts over from the first page.
        m_status = PageStatus::error;
    }
    publish();
}

void PlayListController::retry()
{
    startDetached(loadPlayList(m_videoType), QStringLiteral("play list"));
}

void PlayListController::loadMore()
{
    // Scrolling can call this many times in a row, so a running page load, a finished list or any
    // status but success makes it do nothing.
    if (m_loadingMore || !m_hasMore || m_status != PageStatus::success)
        return;
    startDetached(loadPlayList(m_videoType, true), QStringLiteral("play list page"));
}

void PlayListController::maybeLoadMore(double offset, double maxExtent)
{
    // Starts the next page 320 before the end: with an extent of 2000, from offset 1680. When the
    // extent is under 320 the condition already holds at offset 0.
    if (offset >= maxExtent - 320.0)
        loadMore();
}

void PlayListController::goBack()
{
    Router::instance().back();
}

void PlayListController::publish()
{
    // The full card list is rebuilt from m_model on each call, so an unset model publishes no
    // rows.
    QList<QVariantMap> cards;
    if (m_model && m_model->data)
        for (const Video &video : *m_model->data)
            cards.append(playListCard(video));
    m_items->setRowsAppending(cards);
    Q_EMIT updated();
}

QString PlayListController::kindLabel(VideoTypeType videoType)
{
    switch (videoType) {
    case VideoTypeType::movie:
        return QStringLiteral("فیلم‌ها");
    case VideoTypeType::serial:
        return QStringLiteral("سریال‌ها");
    case VideoTypeType::both:
        break;
    }
    return QStringLiteral("فیلم و سریال");
}

QString PlayListController::headerTitle() const
{
    const QString title = m_title.trimmed();
    return title.isEmpty() ? QStringLiteral("لیست پخش") : title;
}

QString PlayListController::headerSubtitle() const
{
    const QString count = headerCount();
    if (count.isEmpty())
        return headerKind();
    return headerKind() + QStringLiteral(" · ") + count;
}

QString PlayListController::headerCount() const
{
    // Counts the titles loaded so far, so the number rises with each page; with none, the subtitle
    // shows the kind alone.
    const qsizetype count = m_model && m_model->data ? m_model->data->size() : 0;
    if (count == 0)
        return QString();
    return toPersianDigits(QString::number(count)) + QStringLiteral(" عنوان");
}

QString PlayListController::headerImage() const
{
    // The route's own background is preferred; otherwise the first loaded title supplies the
    // picture.
    const QString background = m_backgroundImage.trimmed();
    if (!background.isEmpty())
        return resolveImageUrl(background);
    if (!m_model || !m_model->data || m_model->data->isEmpty())
        return QString();
    const Video &first = m_model->data->first();
    const QString wide = first.thumbnail_2x.value_or(QString()).trimmed();
    // A blank thumbnail_2x counts as missing and gives way to thumbnail_1x.
    const std::optional<QString> path = wide.isEmpty() ? first.thumbnail_1x : first.thumbnail_2x;
    return resolvePosterUrl(path, first.tag, PosterImageTier::hero);
}

int PlayListController::gridColumns(double screenWidth)
{
    const double w = playListContentWidth(screenWidth);
    if (w <= 600)
        return 2;
    const double available = w - 2 * responsiveHorizontalPadding(w);
    // Padding may use up the whole width; two columns remain the minimum.
    if (available <= 0)
        return 2;
    // Fits columns at least 140 wide with gaps of 12, the added 12 making up for the last column
    // having no gap. With 760 available, 772 / 152 gives 5 columns, which need 748; a sixth would
    // need 900.
    const int columns = int(std::floor((available + 12) / 152));
    return std::clamp(columns, 2, w > 1024 ? 6 : 5);
}

double PlayListController::sidePadding(double screenWidth)
{
    // Uses the same capped width as gridColumns(), so the padding matches the one its column count
    // allowed for.
    return responsiveHorizontalPadding(playListContentWidth(screenWidth));
}

double PlayListController::headerHeight(double width)
{
    // Both limits are inclusive: 600 gives 240, 601 gives 270 and 1025 gives 300.
    // headerTitleSize() switches at the same widths, so title and header change together.
    return width <= 600 ? 240 : width <= 1024 ? 270 : 300;
}

double PlayListController::headerTitleSize(double width)
{
    return width <= 600 ? 28 : width <= 1024 ? 32 : 36;
}
