#pragma once

#include "app/core/resources/page_status.h"
#include "app/core/models/artist_models.h"
#include "app/core/models/home_catagory.h"
#include "app/features/feature_home/data/models/home_genre_chip.h"
#include "app/core/models/type_show.h"
#include "app/core/models/zhanner.h"

#include <QAbstractListModel>
#include <QObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class DictionaryDataBaseHelper;
class HomeCatagoryUseCase;
class HomeGenreChipsModel;
class HomeRowsModel;
class MapListModel;
class QQmlEngine;
class QJSEngine;

// The one controller behind the home page, registered once for the whole run
// and found by type (QML reaches that instance through the singleton).
//
// It decides where the layout comes from (the start-up prefetch, the
// on-device cache and the v2 layout service, or the legacy home script),
// keeps it as one `HomeCatagory`, pages in more rows, loads the v2 genre
// chips, reloads after a profile, mature-content or request-header change,
// keeps the local history rows and the unread-news flag, and opens what a
// tapped push left pending. Whether the v2 interface is on is read at every
// decision.
//
// A load takes the layout cache key and a load number when its request
// starts; an answer that comes back under another key (the profile or the
// mature-content choice changed meanwhile) or after a clearing reload is
// dropped, neither shown nor cached.
class HomePageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(PageStatusEnum::PageStatus status READ status NOTIFY updated)
    Q_PROPERTY(bool hasHomeData READ hasHomeData NOTIFY updated)
    // The rows of `homeData` (rows appended at the end arrive as an
    // insertion), the genre chips, the local history rows and the legacy
    // artists.
    Q_PROPERTY(QAbstractListModel *homeData READ homeDataListModel CONSTANT)
    Q_PROPERTY(QAbstractListModel *genreChips READ genreChipsListModel CONSTANT)
    Q_PROPERTY(QAbstractListModel *historyRows READ historyRowsListModel CONSTANT)
    Q_PROPERTY(QAbstractListModel *artists READ artistsListModel CONSTANT)
    // The legacy genre list of the classic home's genre strip.
    Q_PROPERTY(QAbstractListModel *genres READ genresListModel CONSTANT)
    Q_PROPERTY(QString selectedGenreSlug READ selectedGenreSlug WRITE setSelectedGenreSlug NOTIFY updated)
    Q_PROPERTY(bool isLoadingMore READ loadingMoreNow NOTIFY updated)
    Q_PROPERTY(bool canLoadMore READ canLoadMore NOTIFY updated)
    Q_PROPERTY(bool hasUnreadNews READ hasUnreadNews NOTIFY notificationBadgeChanged)
    Q_PROPERTY(QString homeSettingVersion READ homeSettingVersion NOTIFY updated)

public:
    // `db` is the registered record helper when none is given (none: the
    // local lists stay empty and their reads log a failure). The legacy
    // genre list joins once the app has its use case.
    explicit HomePageController(std::shared_ptr<HomeCatagoryUseCase> homeUseCase,
                                std::shared_ptr<DictionaryDataBaseHelper> db = nullptr, QObject *parent = nullptr);
    ~HomePageController() override;

    // QML's `HomePageController` is the controller registry's one.
    static HomePageController *create(QQmlEngine *, QJSEngine *);

    // --- State -----------------------------------------------------------
    PageStatus status() const { return m_status; }
    const std::optional<HomeCatagory> &homeData() const { return m_homeData; }
    bool hasHomeData() const { return m_homeData.has_value(); }
    // The rows of `homeData`, empty when there is none.
    QList<HomeCatagoryItemModel> rows() const;
    const QList<HomeGenreChip> &genreChips() const { return m_genreChips; }
    const QList<QVariantMap> &historyRows() const { return m_historyRows; }
    const QList<ArtistItemData> &artists() const { return m_artists; }
    const QList<Zhanner> &genres() const { return m_genres; }
    QString selectedGenreSlug() const { return m_selectedGenreSlug; }
    void setSelectedGenreSlug(const QString &slug);
    bool loadingMoreNow() const { return isLoadingMore; }
    bool hasUnreadNews() const { return m_hasUnreadNews; }
    // The legacy answer's "android_version" setting, for the update banner.
    QString homeSettingVersion() const;

    HomeRowsModel *homeDataModel() const { return m_rowsModel; }
    HomeGenreChipsModel *genreChipsModel() const { return m_chipsModel; }
    MapListModel *historyRowsModel() const { return m_historyModel; }
    MapListModel *artistsModel() const { return m_artistsModel; }
    QAbstractListModel *homeDataListModel() const;
    QAbstractListModel *genreChipsListModel() const;
    QAbstractListModel *historyRowsListModel() const;
    QAbstractListModel *artistsListModel() const;
    QAbstractListModel *genresListModel() const;

    int pageSize = 0;
    int page = 0;
    int feedCursor = 0;
    int catalogPage = 1;
    bool isLoadingMore = false;
    bool hasMoreSections = true;
    int artistPage = -1;

    // --- Loads -----------------------------------------------------------
    // Loads the layout, or with `loadMore` pages in more rows. `tvMode`
    // (legacy only) interleaves the carousel's banners; `withClear` counts
    // only when it is exactly true.
    QCoro::Task<> getHomeData(bool loadMore, bool tvMode = false, std::optional<bool> withClear = std::nullopt);
    QCoro::Task<> loadMoreV2HomeSections();
    QCoro::Task<> loadHomeGenreChips();
    QCoro::Task<> refreshProfileLayout();
    QCoro::Task<> refreshConfigAfterFailure();
    // The next page of legacy artist suggestions (nothing in v2 mode).
    // Answers whether a page arrived; the page counter moves on only then.
    QCoro::Task<bool> getArtistSuggestions();
    QCoro::Task<> handlePendingPushPayload();
    // The first load from the network: local lists, premium state, news
    // flag and the home, each started without waiting for the others.
    QCoro::Task<> refreshAll();
    QCoro::Task<> reloadHome();
    QCoro::Task<> reloadAfterMatureChange();
    QCoro::Task<> reloadForProfile();
    QCoro::Task<> hasDataInLocalStorage();
    QCoro::Task<> headerloader();
    QCoro::Task<> getNotificationNewsNew();
    // The legacy genre list through the genres' seam (none without it).
    QCoro::Task<> loadLegacyGenres();

    // Which layout is held: it moves on whenever the rows are replaced (not
    // when pages are appended), so an answer started for another one can be
    // told apart.
    quint64 layoutEpoch() const { return m_layoutEpoch; }
    // Appends cards to row `rowIndex` when the layout is still the one of
    // `epoch` and that row is still `expected`; only that row's change is
    // announced. Answers whether the cards were appended.
    bool appendRowItems(quint64 epoch, int rowIndex, const HomeCatagoryItemModel &expected,
                        const QList<HomeItemData> &items);

    // For the views: each starts its load without waiting.
    Q_INVOKABLE void startRefreshAll();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void startArtistSuggestions();
    // The views drawn again from the held state (the classic gallery's
    // page tap).
    Q_INVOKABLE void rebuildViews() { rebuild(); }
    // Turns the unread-news flag off and stores it.
    Q_INVOKABLE void clearUnreadNews();

    // The controller's start: paints the cached layout, reads the package
    // information, starts the VPN warning, follows the application becoming
    // active and runs the update check.
    void onInit();
    void onClose();

    // --- Layout operations ----------------------------------------------
    // The start-up prefetch when it was made for the current cache key;
    // the slot is empty afterwards either way.
    std::optional<HomeCatagory> takePrefetchedLayout();
    // `layout` becomes `homeData` (its "banner" rows removed) and is judged;
    // on success in v2 mode the cache write, the profile layout and the
    // genre chips start without waiting.
    void adoptLayout(HomeCatagory layout);
    static bool isBannerRow(const HomeCatagoryItemModel &row);
    // A banner row this controller interleaved from the carousel (exactly
    // the row it makes), as opposed to a "banner" row of the server's.
    static bool isInterleavedBannerRow(const HomeCatagoryItemModel &row);
    // The banner rows a fresh answer drops: every one in v2 mode (the v2
    // home shows none); in legacy mode only the interleaved ones, since the
    // classic home draws the server's own banner rows.
    static bool isDroppedBannerRow(const HomeCatagoryItemModel &row);
    // v2: paints the cached layout when it has a row.
    bool paintFromCache();
    void resetPaging();
    // Drops the held layout and paging (and the genre chips when asked) and
    // shows the loading state; loads still in flight are superseded.
    void resetForReload(bool dropGenres);
    // Clears the profile's cached layouts, then loads from the network.
    QCoro::Task<> reloadWithoutCache(bool dropGenres);
    bool canLoadMore() const;
    // The new rows that have cards and whose trimmed title is neither on the
    // page nor on an earlier kept row; untitled rows with cards all stay.
    static QList<HomeCatagoryItemModel> dedupeRows(const QList<HomeCatagoryItemModel> &newRows,
                                                   const QList<HomeCatagoryItemModel> &existingRows);
    // Appends copies of the new rows that survive dedupeRows, each with the
    // id "<id or title>-feed-<feedCursor>-<index>".
    void appendFeedRows(const QList<HomeCatagoryItemModel> &newRows);
    static HomeGenreChip toGenreChip(const TypeShow &genre);
    static bool hasChipSlug(const TypeShow &genre);
    // Legacy television mode: a banner row for each item of the first
    // carousel row, inserted at index 2, 4, ... and also appended once the
    // index reaches the end. Nothing with fewer than two rows.
    static void interleaveBannerRows(QList<HomeCatagoryItemModel> &rows);
    // Whether the local interfaces include a VPN one ("tun", "ppp", "pptp").
    static bool isVpnInterfaceList(const QStringList &interfaceNames);

    // The window width that decides the television mode of the reloads
    // (mobile up to 600); the window sets it, tests too.
    Q_INVOKABLE void setWindowWidth(double width);
    void setWindowWidthProvider(std::function<double()> provider);
    bool tvModeNow() const;

    // The stored unread-news flag the app bar shows.
    static inline const QString updateBadgeKey = QStringLiteral("updateBadge");
    static constexpr int legacyPageSize = 10;
    static constexpr int maxLoadMoreAttempts = 12;
    static constexpr int catalogPageLimit = 24;
    static constexpr qint64 pushPayloadDelayMs = 500;

Q_SIGNALS:
    // Every state change but the news flag.
    void updated();
    void notificationBadgeChanged();

private:
    // What a request was started under.
    struct LoadStamp
    {
        QString cacheKey;
        quint64 generation = 0;
    };
    LoadStamp stamp() const;
    bool stillHolds(const LoadStamp &stamp) const;
    // A clearing reload: every answer on the way is dropped.
    void supersedeLoads();

    void rebuild();
    void setStatus(PageStatus status);
    void setRows(QList<HomeCatagoryItemModel> rows);
    void setGenreChips(QList<HomeGenreChip> chips);
    void setHasUnreadNews(bool value);
    // Judges the held layout; on success in v2 mode starts the follow-ups.
    void judgeHomeData();
    void startReloadLoad(std::optional<bool> withClear);

    QCoro::Task<> showVpnWarning();

    std::shared_ptr<HomeCatagoryUseCase> homeUseCase;
    std::shared_ptr<DictionaryDataBaseHelper> db;

    PageStatus m_status = PageStatus::loading;
    std::optional<HomeCatagory> m_homeData;
    QList<HomeGenreChip> m_genreChips;
    QString m_selectedGenreSlug;
    QList<ArtistItemData> m_artists;
    QList<Zhanner> m_genres;
    quint64 m_layoutEpoch = 0;
    QList<QVariantMap> m_historyRows;
    bool m_hasUnreadNews = false;
    quint64 m_generation = 0;
    QObject *_lifecycleObserver = nullptr;
    std::function<double()> m_windowWidth;

    HomeRowsModel *m_rowsModel;
    HomeGenreChipsModel *m_chipsModel;
    MapListModel *m_historyModel;
    MapListModel *m_artistsModel;
    MapListModel *m_genresModel;
};

// After the request headers changed: the search bootstrap again (when the
// search page is there), then the home (when its controller is registered).
QCoro::Task<> reloadBoundContent();

// The VPN warning's button: the whole stack replaced by the splash, so the
// app runs its bootstrap again.
void vpnDialogDefaultConfirm();

