/*
 * Connects the classic home's QML to its data. HomeClassicRules looks up a row in the registered
 * home controller, applies the plain rule functions and answers with maps or opens a page. The
 * gallery and ticker drive timers that rearm after each tick, the grid controller loads more cards
 * through a coroutine and hands them back to the home controller, and the history model rebuilds
 * its cards when that controller reports an update. Because timers and requests can outlast the
 * objects that began them, their callbacks check a QPointer before touching the object.
 */
#include "app/features/feature_home/presentation/home_classic_views.h"

#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/api_mode.h"
#include "app/core/config/media_hosts.h"
#include "app/core/media/poster_image_tier.h"
#include "app/core/models/zhanner.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_genres.h"
#include "app/core/services/seams_home.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/utils/constants.h"
#include "app/features/feature_home/presentation/home_page_controller.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QJSEngine>
#include <QJsonDocument>
#include <QUuid>

namespace {
// Looked up on each call and not kept, because the registered controller can change; callers must
// handle null.
HomePageController *homeController() { return ControllerRegistry::instance().find<HomePageController>(); }
HomePageController *homeControllerBuilt() { return ControllerRegistry::instance().get<HomePageController>(); }

QVariantMap cardMap(const HomeItemData &item) { return item.toJson().toVariantMap(); }

// Separates absent from empty: a missing or null value gives nullopt, while an empty text stays an
// empty string.
std::optional<QString> textOf(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    return value.toString();
}

PosterImageTier tierNamed(const QString &tier)
{
    if (tier == QStringLiteral("hero"))
        return PosterImageTier::hero;
    if (tier == QStringLiteral("thumb"))
        return PosterImageTier::thumb;
    // Any other tier name, including an empty one, is served as row.
    return PosterImageTier::row;
}

QString freshKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

class ClassicRowViews : public HomeClassicRowViews
{
public:
    QUrl rowView(const QString &viewName) override
    {
        static const QHash<QString, QString> views{
            {HomeViewName::carouselSlider, QStringLiteral("HomeGalleryRow")},
            {HomeViewName::extendedSlider, QStringLiteral("ExtendedSliderHomeView")},
            {HomeViewName::banner, QStringLiteral("HomeBannerView")},
            {HomeViewName::catagory, QStringLiteral("CatagoryHomeView")},
            {HomeViewName::miniSlider, QStringLiteral("MiniSliderView")},
            {HomeViewName::grid, QStringLiteral("HomeGridRow")},
            {HomeViewName::continueWatchin, QStringLiteral("CountinuisWatching")},
        };
        // An unknown name yields an empty string here and then an empty QUrl, which the caller can
        // test with isEmpty.
        const QString view = views.value(viewName);
        if (view.isEmpty())
            return QUrl();
        return QUrl(QStringLiteral("qrc:/Lunaveo/qml/") + view + QStringLiteral(".qml"));
    }
    QUrl genreStripView() override { return QUrl(QStringLiteral("qrc:/Lunaveo/qml/HomeZhannerView.qml")); }
};
} // namespace

// --- Rules for QML ---------------------------------------------------------------

std::optional<HomeCatagoryItemModel> HomeClassicRules::rowAt(int rowIndex)
{
    const HomePageController *home = homeController();
    if (!home)
        return std::nullopt;
    const QList<HomeCatagoryItemModel> rows = home->rows();
    if (rowIndex < 0 || rowIndex >= rows.size())
        return std::nullopt;
    // Hands out a copy, so a caller such as runFooterLoad can keep the row across a suspension
    // while the home replaces its list.
    return rows.at(rowIndex);
}

QVariantMap HomeClassicRules::rowChoice(int rowIndex) const
{
    const HomePageController *home = homeController();
    // Without a home controller the list is empty, and buildLegacyHomeRow then answers nothing for
    // whatever index is asked.
    const QList<HomeCatagoryItemModel> rows = home ? home->rows() : QList<HomeCatagoryItemModel>();
    const bool signedIn = localStoreFlag(QStringLiteral("logined"));
    const bool hasHistory = home && !home->historyRows().isEmpty();
    const LegacyHomeRow choice = buildLegacyHomeRow(rows, rowIndex, signedIn, hasHistory);
    // A bannerIndex of -1 tells QML that no banner is due; the "banner" card is then left out of
    // the map.
    QVariantMap result{{QStringLiteral("view"), legacyRowViewName(choice.view)},
                       {QStringLiteral("signedIn"), choice.signedIn},
                       {QStringLiteral("bannerIndex"), choice.bannerItem.value_or(-1)}};
    if (choice.bannerItem) {
        for (const HomeCatagoryItemModel &row : rows) {
            // Must pick the same carousel as interleavedBannerItem, the first one, in the same
            // copy of the rows. That function has already made sure it has cards and that the
            // index fits, so items and at() need no test here. Going on to a later, shorter
            // carousel could put the index out of range.
            if (row.viewName == HomeViewName::carouselSlider) {
                result.insert(QStringLiteral("banner"), cardMap(row.items->at(*choice.bannerItem)));
                break;
            }
        }
    }
    return result;
}

QColor HomeClassicRules::rowColor(int rowIndex) const
{
    const std::optional<HomeCatagoryItemModel> row = rowAt(rowIndex);
    // A missing row gives the default colour, fully opaque, since an absent alpha counts as 255.
    return row ? legacyRowColor(row->viewColor, row->colorAlpha) : legacyRowColor(std::nullopt, std::nullopt);
}

QVariantMap HomeClassicRules::rowSize(int rowIndex) const
{
    const std::optional<HomeCatagoryItemModel> row = rowAt(rowIndex);
    // A missing row and a row without sizes end alike, at 200 by 200.
    return {{QStringLiteral("width"), legacyRowSize(row ? row->viewWidth : std::nullopt)},
            {QStringLiteral("height"), legacyRowSize(row ? row->viewHeight : std::nullopt)}};
}

QVariantMap HomeClassicRules::gridMetrics(double cardWidth, double windowWidth) const
{
    const MoviesSeriesMetrics metrics = MoviesSeriesMetrics::forWidth(cardWidth, windowWidth);
    return {{QStringLiteral("cardWidth"), metrics.cardWidth}, {QStringLiteral("scale"), metrics.scale}};
}

QVariantMap HomeClassicRules::gridArrows(int itemCount, double offset, double maxOffset) const
{
    const GridArrows arrows = GridHomeViewController::_updateArrowVisibility(itemCount, offset, maxOffset);
    return {{QStringLiteral("back"), arrows.back}, {QStringLiteral("forward"), arrows.forward}};
}

// The leading :: selects the free function; without it the method would call itself without end.
QString HomeClassicRules::formatWatchTime(qint64 seconds) const { return ::formatWatchTime(seconds); }

QVariantMap HomeClassicRules::continueConfig(double availableWidth) const
{
    const ResponsiveConfig config = ResponsiveConfig::forWidth(availableWidth);
    const QString device = config.device == DeviceType::mobile   ? QStringLiteral("mobile")
                           : config.device == DeviceType::tablet ? QStringLiteral("tablet")
                                                                 : QStringLiteral("desktop");
    return {{QStringLiteral("device"), device},
            {QStringLiteral("cardWidth"), config.cardWidth},
            {QStringLiteral("rowHeight"), config.rowHeight},
            {QStringLiteral("maxCards"), config.maxCards},
            {QStringLiteral("headingSize"), config.headingSize},
            {QStringLiteral("textSize"), config.textSize},
            {QStringLiteral("gap"), config.gap},
            {QStringLiteral("marginHorizontal"), config.marginHorizontal},
            {QStringLiteral("marginVertical"), config.marginVertical}};
}

bool HomeClassicRules::showsTopRating(const QVariant &imdb) const
{
    // A null or invalid QVariant must become nullopt before the conversion, since toString would
    // turn it into an empty text.
    return bannerShowsTopRating(imdb.isNull() || !imdb.isValid() ? std::nullopt : std::optional(imdb.toString()));
}

QString HomeClassicRules::posterUrl(const QVariantMap &card, const QString &tier) const
{
    // Whatever is thrown while the card is read ends as an empty string, so no exception travels
    // into the QML engine that made the call.
    try {
        return HomeItemData::fromJson(card).posterUrl(tierNamed(tier));
    } catch (...) {
        return QString();
    }
}

QString HomeClassicRules::resolveImage(const QString &path) const { return resolveImageUrl(path); }

void HomeClassicRules::openItem(int rowIndex, int itemIndex) const
{
    // openHomeRowItem checks the index too, but the thumbnail is read here first, and at()
    // requires an index within the list.
    const std::optional<HomeCatagoryItemModel> row = rowAt(rowIndex);
    if (!row || !row->items || itemIndex < 0 || itemIndex >= row->items->size())
        return;
    openHomeRowItem(*row, itemIndex, row->items->at(itemIndex).thumbnail_1x.value_or(QString()));
}

void HomeClassicRules::openCard(const QVariantMap &card, const QString &heroTag) const
{
    Constants::openDetailPage(textOf(card, QStringLiteral("thumbnail_1x")).value_or(QString()),
                              textOf(card, QStringLiteral("tag")).value_or(QString()),
                              textOf(card, QStringLiteral("type")), textOf(card, QStringLiteral("common_tag")), heroTag);
}

void HomeClassicRules::openMore(int rowIndex) const
{
    // When signed out the call ends silently, with neither a message nor a sign-in page.
    if (!localStoreFlag(QStringLiteral("logined")))
        return;
    const std::optional<HomeCatagoryItemModel> row = rowAt(rowIndex);
    if (!row)
        return;
    // Identifies the list by the row's own id with the type "more_autogenerated", whereas a tapped
    // play-list card passes its item id with the type "custom".
    Router::instance().toNamed(QStringLiteral("/play_list"),
                               QVariantMap{{QStringLiteral("homeCatagoryItemID"), row->id.value_or(QString())},
                                           {QStringLiteral("type"), QStringLiteral("more_autogenerated")},
                                           {QStringLiteral("title"), row->title.value_or(QString())},
                                           {QStringLiteral("videoType"), QStringLiteral("both")}});
}

QString HomeClassicRules::genreImage(const QVariant &id) const
{
    return defaultApiBaseUrl() + QStringLiteral("/files/image/tags/500/") + (id.isNull() ? QString() : id.toString())
           + QStringLiteral(".jpg");
}

void HomeClassicRules::openGenre(const QVariantMap &genre, const QString &heroTag) const
{
    const Zhanner zhanner{textOf(genre, QStringLiteral("id")), textOf(genre, QStringLiteral("tag")),
                          textOf(genre, QStringLiteral("pics"))};
    // The older route takes a list, so the order matters: the genre first, then the hero tag.
    if (!useV2Api()) {
        Router::instance().toNamed(QStringLiteral("/zhannerDetail"), QVariantList{QVariant::fromValue(zhanner), heroTag});
        return;
    }
    // The id is preferred, the tag stands in for a missing id, and an empty string is left when
    // both are absent.
    const QString slug = zhanner.id.value_or(zhanner.tag.value_or(QString()));
    const QString image = genreImage(genre.value(QStringLiteral("id")));
    if (GenreNavigation *navigation = findSeam<GenreNavigation>())
        navigation->open(slug, zhanner.tag, image);
    else
        Router::instance().toNamed(QStringLiteral("/genreDetail"));
}

QString HomeClassicRules::artistPhoto(const QVariant &artistTag) const
{
    return MediaHosts::artistsImageBase() + QStringLiteral("/orvanta/image/artists/100/")
           + (artistTag.isNull() ? QString() : artistTag.toString()) + QStringLiteral(".jpg");
}

void HomeClassicRules::openArtist(const QVariantMap &artist) const
{
    // The key differs on every call, so two openings of the same artist carry different "page"
    // values.
    Router::instance().toNamed(QStringLiteral("/artist"), QVariantMap{{QStringLiteral("artistItemData"), artist},
                                                                      {QStringLiteral("page"), freshKey()}});
}

void HomeClassicRules::openArtistList() const { Router::instance().toNamed(QStringLiteral("/artist_list")); }

// Finds the one registered gallery or creates it, then gives it the row. A second call reuses the
// controller and its position, and does not start it again.
QObject *HomeClassicRules::gallery(int rowIndex) const
{
    ControllerRegistry &registry = ControllerRegistry::instance();
    GalleryController *gallery = registry.find<GalleryController>();
    const bool fresh = !gallery;
    if (fresh)
        gallery = registry.put<GalleryController>(new GalleryController());
    if (const std::optional<HomeCatagoryItemModel> row = rowAt(rowIndex))
        gallery->setRow(*row);
    // Must come after setRow: restartTimer arms nothing while there are no cards, and setRow does
    // not arm the timer itself.
    if (fresh)
        gallery->onStart();
    // QML may otherwise take ownership of a parentless object returned from an invokable method
    // and collect it, while the registry still refers to it.
    QJSEngine::setObjectOwnership(gallery, QJSEngine::CppOwnership);
    return gallery;
}

void HomeClassicRules::releaseGallery() const { ControllerRegistry::instance().forceDelete<GalleryController>(); }

// --- Gallery -----------------------------------------------------------------------

void GalleryController::setRow(const HomeCatagoryItemModel &row)
{
    // An equal row changes nothing, so repeated gallery calls do not make the view refresh.
    if (row == m_row)
        return;
    m_row = row;
    // The position survives a new row if it still fits. Moving from 5 cards at index 4 to a row of
    // 3 goes back to 0.
    if (m_currentIndex >= count())
        m_currentIndex = 0;
    Q_EMIT changed();
}

int GalleryController::count() const { return m_row.items ? int(m_row.items->size()) : 0; }

QVariantMap GalleryController::currentItem() const
{
    if (m_currentIndex < 0 || m_currentIndex >= count())
        return {};
    return cardMap(m_row.items->at(m_currentIndex));
}

void GalleryController::onStart() { restartTimer(); }

void GalleryController::pageChanged(int index)
{
    if (index < 0 || index >= count())
        return;
    m_currentIndex = index;
    Q_EMIT changed();
    // Starts the wait afresh, so the page just reached stays for the full advanceMs and not for
    // what was left of the previous wait.
    restartTimer();
}

void GalleryController::onClose() { m_timer.stop(); }

void GalleryController::restartTimer()
{
    m_timer.stop();
    if (count() < 1)
        return;
    // The callback holds a QPointer, which reads null once the controller is destroyed, so a late
    // timeout does nothing.
    QPointer<GalleryController> self(this);
    m_timer.start(advanceMs, [self] {
        if (self)
            self->tick();
    });
}

void GalleryController::tick()
{
    // Wraps at the end: with 4 cards, index 3 is followed by 0.
    m_currentIndex = m_currentIndex + 1 < count() ? m_currentIndex + 1 : 0;
    // Tells the view to move to the new card. pageChanged emits changed alone, so a view reporting
    // its own page is not told to move again.
    Q_EMIT advanced(m_currentIndex);
    Q_EMIT changed();
    restartTimer();
}

// --- Grid row ----------------------------------------------------------------------

GridHomeViewController::GridHomeViewController(QObject *parent) : QObject(parent) {}

void GridHomeViewController::setRowIndex(int index)
{
    if (index == m_rowIndex)
        return;
    m_rowIndex = index;
    Q_EMIT changed();
}

// The states set in this code are 0 after an answered load, 2 while loading, 3 after a failed one
// and 4 when v2 mode has nothing more to load here.
void GridHomeViewController::setFooterStatus(int status)
{
    if (status == m_footerStatus)
        return;
    m_footerStatus = status;
    Q_EMIT changed();
}

// Keeps one entry per card, with nullopt for a missing id, so the length matches the row's card
// count.
QList<std::optional<QString>> GridHomeViewController::itemIdsOf(const HomeCatagoryItemModel &row)
{
    QList<std::optional<QString>> ids;
    if (row.items)
        for (const HomeItemData &item : *row.items)
            ids.append(item.id);
    return ids;
}

QString GridHomeViewController::idsListText(const QList<std::optional<QString>> &ids)
{
    QStringList parts;
    for (const std::optional<QString> &id : ids)
        parts.append(id.value_or(QStringLiteral("null")));
    // The ids "a", none and "c" give "[a, null, c]", without quotes around the single ids.
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

GridArrows GridHomeViewController::_updateArrowVisibility(int itemCount, double offset, double maxOffset)
{
    // Rows of one or two cards get no arrows, whatever their offsets.
    if (itemCount <= 2)
        return {false, false};
    // With no scroll range reported, forward is still offered for a row of three or more cards.
    if (maxOffset <= 0)
        return {false, true};
    // A margin of 20 at each end hides the arrow that has almost nothing left to scroll. With a
    // maxOffset of 300, offset 0 shows forward, 150 shows both and 290 shows back.
    return {offset > 20, offset < maxOffset - 20};
}

namespace {
QVariantMap gridMoreQuery(const HomeCatagoryItemModel &row)
{
    const QString ids = GridHomeViewController::idsListText(GridHomeViewController::itemIdsOf(row));
    // Sends the id list as one quoted JSON string. QJsonDocument::fromVariant builds documents
    // from arrays and maps, not from a bare string, so the text is wrapped in an array, written as
    // ["[a, b]"], and then loses its outer brackets, leaving "[a, b]" with its quotes and escapes.
    return {{QStringLiteral("video_ids"), QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{ids}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)},
            {QStringLiteral("keyWord"), row.title.value_or(QString())},
            {QStringLiteral("playlist_id"), row.id.value_or(QString())},
            {QStringLiteral("playlist_type"), QStringLiteral("more_autogenerated")},
            {QStringLiteral("vtype"), QStringLiteral("both")}};
}

RequestOptions gridAnyStatus()
{
    RequestOptions options;
    // Accepts each status, so that an error answer arrives as a response and loadMore can test its
    // code itself.
    options.validateStatus = [](int) { return true; };
    return options;
}

// The cards of a 200 answer; throws when the body does not read as a GridModel.
QList<HomeItemData> gridCardsOf(const HttpResponse &response)
{
    // Text already decoded by the client is turned back into UTF-8; for other data types the raw
    // body is parsed.
    const QByteArray body = response.data.typeId() == QMetaType::QString ? response.data.toString().toUtf8() : response.body;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A valid JSON array is refused as well. The exception is caught in loadMore, which then
    // answers false.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("the answer is not a JSON object");
    return GridModel::fromJson(document.object().toVariantMap()).data.value_or(QList<HomeItemData>());
}
} // namespace

// Answers whether the request was answered, not whether cards were added: a status other than 200,
// an empty list or a reloaded home all give true. False is left for an exception, which
// runFooterLoad shows as state 3.
QCoro::Task<bool> GridHomeViewController::loadMore(HomeCatagoryItemModel row)
{
    if (useV2Api())
        co_return true;
    QPointer<GridHomeViewController> self(this);
    // Row index, home and epoch are captured before the request, since the grid may be given
    // another row or the home another layout while it runs.
    const int rowIndex = m_rowIndex;
    HomePageController *home = homeController();
    const quint64 epoch = home ? home->layoutEpoch() : 0;
    const QString title = row.title.value_or(QString());
    debugLog(QStringLiteral("🏠 [Grid Home] Loading more content for: %1").arg(title));
    const QVariantMap query = gridMoreQuery(row);
    const RequestOptions options = gridAnyStatus();
    // A copy in the coroutine frame, so the request does not depend on the member once the grid
    // controller may be gone.
    const HttpClient client = m_client;
    try {
        const HttpResponse response = co_await requestWithDomainFailover(
            QStringLiteral("POST"), QStringLiteral("play_list.php"), client, RequestBody(), options, query);
        debugLog(QStringLiteral("✅ [Grid Home] Successfully loaded %1 content").arg(title));
        if (response.statusCode != 200) {
            debugLog(QStringLiteral("❌ [Grid Home] Failed to load more content - Status: %1").arg(response.statusCode));
            co_return true;
        }
        const QList<HomeItemData> cards = gridCardsOf(response);
        HomePageController *current = homeController();
        // The old home pointer is merely compared, never followed, since that controller may have
        // been deleted meanwhile. Cards go on only if the same one is still registered.
        if (!self || !current || current != home || cards.isEmpty())
            co_return true;
        // Passing the epoch from before the request lets the home refuse cards meant for a layout
        // it has since replaced.
        if (!current->appendRowItems(epoch, rowIndex, row, cards))
            debugLog(QStringLiteral("ℹ️ [Grid Home] more cards for %1 dropped: the home was reloaded meanwhile").arg(title));
        co_return true;
    } catch (...) {
        logWarning(QStringLiteral("❌ [Grid Home] loading more of %1 failed: %2")
                       .arg(title, describeException(std::current_exception())));
        co_return false;
    }
}

void GridHomeViewController::requestMore()
{
    // State 2 marks a running load, so repeated requests from the footer do not start a second
    // one.
    if (m_footerStatus == 2)
        return;
    if (useV2Api()) {
        setFooterStatus(4);
        return;
    }
    startDetached(runFooterLoad(), QStringLiteral("grid load more"));
}

QCoro::Task<> GridHomeViewController::runFooterLoad()
{
    QPointer<GridHomeViewController> self(this);
    const std::optional<HomeCatagoryItemModel> row = HomeClassicRules::rowAt(m_rowIndex);
    if (!row)
        co_return;
    // Set before the first suspension, so a requestMore that arrives during the load already sees
    // state 2.
    setFooterStatus(2);
    const bool answered = co_await loadMore(*row);
    // The grid may have been destroyed during the wait; self then reads null and no member is
    // touched.
    if (self)
        setFooterStatus(answered ? 0 : 3);
}

// --- History cards -----------------------------------------------------------------

HistoryCardsModel::HistoryCardsModel(QObject *parent) : CountedListModel(parent) { follow(); }

void HistoryCardsModel::follow()
{
    m_home = homeControllerBuilt();
    if (!m_home)
        return;
    // Passing this as the context ends the connection together with the model.
    connect(m_home, &HomePageController::updated, this, [this] {
        if (m_home)
            rebuildFrom(m_home->historyRows());
    });
    // The signal reports later changes only, so the rows already present are read once here.
    rebuildFrom(m_home->historyRows());
}

void HistoryCardsModel::setMaxCards(int max)
{
    if (max == m_maxCards)
        return;
    m_maxCards = max;
    // Rebuilds from the kept rows, because raising the limit needs records that the shorter card
    // list had left out.
    rebuildFrom(m_rows);
}

void HistoryCardsModel::rebuildFrom(const QList<QVariantMap> &rows)
{
    m_rows = rows;
    QList<Entry> cards;
    for (int i = 0; i < rows.size(); ++i) {
        // The limit counts readable cards, not records, and a negative limit means none. With a
        // limit of 2 and an unreadable first record, the cards come from records 1 and 2.
        if (m_maxCards >= 0 && cards.size() >= m_maxCards)
            break;
        // The record's index is stored with the card, because skipped records make the two
        // positions drift apart.
        if (std::optional<HistoryCard> card = historyCardOf(rows.at(i)))
            cards.append({*card, i});
    }
    // Compared before the new cards are moved in, as afterwards the old size is gone.
    const bool countMoves = cards.size() != m_cards.size();
    // Qt requires the data to change between the begin and end calls, so that views drop their old
    // indexes first. countChanged follows the reset, when listeners can read the new count.
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
    if (countMoves)
        Q_EMIT countChanged();
}

QVariantMap HistoryCardsModel::rowOf(int index) const
{
    if (index < 0 || index >= m_cards.size())
        return {};
    // Translates the card position into the record position; value() answers an empty map if that
    // record is missing.
    return m_rows.value(m_cards.at(index).rowIndex);
}

std::optional<HistoryCard> HistoryCardsModel::cardOf(int index) const
{
    if (index < 0 || index >= m_cards.size())
        return std::nullopt;
    return m_cards.at(index).card;
}

QVariant HistoryCardsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return QVariant();
    const Entry &entry = m_cards.at(index.row());
    const HistoryCard &card = entry.card;
    const WatchProgress progress = watchProgress(card.position, card.duration);
    switch (role) {
    case TagRole:
        return card.tag;
    case ImageRole:
        return card.image;
    case ImageUrlRole:
        return resolveImageUrl(card.image);
    case TitleRole:
        return card.title;
    case PositionTextRole:
        return formatWatchTime(card.position);
    case DurationTextRole:
        return formatWatchTime(card.duration);
    case ProgressRole:
        return progress.value;
    case BarColorRole:
        return progress.barColor;
    case CheckBadgeRole:
        return progress.checkBadge;
    case RowIndexRole:
        // The position in the history records, which can be higher than the model row when
        // unreadable records were skipped.
        return entry.rowIndex;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> HistoryCardsModel::roleNames() const
{
    // QML delegates read the cards by these names, so renaming one breaks the bindings that use
    // it.
    return {{TagRole, "tag"},
            {ImageRole, "image"},
            {ImageUrlRole, "imageUrl"},
            {TitleRole, "title"},
            {PositionTextRole, "positionText"},
            {DurationTextRole, "durationText"},
            {ProgressRole, "progress"},
            {BarColorRole, "barColor"},
            {CheckBadgeRole, "checkBadge"},
            {RowIndexRole, "rowIndex"}};
}

void HistoryCardsModel::openContinue(int index) const
{
    // An index out of range gives an empty map, whose missing detail does not parse as an object,
    // so the next test also covers that case.
    const QVariantMap row = rowOf(index);
    const QJsonDocument detail = QJsonDocument::fromJson(row.value(QStringLiteral("video_detail")).toString().toUtf8());
    if (!detail.isObject())
        return;
    const QVariantMap video = detail.object().toVariantMap();
    Constants::openDetailPage(textOf(video, QStringLiteral("thumbnail_1x")).value_or(QString()),
                              historyOpenTag(video, true), textOf(video, QStringLiteral("type")),
                              textOf(video, QStringLiteral("common_tag")),
                              QStringLiteral("continuous_watching-%1-%2")
                                  .arg(textOf(video, QStringLiteral("tag")).value_or(QString()))
                                  .arg(index));
}

void HomeCarouselTicker::setInterval(int interval)
{
    if (interval == m_interval)
        return;
    m_interval = interval;
    Q_EMIT changed();
    // Restarting drops the time already waited: the new interval counts in full from now.
    restart();
}

void HomeCarouselTicker::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    Q_EMIT changed();
    restart();
}

void HomeCarouselTicker::restart()
{
    m_timer.stop();
    // A zero or negative interval keeps the ticker still even while it is marked as running.
    if (!m_running || m_interval <= 0)
        return;
    QPointer<HomeCarouselTicker> self(this);
    m_timer.start(m_interval, [self] {
        if (!self)
            return;
        Q_EMIT self->triggered();
        // Arms the next tick after the handlers have run. restart reads m_running again, so a
        // handler that calls setRunning(false) ends the chain.
        self->restart();
    });
}

// Takes the tag from the record's "video_detail", while image, type and common tag come from the
// card, which was read from the progress entry.
void openHistoryTitle(const QVariantMap &historyRow, const HistoryCard &card, bool v2)
{
    const QJsonDocument detail = QJsonDocument::fromJson(historyRow.value(QStringLiteral("video_detail")).toString().toUtf8());
    const QVariantMap videoDetail = detail.isObject() ? detail.object().toVariantMap() : QVariantMap();
    Constants::openDetailPage(card.image, historyOpenTag(videoDetail, v2), card.type, card.commonTag);
}

void registerHomeClassicViews(ServiceRegistry &registry)
{
    // Registered under the interface type, so other code asks for HomeClassicRowViews and never
    // needs the class private to these sources.
    registry.put<HomeClassicRowViews>(std::make_shared<ClassicRowViews>());
}
