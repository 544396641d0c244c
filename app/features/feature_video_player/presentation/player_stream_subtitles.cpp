/*
 * Turns the subtitle files named by the page's manifest into text tracks on the engine, once for
 * each media it loads. A known duration starts a load, which fetches, cleans and adds the files in
 * turn, then publishes the tracks and restores the viewer's choice. The media counter ties the
 * steps together: a load remembers the number it began with and gives up once the counter has
 * moved on. Selections are recorded only while the published tracks belong to the current media.
 */
#include "app/features/feature_video_player/presentation/player_stream_subtitles.h"

#include "app/features/feature_video_player/domain/subtitle_spam_filter.h"
#include "app/features/feature_video_player/presentation/player_page_context.h"
#include "app/features/feature_video_player/presentation/player_subtitle_files.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/debug_log.h"
#include "platform/http_client.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QPointer>
#include <QSet>

PlayerStreamSubtitles::PlayerStreamSubtitles(PlayerPageContext &page, QObject *parent) : QObject(parent), m_page(page)
{
}

void PlayerStreamSubtitles::attach()
{
    // A second call while subscribed changes nothing. A call made before the engine exists
    // subscribes to nothing, so it can be repeated later.
    if (m_durationSubscription)
        return;
    PlayerEngine *engine = m_page.engine.existing();
    if (!engine)
        return;
    m_durationSubscription = connect(engine, &PlayerEngine::durationChanged, this,
                                     [this](qint64 duration) { onDuration(duration); });
    m_selectedSubscription = connect(engine, &PlayerEngine::selectedTracksChanged, this,
                                     [this](const PlayerSelectedTracks &selected) { onSelected(selected); });
    // The media may have loaded before the page followed the engine.
    if (engine->duration() > 0)
        onDuration(engine->duration());
}

void PlayerStreamSubtitles::detach()
{
    disconnect(m_durationSubscription);
    disconnect(m_selectedSubscription);
    // Moving the counter on makes a running load stop at its next check, and makes onSelected
    // ignore selections until a new load has finished.
    ++m_media;
}

void PlayerStreamSubtitles::onDuration(qint64 durationMs)
{
    // Opening a media clears the duration; the next one known is the new
    // media's.
    if (durationMs <= 0) {
        // Repeated zero durations count as one change of media, because the flag is already down
        // after the first.
        if (m_mediaLoaded) {
            m_mediaLoaded = false;
            ++m_media;
            m_tracks.clear();
        }
        return;
    }
    // A duration that changes during playback, say from 60000 to 66000, must not add the same
    // files twice.
    if (m_mediaLoaded)
        return;
    m_mediaLoaded = true;
    startDetached(loadInto(m_media), QStringLiteral("stream subtitles"));
}

void PlayerStreamSubtitles::onSelected(const PlayerSelectedTracks &selected)
{
    // Before the tracks are in, the engine's choice is the new media's
    // default, not the viewer's.
    if (m_tracksFor != m_media)
        return;
    const PlayerTrack &chosen = selected.subtitle;
    if (chosen.isNo()) {
        m_choice.reset();
        return;
    }
    // The id identifies the track within this media; its title and language are what is kept, to
    // find its counterpart in the next one.
    for (const PlayerTrack &track : std::as_const(m_tracks)) {
        if (track.id == chosen.id) {
            m_choice = Choice{track.title, track.language};
            return;
        }
    }
    // Another track of the media: none of the session's files is chosen.
    m_choice.reset();
}

QCoro::Task<> PlayerStreamSubtitles::loadInto(int media)
{
    const std::optional<PlaybackManifest> &manifest = m_page.content.manifest;
    if (!manifest || manifest->subtitles.isEmpty())
        co_return;
    // The list is copied because the page may replace its manifest while this coroutine is
    // suspended.
    const QList<SubtitleTrackInfo> files = manifest->subtitles;
    QPointer<PlayerStreamSubtitles> self(this);
    QList<PlayerTrack> added;
    QSet<QString> seen;
    for (const SubtitleTrackInfo &file : files) {
        // Addresses are compared after trimming, so a file listed twice gives one track, with the
        // label of its first entry.
        const QString url = file.url.value_or(QString()).trimmed();
        if (url.isEmpty() || seen.contains(url))
            continue;
        seen.insert(url);
        const std::optional<QString> text = co_await cleanedText(url);
        // The object may be gone after the wait, so `self` is tested before any member is read.
        // The file is awaited before the next one starts, which keeps the tracks in the manifest's
        // order.
        if (!self || m_media != media || m_page.flags.disposed)
            co_return;
        if (!text)
            continue;
        QPointer<PlayerEngine> engine = m_page.engine.existing();
        if (!engine)
            co_return;
        const QString title = file.label.value_or(QString()).trimmed();
        const QString language = file.language.value_or(QString()).trimmed();
        try {
            const PlayerTrack track = co_await engine->addDataSubtitleTrack(*text, title, language);
            if (!self || m_media != media)
                co_return;
            added.append(track);
        } catch (...) {
            // One track that the engine refuses does not end the load; the remaining files are
            // still tried.
            if (!self)
                co_return;
            debugLog(QStringLiteral("🎬 [Playback] subtitle track not added: ")
                     + describeException(std::current_exception()));
        }
    }
    // A failed add skips the check inside the try, so the media may have changed during the last
    // file.
    if (m_media != media)
        co_return;
    // The tracks and their media number are set together, before any selection below, so that
    // onSelected can match the restored track.
    m_tracks = added;
    m_tracksFor = media;

    // The viewer's choice on the media before carries over while subtitles
    // are on.
    VideoSettingsController *settings = m_page.satellites.settings;
    // Without a settings controller subtitles count as on, and the track is selected on the engine
    // directly.
    const bool subtitlesOn = settings ? settings->subtitleEnabled : true;
    if (m_choice && subtitlesOn) {
        for (const PlayerTrack &track : std::as_const(m_tracks)) {
            if (track.title != m_choice->title || track.language != m_choice->language)
                continue;
            if (settings)
                settings->selectSubtitleTrack(track);
            else if (PlayerEngine *engine = m_page.engine.existing())
                startDetached(engine->selectSubtitleTrack(track), QStringLiteral("subtitle track"));
            break;
        }
    }
    Q_EMIT tracksLoaded();
}

QCoro::Task<std::optional<QString>> PlayerStreamSubtitles::cleanedText(QString url)
{
    // The stored text is already cleaned, so a hit needs neither a fetch nor the filter. Failed
    // and blank files are not stored.
    const auto known = m_texts.constFind(url);
    if (known != m_texts.constEnd())
        co_return *known;
    QPointer<PlayerStreamSubtitles> self(this);
    try {
        // A client of its own: the file's host gets no app headers.
        HttpClient client;
        RequestOptions options;
        options.responseType = ResponseType::bytes;
        options.connectTimeoutMs = fetchTimeoutMs;
        options.receiveTimeoutMs = fetchTimeoutMs;
        const QVariantMap noQuery;
        const HttpResponse response = co_await client.get(url, noQuery, options);
        // Checked before m_texts is touched, since the page may have closed during the fetch.
        if (!self)
            co_return std::nullopt;
        QString text = decodeSubtitleBytes(response.body, SubtitleEncoding::auto_);
        if (SubtitleSpamFilter *filter = locator().find<SubtitleSpamFilter>())
            text = filter->cleanDocument(text);
        if (text.trimmed().isEmpty()) {
            debugLog(QStringLiteral("🎬 [Playback] subtitle file is empty: ") + urlForLog(url));
            co_return std::nullopt;
        }
        m_texts.insert(url, text);
        co_return text;
    } catch (...) {
        debugLog(QStringLiteral("🎬 [Playback] subtitle file not fetched (%1): %2")
                     .arg(urlForLog(url), describeException(std::current_exception())));
    }
    co_return std::nullopt;
}
