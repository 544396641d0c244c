/*
 * Prepares the season groups for a page's episodes panel and keeps the page's flat episode list in
 * step with them. All lists live in the shared page content; this class itself holds only a cached
 * grouping and a loading flag. A caller asks whether the panel can be offered, starts
 * loadSeriesCatalog when there is nothing to list, and reads the groups again on changed(). Code
 * here that rewrites the lists also drops the cache, since an empty grouping may have been cached
 * before the fetch.
 */
#include "app/features/feature_video_player/presentation/player_series_catalog.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_catalog_service.h"
#include "app/features/feature_video_player/presentation/player_page_context.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QPointer>

PlayerSeriesCatalog::PlayerSeriesCatalog(PlayerPageContext &page, QObject *parent) : QObject(parent), m_page(page) {}

// The flat list in the page content is what episodeIndex points into, so the seasons are used as
// groups only when, laid end to end, they appear to be that same list. The test compares the total
// count and the first id. Seasons of 8 and 10 with a list of 18 starting at the same episode give
// two groups; with a list of 10 they give one untitled group.
QList<Eposiod> PlayerSeriesCatalog::seasonsForPanel()
{
    if (m_panelSeasons)
        return *m_panelSeasons;
    const PlaybackContent &content = m_page.content;
    QList<Eposiod> result;
    const auto single = [&content] {
        Eposiod one;
        one.episoids = content.episodes;
        return one;
    };
    if (!content.seasons.isEmpty()) {
        QList<EpisoidsData> flat;
        for (const Eposiod &season : content.seasons)
            if (season.episoids)
                flat += *season.episoids;
        if (flat.size() == content.episodes.size()
            && (flat.isEmpty() || flat.first().id == content.episodes.first().id))
            result = content.seasons;
        else if (content.episodes.isEmpty())
            result = content.seasons;
        else
            result = {single()};
    } else if (!content.episodes.isEmpty()) {
        result = {single()};
    }
    // An empty result is cached too, so later calls return it until flattenSeasons or
    // loadSeriesCatalog resets the cache.
    m_panelSeasons = result;
    return result;
}

bool PlayerSeriesCatalog::showEpisodesEntry()
{
    if (!seasonsForPanel().isEmpty())
        return true;
    // With no groups yet, a series can still open the panel, which gives loadSeriesCatalog its
    // chance to fill it.
    return m_page.content.isSeriesTitle() && useV2Api();
}

bool PlayerSeriesCatalog::episodesOffered() { return m_page.content.isSeriesTitle() && showEpisodesEntry(); }

void PlayerSeriesCatalog::flattenSeasons()
{
    PlaybackContent &content = m_page.content;
    // An existing list is left alone, because episodeIndex already refers to positions in it.
    if (!content.episodes.isEmpty() || content.seasons.isEmpty())
        return;
    for (const Eposiod &season : std::as_const(content.seasons))
        if (season.episoids)
            content.episodes += *season.episoids;
    m_panelSeasons.reset();
}

// Absent and null values leave the field as constructed. The id goes into both id fields, and no
// quality links are set, so playback of such an episode is started by its id.
EpisoidsData PlayerSeriesCatalog::episodeFromV2(const QVariantMap &json)
{
    EpisoidsData episode;
    const QVariant title = json.value(QStringLiteral("title"));
    if (title.isValid() && !title.isNull())
        episode.title = title.toString();
    const QVariant id = json.value(QStringLiteral("id"));
    if (id.isValid() && !id.isNull()) {
        episode.id = id.toString();
        episode.quality_id = id.toString();
    }
    return episode;
}

namespace {
// A season's title: its own, else "فصل" and its number.
QString seasonTitle(const QVariantMap &season)
{
    // Trimming makes a title of spaces count as missing.
    const QString title = season.value(QStringLiteral("title")).toString().trimmed();
    if (!title.isEmpty())
        return title;
    const QVariant number = season.value(QStringLiteral("seasonNumber"));
    if (number.isValid() && !number.isNull())
        return QStringLiteral("فصل ") + number.toString();
    return QStringLiteral("فصل");
}

// Gives no value when the number is absent, null or not convertible, so the caller can fall back
// on position. The text "3" gives 3, while "S3" gives nothing.
std::optional<qint64> seasonNumber(const QVariantMap &season)
{
    const QVariant number = season.value(QStringLiteral("seasonNumber"));
    if (!number.isValid() || number.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = number.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}
} // namespace

// Results are gathered in local lists and written to the page only after every season has
// answered, so a failed request leaves the content as it was. Seasons are requested one after
// another, and `self` is tested after each await because the object may be deleted meanwhile.
QCoro::Task<> PlayerSeriesCatalog::loadSeriesCatalog()
{
    PlaybackContent &content = m_page.content;
    if (!content.seasons.isEmpty() || !content.episodes.isEmpty() || m_loading || !useV2Api()
        || !content.isSeriesTitle())
        co_return;
    const Video &source = content.sourceVideo;
    const QString slug = source.tag && !source.tag->isEmpty() ? *source.tag : source.common_tag.value_or(QString());
    if (slug.isEmpty())
        co_return;
    QPointer<PlayerSeriesCatalog> self(this);
    // Set before the first await, so a second call during the fetch returns at the guard above.
    m_loading = true;
    Q_EMIT changed();
    try {
        auto catalog = locator().getShared<V2CatalogService>();
        const QList<QVariantMap> seasonMaps = co_await catalog->fetchSeasons(slug);
        if (!self)
            co_return;
        QList<Eposiod> loaded;
        QList<std::optional<qint64>> numbers;
        for (const QVariantMap &season : seasonMaps) {
            const QString id = season.value(QStringLiteral("id")).toString();
            if (id.isEmpty())
                continue;
            const QList<QVariantMap> episodeMaps = co_await catalog->fetchEpisodes(id);
            if (!self)
                co_return;
            if (episodeMaps.isEmpty())
                continue;
            QList<EpisoidsData> list;
            for (const QVariantMap &map : episodeMaps)
                list.append(episodeFromV2(map));
            Eposiod entry;
            entry.title = seasonTitle(season);
            entry.episoids = list;
            loaded.append(entry);
            // Appended together with `loaded`, so the same index means the same season in both
            // lists even when some were left out.
            numbers.append(seasonNumber(season));
        }
        if (!loaded.isEmpty()) {
            content.seasons = loaded;
            content.episodes.clear();
            for (const Eposiod &season : std::as_const(loaded))
                content.episodes += *season.episoids;
            // Without this, seasonsForPanel would go on returning the grouping from before the
            // fetch.
            m_panelSeasons.reset();
            if (content.episodeIndex < 0 || content.episodeIndex >= content.episodes.size())
                content.episodeIndex = 0;
            // The manifest's episode: each season is matched by its own number
            // (its position only when it carries none), so an empty or missing
            // season does not shift the later ones.
            const std::optional<PlaybackManifest> &manifest = content.manifest;
            const qint64 episodeNumber = manifest && manifest->episodeNumber ? *manifest->episodeNumber : 0;
            if (episodeNumber > 0) {
                qint64 before = 0;
                for (int i = 0; i < loaded.size(); ++i) {
                    const qint64 count = loaded.at(i).episoids->size();
                    const qint64 own = numbers.at(i).value_or(i + 1);
                    const bool seasonMatches = !manifest->seasonNumber || *manifest->seasonNumber == own;
                    if (seasonMatches && count >= episodeNumber) {
                        // The index counts across seasons: with 8 episodes in season 1, season 2
                        // episode 3 becomes 3 - 1 + 8 = 10. A manifest without a season number
                        // takes the first season long enough to hold the episode. If nothing
                        // matches, the index chosen above stays.
                        content.episodeIndex = int(episodeNumber - 1 + before);
                        break;
                    }
                    before += count;
                }
            }
        }
    } catch (...) {
        if (self)
            debugLog(QStringLiteral("🎬 [Episodes] Failed to load series catalog: ")
                     + describeException(std::current_exception()));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike, so a failed load can be tried again.
    m_loading = false;
    if (!m_page.flags.disposed)
        Q_EMIT changed();
}
