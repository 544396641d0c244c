#include "app/features/feature_home/presentation/home_page_controller.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_browse_service.h"
#include "app/core/api/v2_layout_service.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/orvanta_config.h"
#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/domain_directory.h"
#include "app/core/services/global_controllers.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_genres.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_search.h"
#include "app/core/services/seams_support.h"
#include "app/core/services/splash_bootstrap_service.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/user_session_service.h"
#include "app/core/utils/constants.h"
#include "app/core/utils/utils.h"
#include "app/core/resources/width_classes.h"
#include "app/core/models/map_list_model.h"
#include "app/core/services/home_layout_cache.h"
#include "app/features/feature_home/domain/home_catagory_use_case.h"
#include "app/features/feature_home/presentation/home_list_models.h"
#include "app/features/feature_home/presentation/home_update_check.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QGuiApplication>
#include <QNetworkInterface>
#include <QScreen>
#include <QSet>
#include <QWindow>

namespace {
const QString hasNotifKey = QStringLiteral("has_notif");
const QString notifDataKey = QStringLiteral("notif_data");
const QString vpnDialogView = QStringLiteral("VpnWarningDialog");

QStringList historyKeys()
{
    return {QStringLiteral("tag"), QStringLiteral("video_detail"), QStringLiteral("data"),
            QStringLiteral("created_at")};
}

QStringList artistKeys()
{
    return {QStringLiteral("artist_id"), QStringLiteral("artist_name"), QStringLiteral("artist_pic"),
            QStringLiteral("artist_tag")};
}

QList<QVariantMap> artistRows(const QList<ArtistItemData> &artists)
{
    QList<QVariantMap> rows;
    for (const ArtistItemData &artist : artists)
        rows.append(artist.toJson().toVariantMap());
    return rows;
}

QList<HomeCatagoryItemModel> rowsOf(const HomeCatagory &layout)
{
    if (!layout.data || !layout.data->rows)
        return {};
    return *layout.data->rows;
}

bool hasRows(const std::optional<HomeCatagory> &layout)
{
    return layout && layout->data && layout->data->rows && !layout->data->rows->isEmpty();
}

QString trimmedTitle(const HomeCatagoryItemModel &row) { return row.title.value_or(QString()).trimmed(); }

HomeCatagoryItemModel bannerRow(const HomeItemData &item, bool inserted)
{
    HomeCatagoryItemModel row;
    if (inserted) {
        row.id = QStringLiteral("00");
        row.valueType = QStringLiteral("video");
    }
    row.title = QStringLiteral("banner");
    row.viewName = HomeViewName::banner;
    row.items = QList<HomeItemData>{item};
    return row;
}

// A stored map that may also be kept as its JSON text.
QVariantMap storedMap(const QVariant &value)
{
    if (std::optional<QVariantMap> map = JsonValue::objectIn(value))
        return *map;
    if (value.typeId() == QMetaType::QString) {
        if (std::optional<QVariantMap> decoded = JsonValue::decodeObject(value.toString().toUtf8()))
            return *decoded;
    }
    return {};
}

double defaultWindowWidth()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (const QWindow *window : windows) {
        if (window->isVisible())
            return window->width();
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().width();
    return 1280;
}

} // namespace

// --- Construction -------------------------------------------------------------

HomePageController::HomePageController(std::shared_ptr<HomeCatagoryUseCase> homeUseCase,
                                       std::shared_ptr<DictionaryDataBaseHelper> db, QObject *parent)
    : QObject(parent),
      homeUseCase(std::move(homeUseCase)),
      db(db                  ? std::move(db)
         : locator().isRegistered<DictionaryDataBaseHelper>() ? locator().getShared<DictionaryDataBaseHelper>()
                                                              : nullptr),
      m_hasUnreadNews(localStoreFlag(updateBadgeKey)),
      m_rowsModel(new HomeRowsModel(this)),
      m_chipsModel(new HomeGenreChipsModel(this)),
      m_historyModel(new MapListModel(historyKeys(), this)),
      m_artistsModel(new MapListModel(artistKeys(), this)),
      m_genresModel(new MapListModel({QStringLiteral("id"), QStringLiteral("tag"), QStringLiteral("pics")}, this))
{
}

HomePageController::~HomePageController() = default;

HomePageController *HomePageController::create(QQmlEngine *, QJSEngine *)
{
    return qmlGlobalController<HomePageController>();
}

QAbstractListModel *HomePageController::homeDataListModel() const { return m_rowsModel; }
QAbstractListModel *HomePageController::genreChipsListModel() const { return m_chipsModel; }
QAbstractListModel *HomePageController::historyRowsListModel() const { return m_historyModel; }
QAbstractListModel *HomePageController::artistsListModel() const { return m_artistsModel; }

QAbstractListModel *HomePageController::genresListModel() const { return m_genresModel; }

bool HomePageController::appendRowItems(quint64 epoch, int rowIndex, const HomeCatagoryItemModel &expected,
                                        const QList<HomeItemData> &items)
{
    if (epoch != m_layoutEpoch || !m_homeData || !m_homeData->data || !m_homeData->data->rows)
        return false;
    QList<HomeCatagoryItemModel> &held = *m_homeData->data->rows;
    if (rowIndex < 0 || rowIndex >= held.size() || held.at(rowIndex) != expected)
        return false;
    HomeCatagoryItemModel &row = held[rowIndex];
    if (!row.items)
        row.items = QList<HomeItemData>();
    row.items->append(items);
    m_rowsModel->updateRow(rowIndex, row);
    return true;
}

QCoro::Task<> HomePageController::loadLegacyGenres()
{
    LegacyHomeGenres *source = findSeam<LegacyHomeGenres>();
    if (!source)
        co_return;
    QPointer<HomePageController> self(this);
    const std::optional<QList<Zhanner>> genres = co_await source->loadLegacyGenres();
    if (!self || !genres)
        co_return;
    m_genres = *genres;
    QList<QVariantMap> rows;
    for (const Zhanner &genre : m_genres)
        rows.append(genre.toJson().toVariantMap());
    m_genresModel->setRows(rows);
    Q_EMIT updated();
}

QList<HomeCatagoryItemModel> HomePageController::rows() const
{
    return m_homeData ? rowsOf(*m_homeData) : QList<HomeCatagoryItemModel>();
}

QString HomePageController::homeSettingVersion() const
{
    if (!m_homeData || !m_homeData->data || !m_homeData->data->setting)
        return QString();
    return m_homeData->data->setting->android_version.value_or(QString());
}

void HomePageController::setSelectedGenreSlug(const QString &slug)
{
    if (slug == m_selectedGenreSlug)
        return;
    m_selectedGenreSlug = slug;
    Q_EMIT updated();
}

void HomePageController::rebuild()
{
    m_rowsModel->sync(rows());
    m_chipsModel->setChips(m_genreChips);
    Q_EMIT updated();
}

void HomePageController::setStatus(PageStatus status) { m_status = status; }

void HomePageController::setHasUnreadNews(bool value)
{
    if (value == m_hasUnreadNews)
        return;
    m_hasUnreadNews = value;
    Q_EMIT notificationBadgeChanged();
}

void HomePageController::clearUnreadNews()
{
    setHasUnreadNews(false);
    startDetached(localStoreWrite(updateBadgeKey, false), QStringLiteral("update badge"));
}

// --- Load stamps ----------------------------------------------------------------

HomePageController::LoadStamp HomePageController::stamp() const
{
    return LoadStamp{HomeLayoutCache::cacheKey(), m_generation};
}

bool HomePageController::stillHolds(const LoadStamp &started) const
{
    return started.generation == m_generation && started.cacheKey == HomeLayoutCache::cacheKey();
}

void HomePageController::supersedeLoads() { ++m_generation; }

// --- Window width ---------------------------------------------------------------

void HomePageController::setWindowWidth(double width)
{
    m_windowWidth = [width] { return width; };
}

void HomePageController::setWindowWidthProvider(std::function<double()> provider)
{
    m_windowWidth = std::move(provider);
}

bool HomePageController::tvModeNow() const
{
    const double width = m_windowWidth ? m_windowWidth() : defaultWindowWidth();
    return pltformSizeOf(width) == PltformSize::mobile;
}

// --- Layout operations -------------------------------------------------------------

std::optional<HomeCatagory> HomePageController::takePrefetchedLayout() { return takePrefetchedHomeLayout(); }

bool HomePageController::isBannerRow(const HomeCatagoryItemModel &row) { return row.viewName == HomeViewName::banner; }

bool HomePageController::isInterleavedBannerRow(const HomeCatagoryItemModel &row)
{
    if (!isBannerRow(row) || !row.items || row.items->size() != 1)
        return false;
    const HomeItemData &item = row.items->first();
    return row == bannerRow(item, true) || row == bannerRow(item, false);
}

bool HomePageController::isDroppedBannerRow(const HomeCatagoryItemModel &row)
{
    return useV2Api() ? isBannerRow(row) : isInterleavedBannerRow(row);
}

void HomePageController::adoptLayout(HomeCatagory layout)
{
    ++m_layoutEpoch;
    m_homeData = std::move(layout);
    if (m_homeData->data && m_homeData->data->rows)
        m_homeData->data->rows->removeIf(isBannerRow);
    if (!m_homeData->data || !m_homeData->data->rows) {
        setStatus(PageStatus::error);
        return;
    }
    judgeHomeData();
}

void HomePageController::judgeHomeData()
{
    const bool hasAnyRow = hasRows(m_homeData);
    const bool succeeded = m_homeData->code == QStringLiteral("200") || m_homeData->status == QStringLiteral("success")
                           || (useV2Api() && hasAnyRow);
    if (!succeeded) {
        setStatus(PageStatus::error);
        return;
    }
    setStatus(PageStatus::success);
    if (useV2Api()) {
        startDetached(HomeLayoutCache::write(*m_homeData), QStringLiteral("HomeLayoutCache.write"));
        startDetached(refreshProfileLayout(), QStringLiteral("refreshProfileLayout"));
        startDetached(loadHomeGenreChips(), QStringLiteral("loadHomeGenreChips"));
    }
}

bool HomePageController::paintFromCache()
{
    if (!useV2Api())
        return false;
    std::optional<HomeCatagory> cached = HomeLayoutCache::read();
    if (!hasRows(cached))
        return false;
    ++m_layoutEpoch;
    m_homeData = std::move(cached);
    setStatus(PageStatus::success);
    rebuild();
    return true;
}

void HomePageController::resetPaging()
{
    feedCursor = 0;
    catalogPage = 1;
    hasMoreSections = true;
    isLoadingMore = false;
}

bool HomePageController::canLoadMore() const
{
    if (!useV2Api())
        return true;
    return hasMoreSections && !isLoadingMore;
}

QList<HomeCatagoryItemModel> HomePageController::dedupeRows(const QList<HomeCatagoryItemModel> &newRows,
                                                            const QList<HomeCatagoryItemModel> &existingRows)
{
    QSet<QString> titles;
    for (const HomeCatagoryItemModel &row : existingRows) {
        const QString title = trimmedTitle(row);
        if (!title.isEmpty())
            titles.insert(title);
    }
    QList<HomeCatagoryItemModel> kept;
    for (const HomeCatagoryItemModel &row : newRows) {
        if (!HomeCatagoryItemModel::hasContent(row))
            continue;
        const QString title = trimmedTitle(row);
        if (!title.isEmpty()) {
            if (titles.contains(title))
                continue;
            titles.insert(title);
        }
        kept.append(row);
    }
    return kept;
}

void HomePageController::appendFeedRows(const QList<HomeCatagoryItemModel> &newRows)
{
    if (!m_homeData || !m_homeData->data || !m_homeData->data->rows)
        return;
    QList<HomeCatagoryItemModel> &held = *m_homeData->data->rows;
    const QList<HomeCatagoryItemModel> kept = dedupeRows(newRows, held);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        HomeCatagoryItemModel copy = kept.at(i);
        QString base = copy.id.value_or(QString());
        if (base.isEmpty())
            base = copy.title.value_or(QString());
        if (base.isEmpty())
            base = QStringLiteral("row");
        copy.id = base + QStringLiteral("-feed-") + QString::number(feedCursor) + QLatin1Char('-') + QString::number(i);
        held.append(copy);
    }
}

HomeGenreChip HomePageController::toGenreChip(const TypeShow &genre)
{
    HomeGenreChip chip;
    chip.slug = genre.typeShow.value_or(QString());
    const QString title = genre.typeShowTitle.value_or(QString());
    chip.label = !title.isEmpty() ? title : chip.slug;
    chip.iconUrl = genre.iconUrl;
    return chip;
}

bool HomePageController::hasChipSlug(const TypeShow &genre) { return !genre.typeShow.value_or(QString()).isEmpty(); }

void HomePageController::interleaveBannerRows(QList<HomeCatagoryItemModel> &rows)
{
    // The first banner goes after the carousel and the row that follows it.
    if (rows.size() < 2)
        return;
    const auto carousel = std::find_if(rows.cbegin(), rows.cend(), [](const HomeCatagoryItemModel &row) {
        return row.viewName == HomeViewName::carouselSlider && row.items.has_value();
    });
    if (carousel == rows.cend())
        return;
    const QList<HomeItemData> items = *carousel->items;
    qsizetype index = 2;
    for (const HomeItemData &item : items) {
        rows.insert(std::min(index, rows.size()), bannerRow(item, true));
        index += 2;
        if (index >= rows.size())
            rows.append(bannerRow(item, false));
    }
}

bool HomePageController::isVpnInterfaceList(const QStringList &interfaceNames)
{
    if (interfaceNames.isEmpty())
        return false;
    return std::any_of(interfaceNames.cbegin(), interfaceNames.cend(), [](const QString &name) {
        return name.contains(QLatin1String("tun")) || name.contains(QLatin1String("ppp"))
               || name.contains(QLatin1String("pptp"));
    });
}

// --- The home load ---------------------------------------------------------------

QCoro::Task<> HomePageController::getHomeData(bool loadMore, bool tvMode, std::optional<bool> withClear)
{
    QPointer<HomePageController> self(this);
    const bool clear = withClear == true;
    try {
        co_await locator().get<AppStartup>().ensure();
    } catch (...) {
        logWarning(QStringLiteral("getHomeData: start-up failed: ") + describeException(std::current_exception()));
    }
    if (!self)
        co_return;
    if (loadMore && useV2Api()) {
        co_await loadMoreV2HomeSections();
        co_return;
    }
    if (loadMore && !canLoadMore())
        co_return;
    try {
        co_await ensureUserAuthorized();
    } catch (...) {
        logWarning(QStringLiteral("getHomeData: authorisation: ") + describeException(std::current_exception()));
    }
    if (!self)
        co_return;
    if (pageSize == 0)
        pageSize = legacyPageSize;
    if (clear) {
        page = 0;
        if (useV2Api()) {
            resetPaging();
            clearPrefetchedHomeLayout();
            co_await HomeLayoutCache::clear();
            if (!self)
                co_return;
        }
    }
    if (pageSize > 0 && loadMore)
        ++page;

    if (clear) {
        supersedeLoads();
        ++m_layoutEpoch;
        m_homeData.reset();
        setStatus(PageStatus::loading);
        rebuild();
    } else if (!loadMore && useV2Api() && !m_homeData) {
        resetPaging();
        paintFromCache();
    }

    if (!loadMore && useV2Api()) {
        if (std::optional<HomeCatagory> prefetched = takePrefetchedLayout()) {
            adoptLayout(std::move(*prefetched));
            rebuild();
            co_await handlePendingPushPayload();
            co_return;
        }
    }

    HomeRequestParams params;
    params.userTag = localStoreAsText(StoredKeys::userTag);
    params.version = appBuildNumber();
    params.amount = QString::number(pageSize);
    params.page = QString::number(page);
    params.matureAllowed = MatureContentPreferencesService().matureAllowed();
    const LoadStamp started = stamp();
    const DataState<HomeCatagory> result = co_await homeUseCase->getHomeData(params);
    if (!self)
        co_return;
    if (!stillHolds(started)) {
        debugLog(QStringLiteral("ℹ️ [Home] an answer for %1 dropped: the home was reloaded meanwhile")
                     .arg(started.cacheKey));
        co_return;
    }

    if (const std::optional<HomeCatagory> layout = result.data()) {
        if (useV2Api() || !m_homeData || clear || !loadMore) {
            ++m_layoutEpoch;
            m_homeData = *layout;
        } else if (layout->data && layout->data->rows) {
            if (!m_homeData->data)
                m_homeData->data = HomeCatagoryData();
            if (!m_homeData->data->rows)
                m_homeData->data->rows = QList<HomeCatagoryItemModel>();
            m_homeData->data->rows->append(*layout->data->rows);
        }
        if (m_homeData->data && m_homeData->data->rows)
            m_homeData->data->rows->removeIf(isDroppedBannerRow);
        if (!m_homeData->data || !m_homeData->data->rows) {
            setStatus(PageStatus::error);
            rebuild();
            co_return;
        }
        if (tvMode && !useV2Api())
            interleaveBannerRows(*m_homeData->data->rows);
        judgeHomeData();
    } else {
        logWarning(QStringLiteral("getHomeData: ") + result.error().value_or(QString()));
        if (useV2Api() && paintFromCache()) {
            setStatus(PageStatus::success);
        } else {
            setStatus(PageStatus::error);
            startDetached(refreshConfigAfterFailure(), QStringLiteral("refreshConfigAfterFailure"));
        }
    }
    rebuild();
    co_await handlePendingPushPayload();
    if (!self)
        co_return;
    if (!useV2Api())
        startDetached(getArtistSuggestions(), QStringLiteral("getArtistSuggestions"));
}

QCoro::Task<> HomePageController::loadMoreV2HomeSections()
{
    if (!useV2Api() || isLoadingMore || !hasMoreSections)
        co_return;
    QPointer<HomePageController> self(this);
    isLoadingMore = true;
    rebuild();
    const LoadStamp started = stamp();
    bool superseded = false;
    try {
        if (m_genreChips.isEmpty()) {
            co_await loadHomeGenreChips();
            if (!self)
                co_return;
        }
        QList<HomeCatagoryItemModel> found;
        V2BrowseService &browse = locator().get<V2BrowseService>();
        for (int attempt = 0; attempt < maxLoadMoreAttempts && found.isEmpty(); ++attempt) {
            QList<HomeGenreChip> usable;
            for (const HomeGenreChip &chip : std::as_const(m_genreChips)) {
                if (!chip.slug.isEmpty())
                    usable.append(chip);
            }
            HomeCatagory fetched;
            if (usable.isEmpty()) {
                const int p = catalogPage;
                const bool films = p % 2 == 1;
                const QString cardType = films ? QStringLiteral("video") : QStringLiteral("session");
                const QString path = films ? QStringLiteral("/movies") : QStringLiteral("/series");
                const QString title = films ? QStringLiteral("فیلم‌ها") : QStringLiteral("سریال‌ها");
                fetched = co_await browse.fetchCatalogPage(cardType, catalogPageLimit, p, path, title);
                if (!self)
                    co_return;
                if (!stillHolds(started)) {
                    superseded = true;
                    break;
                }
                ++catalogPage;
                ++feedCursor;
            } else {
                const int c = feedCursor;
                const int n = int(usable.size());
                const HomeGenreChip chip = usable.at(c % n);
                const bool films = (c / n) % 2 == 0;
                ++feedCursor;
                const QString cardType = films ? QStringLiteral("video") : QStringLiteral("session");
                const QString kind = films ? QStringLiteral("movies") : QStringLiteral("series");
                const QString path = films ? QStringLiteral("/movies/browse") : QStringLiteral("/series/browse");
                fetched = co_await browse.fetchBrowseSections(chip.slug, cardType, kind, path);
                if (!self)
                    co_return;
                if (!stillHolds(started)) {
                    superseded = true;
                    break;
                }
            }
            found = dedupeRows(rowsOf(fetched), rows());
        }
        if (!superseded) {
            if (found.isEmpty())
                hasMoreSections = false;
            else
                appendFeedRows(found);
        }
    } catch (...) {
        logWarning(QStringLiteral("loadMoreV2HomeSections: ") + describeException(std::current_exception()));
        superseded = !stillHolds(started);
    }
    if (!self)
        co_return;
    // A clearing reload already reset the paging and owns the flag now.
    if (superseded)
        co_return;
    isLoadingMore = false;
    rebuild();
}

QCoro::Task<> HomePageController::loadHomeGenreChips()
{
    if (!useV2Api())
        co_return;
    QPointer<HomePageController> self(this);
    const LoadStamp started = stamp();
    try {
        const QList<TypeShow> genres = co_await locator().get<V2BrowseService>().fetchGenres();
        if (!self || !stillHolds(started))
            co_return;
        QList<HomeGenreChip> chips;
        for (const TypeShow &genre : genres) {
            if (hasChipSlug(genre))
                chips.append(toGenreChip(genre));
        }
        m_genreChips = chips;
        rebuild();
    } catch (...) {
        logWarning(QStringLiteral("loadHomeGenreChips: ") + describeException(std::current_exception()));
    }
}

QCoro::Task<> HomePageController::refreshProfileLayout()
{
    if (!useV2Api())
        co_return;
    QPointer<HomePageController> self(this);
    const LoadStamp started = stamp();
    try {
        const std::optional<HomeCatagory> layout = co_await locator().get<V2LayoutService>().fetchProfileHome();
        if (!self || !hasRows(layout))
            co_return;
        if (!stillHolds(started)) {
            debugLog(QStringLiteral("ℹ️ [Home] a profile layout for %1 dropped: the home was reloaded meanwhile")
                         .arg(started.cacheKey));
            co_return;
        }
        ++m_layoutEpoch;
        m_homeData = layout;
        QCoro::Task<> write = HomeLayoutCache::write(*layout);
        rebuild();
        co_await std::move(write);
    } catch (...) {
        debugLog(QStringLiteral("refreshProfileLayout: ") + describeException(std::current_exception()));
    }
}

QCoro::Task<> HomePageController::refreshConfigAfterFailure()
{
    try {
        const DataState<QString> result = co_await homeUseCase->fetchConfig();
        const std::optional<QString> text = result.data();
        if (!text)
            co_return;
        co_await localStoreWrite(StoredKeys::remoteConfig, *text);
        const ConfigRefreshActiveBaseResult refreshed = co_await refreshActiveBaseAfterConfig(useV2Api());
        if (refreshed.reprobeDomains) {
            const bool found = co_await locator().get<DomainDirectory>().ensureStarted();
            if (found)
                co_await applyActiveApiBase();
        }
        if (refreshed.recheckLegacyBase) {
            const OrvantaConfig config = loadCachedConfig();
            const std::optional<QString> base = config.config ? config.config->baseUrl : std::nullopt;
            if (base && *base != legacyApiBaseUrl() && Router::instance().currentRoute() == QLatin1String("/home"))
                Router::instance().offAll(QStringLiteral("/"));
        }
    } catch (...) {
        logWarning(QStringLiteral("refreshConfigAfterFailure: ") + describeException(std::current_exception()));
    }
}

QCoro::Task<bool> HomePageController::getArtistSuggestions()
{
    if (useV2Api())
        co_return false;
    QPointer<HomePageController> self(this);
    // The page counter moves on only when the page arrived, so a failed
    // page is asked for again next time.
    const int next = artistPage + 1;
    try {
        const DataState<QList<ArtistItemData>> result = co_await homeUseCase->getArtistSuggestions(next);
        if (!self)
            co_return false;
        if (const std::optional<QList<ArtistItemData>> artists = result.data()) {
            artistPage = next;
            m_artists.append(*artists);
            m_artistsModel->setRows(artistRows(m_artists));
            rebuild();
            co_return true;
        }
        logWarning(result.error().value_or(QString()));
    } catch (...) {
        logWarning(QStringLiteral("getArtistSuggestions: ") + describeException(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<> HomePageController::handlePendingPushPayload()
{
    if (!localStoreFlag(hasNotifKey))
        co_return;
    QPointer<HomePageController> self(this);
    const QVariantMap payload = storedMap(localStoreRead(notifDataKey));
    const QString type = JsonValue::textForm(payload.value(QStringLiteral("type"))).value_or(QString());
    if (type == QLatin1String("video")) {
        // The title page clears the flag once it shows this tag.
        const QString tag = JsonValue::textForm(payload.value(QStringLiteral("tag"))).value_or(QString());
        if (tag.isEmpty())
            co_return;
        co_await Clock::instance().delay(pushPayloadDelayMs);
        if (!self)
            co_return;
        Constants::openDetailPage(QString(), tag, std::nullopt, std::nullopt, QString(), true);
    } else if (type == QLatin1String("support_message")) {
        // Cleared here: nothing else does, and the chat would open again at
        // every home load.
        co_await localStoreWrite(hasNotifKey, false);
        if (SupportPageOpener *support = findSeam<SupportPageOpener>())
            support->openSupportPage();
    }
}

QCoro::Task<> HomePageController::refreshAll()
{
    startDetached(hasDataInLocalStorage(), QStringLiteral("hasDataInLocalStorage"));
    if (UserSessionService *session = locator().find<UserSessionService>())
        startDetached(session->refreshPremium(), QStringLiteral("refreshPremium"));
    startDetached(getNotificationNewsNew(), QStringLiteral("getNotificationNewsNew"));
    if (!useV2Api())
        startDetached(loadLegacyGenres(), QStringLiteral("loadLegacyGenres"));
    co_await getHomeData(false, tvModeNow());
}

QCoro::Task<> HomePageController::reloadHome()
{
    co_await reloadWithoutCache(false);
}

QCoro::Task<> HomePageController::reloadAfterMatureChange()
{
    co_await reloadWithoutCache(true);
}

QCoro::Task<> HomePageController::reloadWithoutCache(bool dropGenres)
{
    QPointer<HomePageController> self(this);
    supersedeLoads();
    co_await HomeLayoutCache::clear();
    if (!self)
        co_return;
    resetForReload(dropGenres);
    rebuild();
    co_await getHomeData(false, tvModeNow(), true);
}

QCoro::Task<> HomePageController::reloadForProfile()
{
    clearPrefetchedHomeLayout();
    resetForReload(true);
    paintFromCache();
    rebuild();
    co_await getHomeData(false, tvModeNow());
}

void HomePageController::resetForReload(bool dropGenres)
{
    supersedeLoads();
    ++m_layoutEpoch;
    m_homeData.reset();
    setStatus(PageStatus::loading);
    resetPaging();
    if (dropGenres) {
        m_genreChips.clear();
        m_selectedGenreSlug.clear();
    }
}

// --- Local lists ----------------------------------------------------------------

QCoro::Task<> HomePageController::hasDataInLocalStorage()
{
    QPointer<HomePageController> self(this);
    try {
        if (!db)
            throw std::runtime_error("no record store");
        const QString favorites = DictionaryDataBaseHelper::tblFavorite;
        const QString history = DictionaryDataBaseHelper::tblHistory;
        const QString bookmarks = DictionaryDataBaseHelper::tblBookmark;
        co_await db->getQuery(favorites);
        co_await db->getQuery(history);
        co_await db->getQuery(bookmarks);
    } catch (...) {
        logWarning(QStringLiteral("Error in hasDataInLocalStorage: ") + describeException(std::current_exception()));
    }
    if (!self)
        co_return;
    rebuild();
    co_await headerloader();
}

QCoro::Task<> HomePageController::headerloader()
{
    QPointer<HomePageController> self(this);
    try {
        if (!db)
            throw std::runtime_error("no record store");
        const QString table = DictionaryDataBaseHelper::tblHistory;
        const QList<QVariantMap> history = co_await db->getQuery(table);
        if (!self)
            co_return;
        m_historyRows = history;
        m_historyModel->setRows(history);
    } catch (...) {
        logWarning(QStringLiteral("Error in headerloader: ") + describeException(std::current_exception()));
    }
    if (!self)
        co_return;
    rebuild();
}

QCoro::Task<> HomePageController::getNotificationNewsNew()
{
    QPointer<HomePageController> self(this);
    try {
        if (!db)
            throw std::runtime_error("no record store");
        const QString table = DictionaryDataBaseHelper::tblNewsNotif;
        const QString column = QStringLiteral("readed");
        const QVariant unreadValue = QStringLiteral("0");
        const QList<QVariantMap> unread = co_await db->getQuery(table, column, unreadValue);
        if (!self)
            co_return;
        setHasUnreadNews(!unread.isEmpty());
        co_return;
    } catch (...) {
        logWarning(QStringLiteral("Error in getNotificationNewsNew: ") + describeException(std::current_exception()));
    }
    if (self)
        setHasUnreadNews(false);
}

// --- For the views ----------------------------------------------------------------

void HomePageController::startRefreshAll() { startDetached(refreshAll(), QStringLiteral("refreshAll")); }

void HomePageController::refresh()
{
    startDetached(getHomeData(false, tvModeNow(), true), QStringLiteral("getHomeData"));
}

void HomePageController::loadMore()
{
    startDetached(getHomeData(true, tvModeNow()), QStringLiteral("getHomeData"));
}

void HomePageController::startArtistSuggestions()
{
    startDetached(getArtistSuggestions(), QStringLiteral("getArtistSuggestions"));
}

// --- Start and close ----------------------------------------------------------------

void HomePageController::onInit()
{
    paintFromCache();
    if (!_lifecycleObserver) {
        _lifecycleObserver = new QObject(this);
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            connect(app, &QGuiApplication::applicationStateChanged, _lifecycleObserver,
                    [this](Qt::ApplicationState state) {
                        if (state == Qt::ApplicationActive)
                            Q_EMIT updated();
                    });
        }
    }
    // The warning and the update check talk to the user: only once a screen
    // is shown.
    if (Router::instance().depth() > 0) {
        startDetached(showVpnWarning(), QStringLiteral("VPN warning"));
        startDetached(checkForAppUpdate(), QStringLiteral("update check"));
    }
}

void HomePageController::onClose()
{
    delete _lifecycleObserver;
    _lifecycleObserver = nullptr;
}

QCoro::Task<> HomePageController::showVpnWarning()
{
    QStringList names;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces)
        names.append(iface.name());
    if (!isVpnInterfaceList(names))
        co_return;
    DialogPresenter *dialogs = findSeam<DialogPresenter>();
    if (!dialogs)
        co_return;
    const QVariantMap properties;
    const QVariant answer = co_await dialogs->showDialog(vpnDialogView, properties);
    if (answer.isValid() && answer.toBool())
        vpnDialogDefaultConfirm();
}

// --- Free functions ----------------------------------------------------------------

QCoro::Task<> reloadBoundContent()
{
    if (SearchBootstrapReload *search = locator().find<SearchBootstrapReload>()) {
        try {
            co_await search->loadBootstrap(true);
        } catch (...) {
            logWarning(QStringLiteral("reloadBoundContent: search: ") + describeException(std::current_exception()));
        }
    }
    if (HomePageController *home = ControllerRegistry::instance().find<HomePageController>())
        co_await home->reloadHome();
}

void vpnDialogDefaultConfirm() { Router::instance().offAll(QStringLiteral("/")); }
