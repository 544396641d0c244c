/*
 * Runs one title page: it loads the title and its parts, keeps the watch-list and favourite flags,
 * and walks back and forth through titles opened in place. onRoute() reads the tag and poster and
 * starts load(), which starts the gallery, similar titles and seasons as separate tasks once the
 * title is there; comments wait until the view asks. m_generation ties an answer to the title that
 * asked for it, and m_commentRequestSeq does so for comments. Coroutines hold a QPointer, which
 * has to be checked after an await before a member is read.
 */
#include "app/features/feature_detail_page/presentation/detail_page_controller.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_catalog_service.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/params/play_list_params.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_home.h"
#include "app/core/services/seams_title.h"
#include "app/core/services/stored_keys.h"
#include "app/core/utils/record_json.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_detail_page/domain/video_detail_use_case.h"
#include "app/features/feature_detail_page/presentation/comment_controller.h"
#include "app/core/models/map_list_model.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/package_info.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/overlay_host.h"
#include "toolkit/service_registry.h"

#include <QColor>
#include <QJsonDocument>

namespace {
const QString kNotifData = QStringLiteral("notif_data");
const QString kHasNotif = QStringLiteral("has_notif");
// The answer of the save requests that means the title was taken off the list; submitSaved() reads
// other successful answers as added.
const QString kRemoved = QStringLiteral("removed");

QString storedUserTag() { return localStoreText(StoredKeys::userTag); }

// Null and "" are absent; a text of blanks counts as present, as nothing is trimmed here.
bool isPresentText(const std::optional<QString> &value) { return value && !value->isEmpty(); }

// A flag of the title record: set when the text reads as a decimal integer
// above 0.
bool positiveFlag(const std::optional<QString> &value)
{
    if (!value)
        return false;
    bool ok = false;
    // " 2 " is set; "0", "-1", "true" and "1.0" are not, the last two because they do not parse as
    // an integer.
    const qlonglong number = value->trimmed().toLongLong(&ok, 10);
    return ok && number > 0;
}

// The text form of a tag list: "[a, b]".
QString tagListText(const QStringList &tags) { return QLatin1Char('[') + tags.join(QStringLiteral(", ")) + QLatin1Char(']'); }

QStringList galleryKeys() { return {QStringLiteral("id"), QStringLiteral("path"), QStringLiteral("entry")}; }

// A gallery row: the entry's own keys and the entry as given under "entry"
// (an entry may be the image path itself).
QList<QVariantMap> galleryRows(const QVariantList &gallery)
{
    QList<QVariantMap> out;
    for (const QVariant &entry : gallery) {
        // An entry that is a plain path converts to an empty map, so its row holds "entry" alone.
        // For a map, "entry" is inserted last and replaces a key of that name.
        QVariantMap row = entry.toMap();
        row.insert(QStringLiteral("entry"), entry);
        out.append(row);
    }
    return out;
}
QStringList suggestionKeys()
{
    return {QStringLiteral("id"),     QStringLiteral("title"),  QStringLiteral("tag"),     QStringLiteral("type"),
            QStringLiteral("imdb"),   QStringLiteral("thumbnail_1x"), QStringLiteral("common_tag")};
}
QStringList commentKeys()
{
    return {QStringLiteral("id"),           QStringLiteral("user_tag"),     QStringLiteral("comment"),
            QStringLiteral("time"),         QStringLiteral("total_likes"),  QStringLiteral("total_un_likes"),
            QStringLiteral("total_replied"), QStringLiteral("user_liked"),  QStringLiteral("user_desliked"),
            QStringLiteral("spoil_status"), QStringLiteral("replies")};
}
QStringList seasonKeys() { return {QStringLiteral("title"), QStringLiteral("episoids")}; }

// An episode of a v2 season as the page keeps it.
EpisoidsData episodeOf(const QVariantMap &map)
{
    EpisoidsData episode;
    episode.title = RecordJson::textFormAt(map, QStringLiteral("title"));
    episode.id = RecordJson::textFormAt(map, QStringLiteral("id"));
    // The v2 id serves as the quality id too, so both fields hold the same text.
    episode.quality_id = episode.id;
    episode.thumbnailUrl = DetailPageController::pickEpisodeThumbnail(map);
    return episode;
}

// The name of a v2 season: its title (also an empty one), else "فصل " and
// its number, else "فصل".
QString seasonNameOf(const QVariantMap &season)
{
    if (const auto title = RecordJson::textFormAt(season, QStringLiteral("title")))
        return *title;
    if (const auto number = RecordJson::textFormAt(season, QStringLiteral("seasonNumber")))
        return QStringLiteral("فصل ") + *number;
    return QStringLiteral("فصل");
}

// One v2 season with its episodes; nothing when they cannot be had or there
// are none.
QCoro::Task<std::optional<Eposiod>> v2SeasonOf(QVariantMap season)
{
    const QString id = RecordJson::textFormAt(season, QStringLiteral("id"), QString());
    QList<QVariantMap> episodes;
    // Failures end here, so one season that cannot be read drops out alone. Without this catch the
    // exception would reach fetchV2Seasons() and cost the seasons that did load.
    try {
        V2CatalogService &catalogue = locator().get<V2CatalogService>();
        episodes = co_await catalogue.fetchEpisodes(id);
    } catch (...) {
        debugLog(QStringLiteral("📋 [Playlist] episodes of season ") + id + QStringLiteral(" failed: ")
                 + describeException(std::current_exception()));
        co_return std::nullopt;
    }
    if (episodes.isEmpty())
        co_return std::nullopt;
    Eposiod out;
    out.title = seasonNameOf(season);
    // The episode list is optional and has to exist before the first append.
    out.episoids.emplace();
    for (const QVariantMap &episode : std::as_const(episodes))
        out.episoids->append(episodeOf(episode));
    co_return out;
}

QList<QVariantMap> seasonRowsOf(const std::optional<SessionModel> &model)
{
    QList<QVariantMap> rows;
    if (!model || !model->data)
        return rows;
    for (const Eposiod &season : *model->data)
        rows.append(season.toJson().toVariantMap());
    return rows;
}

// The history entry of the title on screen.
QVariantMap historyEntry(const QString &tag, const QString &placeholder, const Video &video)
{
    QVariantMap entry;
    entry.insert(QStringLiteral("tag"), tag);
    entry.insert(QStringLiteral("placeholder"), placeholder);
    entry.insert(QStringLiteral("videoDetail"), video.toJson().toVariantMap());
    entry.insert(QStringLiteral("timestamp"), Clock::instance().nowMs());
    return entry;
}

// Asks for the seasons in one request, up to 1000 entries from offset 0; no further page is
// requested. The video ids are sent as the text of an empty JSON array.
PlayListParams seasonsParams(const QString &playlistId, const QString &seriesType, const QString &keyword)
{
    PlayListParams params;
    // The play-list script takes the version name, not the build number.
    params.version = PackageInfo::current().version;
    params.playlistId = playlistId;
    params.playlistType = seriesType;
    params.amount = 1000;
    params.keyWord = keyword;
    params.videoIds = QStringLiteral("[]");
    params.videoType = VideoTypeType::both;
    params.offset = 0;
    params.collectionSlug = QString();
    return params;
}
} // namespace

DetailPageController::DetailPageController(QObject *parent)
    : PageController(parent),
      m_galleryModel(new MapListModel(galleryKeys(), this)),
      m_suggestionsModel(new MapListModel(suggestionKeys(), this)),
      m_commentsModel(new MapListModel(commentKeys(), this)),
      m_seasonsModel(new MapListModel(seasonKeys(), this))
{
    // The page can be built without a use case: load() then ends in the error status, the region
    // check answers unknown and the other requests return without doing anything.
    if (locator().isRegistered<VideoDetailUseCase>())
        m_useCase = locator().getShared<VideoDetailUseCase>();
}

DetailPageController::~DetailPageController()
{
    // The comment controller goes with its page when the registry does not
    // hold it any more.
    if (m_commentController && !m_routeTag.isEmpty()
        && ControllerRegistry::instance().findTagged<CommmentController>(m_routeTag) != m_commentController)
        delete m_commentController.data();
}

CommmentController *DetailPageController::commentController() const { return m_commentController.data(); }

// Name and id together keep two pages of the same route apart: name "title" with id 7 gives
// "title#7", and a second one with id 8 gives "title#8".
QString DetailPageController::routeTag(const RouteEntry &route)
{
    return QStringLiteral("%1#%2").arg(route.name).arg(route.id);
}

void DetailPageController::onRoute(const RouteEntry &route)
{
    ControllerRegistry &registry = ControllerRegistry::instance();
    // A controller that is given another route first takes its old entries out of the registry;
    // otherwise a lookup by the old tag would still find this page.
    if (!m_routeTag.isEmpty()) {
        registry.removeTagged<DetailPageController>(m_routeTag);
        registry.removeTagged<CommmentController>(m_routeTag);
    }
    m_routeTag = routeTag(route);
    // The view owns this controller; the registry only finds it. The comment
    // controller belongs to the registry and goes with the route.
    registry.putTagged<DetailPageController>(m_routeTag, this, false);
    m_commentController = registry.putTagged<CommmentController>(m_routeTag, new CommmentController(m_useCase));

    QString tag;
    QString picture;
    const QVariantMap &screen = route.screenArguments;
    if (screen.contains(QStringLiteral("tag"))) {
        // The route's own values: tag, poster and hero tag from the
        // arguments, the path and the query.
        tag = screen.value(QStringLiteral("tag")).toString();
        picture = screen.value(QStringLiteral("pic")).toString();
        m_heroTag = screen.value(QStringLiteral("heroTag")).toString();
    } else {
        // Each value is looked up in the arguments first and in the route's parameters second,
        // except the hero tag, which comes from the arguments alone. The tag is trimmed on this
        // path only, so one made of blanks ends up as no tag.
        const QVariantMap arguments = route.arguments.toMap();
        tag = arguments.value(QStringLiteral("tag")).toString();
        if (tag.isEmpty())
            tag = route.params.value(QStringLiteral("tag")).toString();
        picture = arguments.value(QStringLiteral("pic")).toString();
        if (picture.isEmpty())
            picture = route.params.value(QStringLiteral("pic")).toString();
        m_heroTag = arguments.value(QStringLiteral("heroTag")).toString();
        tag = tag.trimmed();
    }
    // Empty texts become nullopt because load() tests only whether a tag is there; an empty one
    // kept here would be sent as a request.
    m_tag = tag.isEmpty() ? std::nullopt : std::optional<QString>(tag);
    m_placeholder = picture.isEmpty() ? std::nullopt : std::optional<QString>(picture);
    if (m_tag)
        clearPendingPushForTag(*m_tag);
    startDetached(load(), QStringLiteral("[Detail] load"));
}

void DetailPageController::onClose()
{
    // Whatever is still on the way belongs to a page that is gone.
    ++m_generation;
    ++m_commentRequestSeq;
}

// --- Lists -------------------------------------------------------------------

QVariantMap DetailPageController::videoMap() const
{
    return m_video ? m_video->toJson().toVariantMap() : QVariantMap();
}

QAbstractListModel *DetailPageController::galleryModel() const { return m_galleryModel; }
QAbstractListModel *DetailPageController::suggestionsModel() const { return m_suggestionsModel; }
QAbstractListModel *DetailPageController::commentsModel() const { return m_commentsModel; }
QAbstractListModel *DetailPageController::seasonsModel() const { return m_seasonsModel; }

void DetailPageController::setGallery(QVariantList gallery)
{
    m_gallery = std::move(gallery);
    // Reads the member, since the parameter was moved from on the line before. The rows are in
    // place before the signal, so a handler finds the model up to date.
    m_galleryModel->setRows(galleryRows(m_gallery));
    Q_EMIT galleryChanged();
}

void DetailPageController::setSuggestions(QList<SearchVideo> suggestions)
{
    m_suggestions = std::move(suggestions);
    QList<QVariantMap> rows;
    for (const SearchVideo &item : std::as_const(m_suggestions))
        rows.append(item.toJson().toVariantMap());
    m_suggestionsModel->setRows(std::move(rows));
    Q_EMIT suggestionsChanged();
}

// Emits no signal of its own, unlike the setters around it; loadSeasons() and restore() follow it
// with updated().
void DetailPageController::setSeasonModel(std::optional<SessionModel> model)
{
    m_seasonModel = std::move(model);
    m_seasonsModel->setRows(seasonRowsOf(m_seasonModel));
}

void DetailPageController::publishComments()
{
    QList<QVariantMap> rows;
    for (const CommentDataModel &comment : std::as_const(m_comments))
        rows.append(comment.toJson().toVariantMap());
    m_commentsModel->setRows(std::move(rows));
}

// Has to run after a change to m_comments: the model holds its own rows, built from the list, and
// would otherwise go on showing the old ones. The rows are replaced before the signal goes out.
void DetailPageController::announceComments()
{
    publishComments();
    Q_EMIT commentsChanged();
}

namespace {
// The title page on top of the stack, as the card quick actions see it.
class TopTitlePageSync : public DetailPageSync
{
public:
    QString currentTag() const override
    {
        // The page is looked up at each call and no pointer is kept, so a closed page cannot be
        // reached through a stale one. With no page the tag is empty and the setters do nothing.
        DetailPageController *page = ControllerRegistry::instance().find<DetailPageController>();
        return page ? page->tagText() : QString();
    }
    void setLiked(bool liked) override
    {
        if (DetailPageController *page = ControllerRegistry::instance().find<DetailPageController>())
            page->setLiked(liked);
    }
    void setBookmarked(bool bookmarked) override
    {
        if (DetailPageController *page = ControllerRegistry::instance().find<DetailPageController>())
            page->setBookmarked(bookmarked);
    }
};
} // namespace

void registerTitlePageRow(ServiceRegistry &registry)
{
    registerTitleDetailRow(registry);
    registry.put<DetailPageSync>(std::make_shared<TopTitlePageSync>());
}

void DetailPageController::setBookmarked(bool value)
{
    m_isBookmarked = value;
    Q_EMIT bookmarkChanged();
}

void DetailPageController::setLiked(bool value)
{
    m_isLiked = value;
    Q_EMIT likeChanged();
}

void DetailPageController::resetComments()
{
    m_comments.clear();
    // Lowering this flag lets loadCommentsOnce() run again for the next title.
    m_commentsRequested = false;
    m_commentsLoaded = false;
    // Cleared here because a request still waiting will be dropped by its sequence check and
    // returns before it would clear the flag itself.
    m_commentsLoading = false;
    // A comments answer still on the way belongs to the title left behind.
    ++m_commentRequestSeq;
    announceComments();
}

// Covers the gallery, the similar titles and the two flags. Seasons and comments are reset
// separately by load() and restore(), which both call this before applyTitleExtras() sets the
// flags anew.
void DetailPageController::resetTitleParts()
{
    // Nothing of the previous title may show (or be toggled) on the next one.
    setGallery(QVariantList());
    setSuggestions(QList<SearchVideo>());
    setBookmarked(false);
    setLiked(false);
}

// --- Load ----------------------------------------------------------------------

QCoro::Task<> DetailPageController::load()
{
    // Each load takes the next number and compares it after the await. If title A loads as 1 and
    // the user opens B, which makes it 2, A's late answer finds 1 against 2 and is dropped, so it
    // cannot overwrite B.
    const quint64 generation = ++m_generation;
    resetComments();
    setSeasonModel(std::nullopt);
    QPointer<DetailPageController> self(this);

    if (m_tag) {
        resetTitleParts();
        const QString tag = *m_tag;
        checkDownloadedFile(tag);
        m_status = PageStatus::loading;
        Q_EMIT updated();
        if (!m_useCase) {
            logError(QStringLiteral("[Detail] no title use case registered"));
            m_status = PageStatus::error;
            Q_EMIT updated();
            co_return;
        }
        const QString userTag = storedUserTag();
        const DataState<Video> answer = co_await m_useCase->getVideoDetail(tag, userTag);
        // Comes before the generation check, which reads a member and needs a live object.
        if (!self)
            co_return;
        if (generation != m_generation) {
            debugLog(QStringLiteral("[Detail] answer for ") + tag + QStringLiteral(" dropped: the page moved on"));
            co_return;
        }
        if (const DataFailed *failed = answer.failure()) {
            // The words "not found" in the error text are all that separates the empty page from
            // the error page, so rewording that message where it is made would change what the
            // user sees.
            if (failed->error.contains(QLatin1String("not found"))) {
                m_status = PageStatus::empty;
            } else {
                debugLog(QStringLiteral("[Detail] title load failed: ") + failed->error);
                m_status = PageStatus::error;
            }
            Q_EMIT updated();
        } else {
            // The title has to be stored before checkSeries(), which reads m_video and not a
            // parameter.
            m_video = answer.value();
            checkSeries();
            const Video title = *m_video;
            if (isPresentText(title.gallery_id))
                startDetached(loadGallery(*title.gallery_id), QStringLiteral("[Detail] gallery"));
            applyTitleExtras(title);
            m_status = PageStatus::success;
            // One past the last entry, because the title just loaded is not in the history itself.
            // With two titles visited the index is 2: back leads to entry 1, and forward is off.
            m_visitedIndex = int(m_visitedTitles.size());
            debugLog(QStringLiteral("Video loaded successfully. History length: %1, Current index: %2")
                         .arg(m_visitedTitles.size())
                         .arg(m_visitedIndex));
            Q_EMIT updated();
        }
    }
    // Reached without a tag and after a failed title load as well; a missing use case or an
    // outdated answer returns earlier and skips the region check.
    if (self)
        co_await checkServiceRegion();
}

// The flags are read from the record only when the title has a gallery id; otherwise they stay
// false, as resetTitleParts() left them. With a gallery, similar titles are loaded in both API
// modes; without one, in v2 mode only. A title without tags asks for none.
void DetailPageController::applyTitleExtras(const Video &title)
{
    const bool withTags = title.tag_data.has_value();
    const QString titleTag = title.tag.value_or(QString());
    if (!isPresentText(title.gallery_id)) {
        // Without a gallery the v2 catalogue still has similar titles; the
        // legacy answer then carries no flags either.
        if (useV2Api() && withTags)
            startDetached(loadSuggestions(tagListText(*title.tag_data), titleTag), QStringLiteral("[Detail] similar"));
        return;
    }
    if (withTags)
        startDetached(loadSuggestions(tagListText(*title.tag_data), titleTag), QStringLiteral("[Detail] similar"));
    setBookmarked(positiveFlag(title.user_bookmarked));
    setLiked(positiveFlag(title.user_liked));
}

QCoro::Task<> DetailPageController::loadGallery(QString galleryId)
{
    if (!m_useCase)
        co_return;
    // Reads the generation without raising it: the gallery belongs to the load that started it and
    // becomes outdated together with it. A failed answer leaves the gallery empty, as the reset
    // made it.
    const quint64 generation = m_generation;
    QPointer<DetailPageController> self(this);
    const DataState<QVariantList> answer = co_await m_useCase->getGallery(galleryId);
    if (!self || generation != m_generation || answer.isFailed())
        co_return;
    setGallery(answer.value());
}

QCoro::Task<> DetailPageController::loadSuggestions(QString tagListText, QString titleTag)
{
    if (!m_useCase)
        co_return;
    const quint64 generation = m_generation;
    QPointer<DetailPageController> self(this);
    QString tags = tagListText;
    // Undoes the brackets of tagListText(): "[a, b]" is sent as "a, b". Brackets inside a tag are
    // removed as well.
    tags.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const DataState<QList<SearchVideo>> answer = co_await m_useCase->getSuggestions(tags, titleTag);
    if (!self || generation != m_generation || answer.isFailed())
        co_return;
    setSuggestions(answer.value());
}

void DetailPageController::checkDownloadedFile(QString titleTag)
{
    // The entry is only consulted: nothing on this page shows it. A failed
    // lookup changes nothing either way.
    if (DownloadEntryLookup *downloads = findSeam<DownloadEntryLookup>()) {
        try {
            downloads->downloadEntry(titleTag);
        } catch (...) {
        }
    }
    Q_EMIT updated();
}

// --- Watch list and favourites ------------------------------------------------

QCoro::Task<> DetailPageController::submitBookmark() { return submitSaved(true); }

QCoro::Task<> DetailPageController::submitLike() { return submitSaved(false); }

QCoro::Task<> DetailPageController::submitSaved(bool watchList)
{
    if (!m_useCase || !m_video || !isPresentText(m_video->tag))
        co_return;
    // Title, tag and generation are taken before the await, so the tables further down get the
    // record that was tapped, whatever the page shows by then.
    const quint64 generation = m_generation;
    const Video title = *m_video;
    const QString tag = *title.tag;
    const bool current = watchList ? m_isBookmarked : m_isLiked;
    // The action follows the flag on screen, which is not changed yet; a failed request therefore
    // leaves nothing to roll back.
    const QString action = current ? QStringLiteral("remove") : QStringLiteral("add");
    const QString userTag = storedUserTag();
    QPointer<DetailPageController> self(this);
    std::optional<DataState<QString>> answer;
    if (watchList)
        answer = co_await m_useCase->bookmarkVideo(tag, userTag, action);
    else
        answer = co_await m_useCase->favoriteVideo(tag, userTag, action);
    if (answer->isFailed())
        co_return;
    // The server's answer decides, not the action sent: when "add" is answered with "removed", the
    // flag goes off and the local row is deleted.
    const bool removed = answer->value() == kRemoved;
    // The server changed: the local tables follow even when the page has
    // moved to another title (or closed) meanwhile; the flag only while it
    // shows this one. Nothing below reads the controller but the flag.
    if (self && generation == m_generation) {
        if (watchList)
            setBookmarked(!removed);
        else
            setLiked(!removed);
    }
    if (DictionaryDataBaseHelper *tables = locator().find<DictionaryDataBaseHelper>()) {
        const QString json = QString::fromUtf8(QJsonDocument(title.toJson()).toJson(QJsonDocument::Compact));
        // The server has already accepted the change, so a failure of the local tables is logged
        // and does not undo the flag.
        try {
            if (watchList && removed)
                co_await tables->removeBookmark(tag);
            else if (watchList)
                co_await tables->addBookmark(tag, json);
            else if (removed)
                co_await tables->removeFavorite(tag);
            else
                co_await tables->addFavorite(tag, json);
        } catch (...) {
            logWarning(QStringLiteral("[Detail] local tables unavailable: ") + describeException(std::current_exception()));
        }
    }
    // Comes after the awaited table writes, so the home page looks at the stored rows once they
    // have changed.
    if (SavedRowsRefresh *home = locator().find<SavedRowsRefresh>())
        home->hasDataInLocalStorage();
}

// --- In-page history -----------------------------------------------------------

QCoro::Task<> DetailPageController::openInPlace(QString newTag, QString newPlaceholder)
{
    // The title being left is recorded before m_tag is replaced. Only the last entry is compared:
    // after going back to A in a history of just A, opening another title does not add A twice,
    // while A, B, A remains possible.
    if (m_video && isPresentText(m_tag)) {
        const bool repeat = !m_visitedTitles.isEmpty()
            && m_visitedTitles.last().value(QStringLiteral("tag")).toString() == *m_tag;
        if (!repeat)
            m_visitedTitles.append(historyEntry(*m_tag, m_placeholder.value_or(QString()), *m_video));
    }
    m_tag = newTag.isEmpty() ? std::nullopt : std::optional<QString>(newTag);
    m_placeholder = newPlaceholder.isEmpty() ? std::nullopt : std::optional<QString>(newPlaceholder);
    co_await load();
}

// At index 0 the oldest entry is on screen and there is nothing before it.
bool DetailPageController::canGoBack() const { return !m_visitedTitles.isEmpty() && m_visitedIndex > 0; }

bool DetailPageController::canGoForward() const
{
    // With three entries, forward works from index 0 and 1 but not from 2, the last entry, nor
    // from 3, where load() puts a newly opened title.
    return !m_visitedTitles.isEmpty() && m_visitedIndex < m_visitedTitles.size() - 1;
}

bool DetailPageController::showPreviousTitle()
{
    if (m_visitedTitles.isEmpty() || m_visitedIndex <= 0)
        return false;
    --m_visitedIndex;
    return restore(m_visitedIndex, previousTitleMessage());
}

bool DetailPageController::showNextTitle()
{
    if (m_visitedTitles.isEmpty() || m_visitedIndex >= m_visitedTitles.size() - 1)
        return false;
    ++m_visitedIndex;
    return restore(m_visitedIndex, nextTitleMessage());
}

bool DetailPageController::restore(int index, const QString &message)
{
    const QVariantMap entry = m_visitedTitles.at(index);
    // Raised here because this path does not go through load(); answers for the title being left
    // would otherwise still be accepted.
    ++m_generation;
    const QString tag = entry.value(QStringLiteral("tag")).toString();
    const QString placeholder = entry.value(QStringLiteral("placeholder")).toString();
    m_tag = tag.isEmpty() ? std::nullopt : std::optional<QString>(tag);
    m_placeholder = placeholder.isEmpty() ? std::nullopt : std::optional<QString>(placeholder);
    try {
        // The title comes from the stored JSON without a request. Its gallery, similar titles and
        // seasons are not in the entry and are fetched again below.
        m_video = Video::fromJson(entry.value(QStringLiteral("videoDetail")).toMap());
    } catch (...) {
        logWarning(QStringLiteral("[Detail] history entry unreadable: ") + describeException(std::current_exception()));
        m_video.reset();
    }
    m_status = PageStatus::success;
    // Has to come before checkSeries(): loadSeasons() appends to a model it finds, so the previous
    // title's seasons would be mixed with this one's.
    setSeasonModel(std::nullopt);
    resetTitleParts();
    checkSeries();
    if (m_video) {
        const Video title = *m_video;
        if (isPresentText(title.gallery_id))
            startDetached(loadGallery(*title.gallery_id), QStringLiteral("[Detail] gallery"));
        if (title.tag)
            resetComments();
        applyTitleExtras(title);
    }
    Q_EMIT updated();

    if (OverlayHost *overlay = locator().find<OverlayHost>()) {
        OverlayHost::Snack snack;
        snack.view = MySnackBar::view;
        snack.properties.insert(QStringLiteral("message"), message);
        snack.properties.insert(QStringLiteral("title"), QString());
        snack.properties.insert(QStringLiteral("mode"), int(AlertMode::info));
        // The grey of the floating bar (grey 800).
        snack.properties.insert(QStringLiteral("accent"), QColor(0xFF424242));
        snack.properties.insert(QStringLiteral("icon"), QString());
        snack.properties.insert(QStringLiteral("actionLabel"), QString());
        snack.durationMs = 1000;
        overlay->showSnack(std::move(snack));
    }
    return true;
}

// --- Service region ------------------------------------------------------------

QCoro::Task<ServiceRegion> DetailPageController::isInServiceRegion()
{
    // A missing use case, a failed lookup and a blank country all answer unknown, so an outage is
    // not taken for being outside the region; checkServiceRegion() leaves the sign-in alone then.
    if (!m_useCase)
        co_return ServiceRegion::unknown;
    const DataState<LocationModel> answer = co_await m_useCase->getIpLocation();
    if (const DataFailed *failed = answer.failure()) {
        debugLog(QStringLiteral("[Detail] IP location failed: ") + failed->error);
        co_return ServiceRegion::unknown;
    }
    const std::optional<QString> country = answer.value().country;
    if (!country || country->trimmed().isEmpty()) {
        debugLog(QStringLiteral("[Detail] IP location names no country"));
        co_return ServiceRegion::unknown;
    }
    co_return isAllowedRegionCountry(country) ? ServiceRegion::inside : ServiceRegion::outside;
}

QCoro::Task<> DetailPageController::checkServiceRegion()
{
    const bool hasUserTag = localStoreRead(StoredKeys::userTag).isValid();
    // A stored user with the access flag set counts as signed in without a location lookup.
    if (appAccessFlag() == QLatin1String("true") && hasUserTag) {
        co_await localStoreWrite(StoredKeys::logined, true);
        co_return;
    }
    const ServiceRegion region = co_await isInServiceRegion();
    switch (region) {
    case ServiceRegion::inside:
        co_await localStoreWrite(StoredKeys::logined, true);
        break;
    case ServiceRegion::outside:
        // Only a definite country outside the region signs the user out.
        if (localStoreRead(StoredKeys::userTag).isValid())
            co_await localStoreWrite(StoredKeys::userTag, randomAlphanumeric(20));
        co_await localStoreWrite(StoredKeys::logined, false);
        break;
    case ServiceRegion::unknown:
        debugLog(QStringLiteral("[Detail] service region unknown; sign-in left as it was"));
        break;
    }
}

void DetailPageController::clearPendingPushForTag(const QString &pageTag)
{
    const QVariant stored = readStoredValue(kNotifData);
    // Once cleared, the entry is an empty text and not a map, so a second call stops here.
    if (stored.typeId() != QMetaType::QVariantMap)
        return;
    // A push waiting for another title is kept; both stored values are reset only when its tag is
    // the page's own.
    if (stored.toMap().value(QStringLiteral("tag")).toString() != pageTag)
        return;
    startDetached(localStoreWrite(kHasNotif, false), QStringLiteral("[Detail] pending push"));
    startDetached(localStoreWrite(kNotifData, QString()), QStringLiteral("[Detail] pending push"));
}

// --- Seasons -------------------------------------------------------------------

void DetailPageController::checkSeries()
{
    // A title of type "video", or one without a type, has no seasons to ask for.
    if (!m_video || !m_video->type || *m_video->type == QLatin1String("video"))
        return;
    const Video &title = *m_video;
    QString key;
    // The first text present wins, in the order common tag, tag, id: an empty common tag with the
    // tag "abc" gives "abc". The same key then serves as play-list id and as keyword.
    for (const std::optional<QString> *candidate : {&title.common_tag, &title.tag, &title.id}) {
        if (isPresentText(*candidate)) {
            key = **candidate;
            break;
        }
    }
    if (key.isEmpty())
        return;
    m_playlistId = key;
    m_playlistKeyword = key;
    m_seriesType = *title.type;
    startDetached(loadSeasons(), QStringLiteral("[Detail] seasons"));
}

QCoro::Task<> DetailPageController::loadSeasons()
{
    const quint64 generation = m_generation;
    QPointer<DetailPageController> self(this);
    Q_EMIT updated();
    if (useV2Api() && m_video) {
        // The v2 catalogue is asked by the title's own tag first and the common tag second, the
        // reverse of the order in checkSeries().
        const QString slug = isPresentText(m_video->tag) ? *m_video->tag : m_video->common_tag.value_or(QString());
        if (!slug.isEmpty()) {
            std::optional<SessionModel> model;
            // An error of the catalogue ends here and leaves the model empty, so the play-list
            // request below still gets its turn, as it does when v2 has no seasons.
            try {
                model = co_await fetchV2Seasons(slug);
            } catch (...) {
                debugLog(QStringLiteral("📋 [Playlist] v2 seasons/episodes failed: ")
                         + describeException(std::current_exception()));
            }
            if (!self || generation != m_generation)
                co_return;
            if (model && model->data && !model->data->isEmpty()) {
                setSeasonModel(model);
                Q_EMIT updated();
                co_return;
            }
        }
    }
    Q_EMIT updated();
    // The play-list members still belong to this title: if another one had replaced them during
    // the v2 request, the generation check would have returned already.
    const PlayListParams params = seasonsParams(m_playlistId, m_seriesType, m_playlistKeyword);
    PlayListSeasons *playlist = findSeam<PlayListSeasons>();
    if (!playlist) {
        debugLog(QStringLiteral("📋 [Playlist] no play-list seasons in this build"));
        co_return;
    }
    const DataState<SessionModel> answer = co_await playlist->getSeasons(params);
    if (!self || generation != m_generation)
        co_return;
    if (answer.isSuccess()) {
        // Seasons already present are extended, not replaced: two on the page and three in the
        // answer make five. load() and restore() clear the model first, so what is extended
        // belongs to the same title.
        if (!m_seasonModel) {
            setSeasonModel(answer.value());
        } else {
            SessionModel merged = *m_seasonModel;
            const SessionModel more = answer.value();
            if (!merged.data)
                merged.data.emplace();
            if (more.data)
                merged.data->append(*more.data);
            setSeasonModel(merged);
        }
    }
    Q_EMIT updated();
}

QCoro::Task<std::optional<SessionModel>> DetailPageController::fetchV2Seasons(QString seriesSlug)
{
    V2CatalogService &catalogue = locator().get<V2CatalogService>();
    const QList<QVariantMap> seasons = co_await catalogue.fetchSeasons(seriesSlug);
    // Every season's episodes are asked for at once (tasks start eagerly),
    // then awaited in season order.
    std::vector<QCoro::Task<std::optional<Eposiod>>> requests;
    for (const QVariantMap &season : seasons) {
        // The episodes are requested by season id, so a season without one cannot be filled and is
        // left out.
        if (RecordJson::textFormAt(season, QStringLiteral("id"), QString()).isEmpty())
            continue;
        requests.push_back(v2SeasonOf(season));
    }
    QList<Eposiod> kept;
    // Awaiting in list order keeps the seasons in order whichever answer comes first. If the
    // second of three gives nothing, the first and third are kept.
    for (auto &request : requests) {
        const std::optional<Eposiod> season = co_await std::move(request);
        if (season)
            kept.append(*season);
    }
    // Nothing, rather than an empty model, sends loadSeasons() on to the play-list request.
    if (kept.isEmpty())
        co_return std::nullopt;
    SessionModel model;
    model.status = QStringLiteral("success");
    model.code = QStringLiteral("200");
    model.data = kept;
    co_return model;
}

// The first usable value in the order of the keys wins. Blank texts and the word "null" are passed
// over: with "null" under thumbnailUrl and " a.jpg " under image, the result is "a.jpg".
std::optional<QString> DetailPageController::pickEpisodeThumbnail(const QVariantMap &episode)
{
    static const char *const keys[] = {"thumbnailUrl", "thumbnail_url", "thumbnail", "image",
                                       "posterUrl",    "poster_url",    "stillUrl",  "still_url"};
    for (const char *key : keys) {
        const std::optional<QString> value = RecordJson::textFormAt(episode, QString::fromLatin1(key));
        if (!value)
            continue;
        const QString text = value->trimmed();
        if (!text.isEmpty() && text != QLatin1String("null"))
            return text;
    }
    return std::nullopt;
}

// --- Comments ------------------------------------------------------------------

QCoro::Task<> DetailPageController::loadCommentsOnce()
{
    // A call before the title is there returns without raising the flag, so a later call can still
    // load.
    if (m_commentsRequested || !m_video || !isPresentText(m_video->tag))
        co_return;
    // Raised before the await, so a second call during the request does not fetch the same
    // comments again.
    m_commentsRequested = true;
    const QString tag = *m_video->tag;
    QPointer<DetailPageController> self(this);
    co_await fetchComments(tag);
    // The page may show another title by now; its comments must not be marked as loaded by this
    // one's answer.
    if (!self || !m_video || m_video->tag != std::optional<QString>(tag))
        co_return;
    m_commentsLoaded = true;
    announceComments();
}

QCoro::Task<> DetailPageController::fetchCommentsInto(QString titleTag, bool replace)
{
    if (!m_useCase)
        co_return;
    // Only the latest request may write. If request 4 is answered after request 5 was sent, it is
    // dropped and leaves the loading flag alone, which then belongs to request 5.
    const int sequence = ++m_commentRequestSeq;
    m_commentsLoading = true;
    Q_EMIT commentsChanged();
    QPointer<DetailPageController> self(this);
    const DataState<QList<CommentDataModel>> answer = co_await m_useCase->getComments(titleTag);
    if (!self || sequence != m_commentRequestSeq || !m_video || m_video->tag != std::optional<QString>(titleTag))
        co_return;
    if (answer.isSuccess()) {
        // With 10 comments shown and 10 in the answer, replacing leaves 10 and appending gives 20.
        // A failed answer changes no comments but still ends the loading state below.
        if (replace || m_comments.isEmpty())
            m_comments = answer.value();
        else
            m_comments.append(answer.value());
    }
    m_commentsLoading = false;
    m_commentsLoaded = true;
    announceComments();
}

QCoro::Task<> DetailPageController::addComment(QString text)
{
    // The loading status doubles as a lock: a second send is ignored until the first has finished,
    // including the reload of the list after it.
    if (text.isEmpty() || m_commentSendStatus == PageStatus::loading || !m_useCase || !m_video)
        co_return;
    m_commentSendStatus = PageStatus::loading;
    Q_EMIT commentsChanged();
    const QString tag = m_video->tag.value_or(QString());
    const QString userTag = storedUserTag();
    QPointer<DetailPageController> self(this);
    const DataState<QString> answer = co_await m_useCase->addComment(tag, userTag, text);
    if (!self)
        co_return;
    if (answer.isSuccess()) {
        // Marks the comments as requested before the reload, so a first-visibility load arriving
        // meanwhile does not start a second fetch.
        m_commentsRequested = true;
        m_commentsLoaded = true;
        // The list on screen stays until the fresh first page replaces it; a
        // failed reload leaves it.
        co_await fetchCommentsInto(tag, true);
        // The reload was another await, so the page may have been closed since the last check.
        if (!self)
            co_return;
        m_commentSendStatus = PageStatus::success;
        Q_EMIT commentsChanged();
        // The success status lasts less than one turn of the event loop;
        // the composer learns of it here.
        Q_EMIT commentPosted();
        MySnackBar::showTitled(QStringLiteral("موفق"), QStringLiteral("نظر شما ثبت شد"));
    } else {
        m_commentSendStatus = PageStatus::error;
        const QString error = answer.failure()->error;
        MySnackBar::showTitled(QStringLiteral("خطا"), error.isEmpty() ? QStringLiteral("ثبت نظر انجام نشد") : error);
    }
    // Both outcomes return to the idle status once their message has been shown, which leaves the
    // composer ready for another comment.
    m_commentSendStatus = PageStatus::empty;
    Q_EMIT commentsChanged();
}

// --- View handlers -------------------------------------------------------------

void DetailPageController::toggleBookmark() { startDetached(submitBookmark(), QStringLiteral("[Detail] watch list")); }

void DetailPageController::toggleLike() { startDetached(submitLike(), QStringLiteral("[Detail] favourite")); }

void DetailPageController::openTitleInPlace(const QString &newTag, const QString &newPlaceholder)
{
    // The coroutine takes its texts by value, so they outlive the caller's references while the
    // load is waiting.
    startDetached(openInPlace(newTag, newPlaceholder), QStringLiteral("[Detail] open in place"));
}

void DetailPageController::requestComments()
{
    // Can be called repeatedly: loadCommentsOnce() returns at once when this title's comments were
    // already requested.
    startDetached(loadCommentsOnce(), QStringLiteral("[Detail] comments"));
}

void DetailPageController::postComment(const QString &text)
{
    // A double tap sends one comment, as addComment() sets its loading status before its first
    // await and refuses a second call.
    startDetached(addComment(text), QStringLiteral("[Detail] comment"));
}
