/*
 * Finds the URL to play, opens it in the engine and keeps the page content in step with the
 * manifest behind it. ensureStreamUrl resolves and stores a URL, and changeDataSource opens it; an
 * episode without a link of its own gets one by starting a playback session. applyManifest hands
 * that session's manifest to the session controller, whose renewals come back through
 * softSwapRenewedManifest. These coroutines write to the shared page content and flags, so they
 * check that this object still exists after awaiting.
 */
#include "app/features/feature_video_player/presentation/player_stream_source.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_playback_service.h"
#include "app/core/services/seams_watch_party.h"
#include "app/features/feature_video_player/domain/player_engine_steps.h"
#include "app/features/feature_video_player/presentation/player_page_context.h"
#include "app/features/feature_video_player/presentation/player_resume_prompt.h"
#include "app/features/feature_video_player/presentation/player_session_controller.h"
#include "app/features/feature_video_player/presentation/player_skip_controller.h"
#include "platform/debug_log.h"
#include "toolkit/service_registry.h"

#include <QPointer>

namespace {
// A free function taking its arguments by value, so both live in the coroutine's own frame and do
// not depend on the callback object that started it. If the source is already gone, nothing
// happens.
QCoro::Task<> softSwapOf(QPointer<PlayerStreamSource> source, PlaybackManifest renewed)
{
    if (source)
        co_await source->softSwapRenewedManifest(std::move(renewed));
}
} // namespace

PlayerStreamSource::PlayerStreamSource(PlayerPageContext &page, PlayerResumePrompt &resume, QObject *parent)
    : PlayerQualityTarget(parent), m_page(page), m_resume(resume)
{
}

// Makes a manifest the page's current one and spreads its parts to the controllers that exist. An
// empty stream URL leaves the current URL in place.
void PlayerStreamSource::applyManifest(const PlaybackManifest &next)
{
    m_page.content.manifest = next;
    if (!next.streamUrl.isEmpty())
        m_page.content.currentStreamUrl = next.streamUrl;
    if (PlayerSkipController *skip = m_page.satellites.skip)
        skip->setMarkers(next.intro, next.recap);
    if (PlayerSessionController *session = m_page.satellites.session) {
        QPointer<PlayerStreamSource> self(this);
        // Set before attachManifest, which starts a renewal at once when the manifest is already
        // within its lead time.
        session->onRenewed = [self](PlaybackManifest renewed) { return softSwapOf(self, std::move(renewed)); };
        session->attachManifest(next);
    }
    // Short positions are not worth a resume and leave the prompt's state unchanged.
    if (next.resumePositionSec > PlayerResumePrompt::resumeThresholdSec)
        m_resume.setResumeAt(int(next.resumePositionSec));
}

// Moves playback to a renewed URL while keeping position and play state. The content is updated
// first, so it holds the new URL and expiry even when reopening fails. Failures are logged and not
// passed on to the renewal that called this.
QCoro::Task<> PlayerStreamSource::softSwapRenewedManifest(PlaybackManifest renewed)
{
    if (renewed.streamUrl.isEmpty() && !renewed.expiresAt)
        co_return;
    QPointer<PlayerStreamSource> self(this);
    PlaybackContent &content = m_page.content;
    const QString current = content.playingStreamUrl();
    // A renewal without a URL keeps the playing one, which then compares equal below and avoids a
    // reopen.
    const QString target = !renewed.streamUrl.isEmpty() ? renewed.streamUrl : current;
    if (content.manifest) {
        // The page's manifest keeps its other fields, such as markers and session id; only expiry,
        // token and URL come from the renewal.
        PlaybackManifest merged = *content.manifest;
        merged.expiresAt = renewed.expiresAt;
        if (!renewed.playbackToken.isEmpty())
            merged.playbackToken = renewed.playbackToken;
        merged.streamUrl = target;
        content.manifest = merged;
    } else {
        content.manifest = renewed;
    }
    content.currentStreamUrl = target;
    if (!current.isEmpty() && current == target) {
        debugLog(QStringLiteral("🎬 [Playback] Token renewed in-place (no reopen)"));
        co_return;
    }
    if (target.isEmpty())
        co_return;

    // The party's drift correction must not take the reopen for a seek.
    if (WatchPartyStreamSwap *party = locator().find<WatchPartyStreamSwap>())
        party->setStreamSwapping(true);
    m_page.flags.openingMedia = true;
    m_page.marks.reset();
    try {
        QPointer<PlayerEngine> engine = m_page.engine.engine();
        // Read before the open, since opening a new source replaces both values.
        const qint64 position = engine->position();
        const bool playing = engine->playing();
        co_await engine->open(target, playing);
        // Thrown to leave the remaining steps and reach the shared cleanup after the catch.
        if (!self || !engine)
            throw std::runtime_error("player closed during the swap");
        // The seek waits until the new media reports its length, so the old position is applied to
        // a loaded stream.
        co_await waitForDuration(engine);
        if (!self || !engine)
            throw std::runtime_error("player closed during the swap");
        if (position > 0)
            co_await safeSeek(engine, position);
        if (!self)
            co_return;
        m_page.marks.restart(m_page.engineDurationMs());
        debugLog(QStringLiteral("🎬 [Playback] Soft-swapped renewed stream URL"));
    } catch (...) {
        debugLog(QStringLiteral("🎬 [Playback] Soft-swap renew failed: ") + describeException(std::current_exception()));
    }
    // Cleared after success and failure, so a failed swap does not leave the page marked as
    // opening.
    if (self)
        m_page.flags.openingMedia = false;
    if (WatchPartyStreamSwap *after = locator().find<WatchPartyStreamSwap>()) {
        after->setStreamSwapping(false);
        // The party takes the position after the reopen as its new reference, so the jump is not
        // measured against the old one.
        after->rebaselinePosition();
    }
}

// Opens the override, or the current URL when there is none, and seeks to `seconds` if above 0; 90
// becomes 90000 ms for the engine. Unlike the soft swap, a failure reaches the caller.
QCoro::Task<> PlayerStreamSource::changeDataSource(bool playAfter, qint64 seconds, std::optional<QString> urlOverride)
{
    QPointer<PlayerStreamSource> self(this);
    const std::optional<QString> url = urlOverride ? urlOverride : m_page.content.currentStreamUrl;
    debugLog(QStringLiteral("🎥 [Video Player] Changing data source - Episode: %1, SeekTo: %2, URL: %3...")
                 .arg(m_page.content.episodeIndex)
                 .arg(seconds)
                 .arg(shortenForLog(url ? std::optional<QString>(urlForLog(url)) : std::nullopt)));
    m_page.flags.changingSource = true;
    m_page.marks.reset();
    // The exception is held back so that the flag is cleared and changed() is sent before it is
    // rethrown.
    std::exception_ptr failure;
    try {
        QPointer<PlayerEngine> engine = m_page.engine.engine();
        co_await engine->open(url.value_or(QString()), true);
        if (self && engine && seconds > 0)
            co_await safeSeek(engine, seconds * 1000);
        if (self)
            m_page.marks.restart(m_page.engineDurationMs());
        if (self && engine && playAfter)
            co_await engine->play();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        m_page.flags.changingSource = false;
        Q_EMIT changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Callers that arrive while a resolution is running wait for that same one, so one episode does
// not start several playback sessions. Once it is done, the next call resolves afresh.
QCoro::Task<> PlayerStreamSource::ensureStreamUrl()
{
    if (!m_resolving || m_resolving->isDone()) {
        QPointer<PlayerStreamSource> self(this);
        // The pointer is passed as a parameter, not captured, because captures belong to the
        // temporary lambda, which is gone when the coroutine resumes.
        m_resolving = SharedTask<>::start([](QPointer<PlayerStreamSource> me) -> QCoro::Task<> {
            if (!me)
                co_return;
            const QString url = co_await me->resolveStreamUrl();
            if (me)
                me->m_page.content.currentStreamUrl = url;
        }(self));
    }
    // A local copy keeps the shared task usable if m_resolving is replaced or this object is
    // deleted during the wait.
    const SharedTask<> running = *m_resolving;
    co_await running.wait();
}

// An episode list takes precedence over everything else. Without one the order is local file,
// custom link, then the title's links from 1080 down to 240. An empty string means that no URL was
// found.
QCoro::Task<QString> PlayerStreamSource::resolveStreamUrl()
{
    PlaybackContent &content = m_page.content;
    if (!content.episodes.isEmpty()) {
        // An index outside the list falls back to the first episode, and the corrected value is
        // stored for the rest of the page.
        if (content.episodeIndex < 0 || content.episodeIndex >= content.episodes.size())
            content.episodeIndex = 0;
        content.setCurrentEpisodeVideo(content.episodeIndex);
        // Copied because the page may move to another episode during the await.
        const int index = content.episodeIndex;
        const std::optional<QString> url = co_await episodeStreamUrl(index, true);
        if (!url || url->isEmpty()) {
            debugLog(QStringLiteral("🎬 [Episode] No playback URL for episode index %1").arg(index));
            co_return QString();
        }
        co_return *url;
    }
    if (content.localPath && !content.localPath->isEmpty())
        co_return *content.localPath;
    if (!content.currentVideo)
        content.currentVideo = content.sourceVideo;
    if (content.customLink && !content.customLink->isEmpty())
        co_return *content.customLink;
    const Video &video = *content.currentVideo;
    for (const auto &link : {video.quality_1080, video.quality_720, video.quality_480, video.quality_360,
                             video.quality_240}) {
        if (link)
            co_return *link;
    }
    co_return QString();
}

// Tries the custom link if preferred, then the episode's own links, then a v2 playback session.
// The last step has a side effect: it applies the new manifest to the page. Failure of that
// request is logged and gives no value, as does an index outside the list.
QCoro::Task<std::optional<QString>> PlayerStreamSource::episodeStreamUrl(int index, bool preferCustomLink)
{
    const PlaybackContent &content = m_page.content;
    if (index < 0 || index >= content.episodes.size())
        co_return std::nullopt;
    if (preferCustomLink && content.customLink && !content.customLink->isEmpty())
        co_return content.customLink;
    // A copy, so the episode stays valid if the list changes during the request.
    const EpisoidsData episode = content.episodes.at(index);
    for (const auto &link : {episode.quality_1080, episode.quality_720, episode.quality_480, episode.quality_360,
                             episode.quality_240}) {
        if (link) {
            if (!link->isEmpty())
                co_return link;
            // The highest quality present decides alone: if it is an empty string, lower ones are
            // not tried and the v2 request follows.
            break;
        }
    }
    if (useV2Api() && episode.id && !episode.id->isEmpty()) {
        QPointer<PlayerStreamSource> self(this);
        const QString id = *episode.id;
        try {
            auto playback = locator().getShared<V2PlaybackService>();
            const PlaybackManifest answer = co_await playback->start(id, QStringLiteral("episode"));
            if (!self)
                co_return std::nullopt;
            // Applied before returning, so markers and token renewal already belong to the session
            // whose URL is handed out.
            applyManifest(answer);
            if (!answer.streamUrl.isEmpty())
                co_return answer.streamUrl;
        } catch (...) {
            debugLog(QStringLiteral("🎬 [Episode] v2 playback failed for %1: %2")
                         .arg(id, describeException(std::current_exception())));
        }
    }
    co_return std::nullopt;
}

// Takes the manifest by value and names its session in the call, so the page can switch to another
// manifest while the old session is being stopped. Without a session id or a registered service it
// does nothing.
QCoro::Task<> PlayerStreamSource::stopSession(std::optional<PlaybackManifest> of, qint64 positionSeconds)
{
    if (!of || of->sessionId.isEmpty() || !useV2Api() || !locator().isRegistered<V2PlaybackService>())
        co_return;
    auto playback = locator().getShared<V2PlaybackService>();
    const std::optional<QString> session = of->sessionId;
    co_await playback->stop(positionSeconds, session);
}

std::optional<PlaybackManifest> PlayerStreamSource::qualityManifest() const { return m_page.content.manifest; }

// Gives no value when the index points at no episode, as with a title that has no episode list.
std::optional<QualityLinks> PlayerStreamSource::episodeLinks() const
{
    const PlaybackContent &content = m_page.content;
    if (content.episodeIndex < 0 || content.episodeIndex >= content.episodes.size())
        return std::nullopt;
    return QualityLinks::of(content.episodes.at(content.episodeIndex));
}

std::optional<QualityLinks> PlayerStreamSource::titleLinks() const
{
    if (!m_page.content.currentVideo)
        return std::nullopt;
    return QualityLinks::of(*m_page.content.currentVideo);
}

QString PlayerStreamSource::streamUrl() const { return m_page.content.currentStreamUrl.value_or(QString()); }

QString PlayerStreamSource::qualityLabel() const { return m_page.content.currentQualityLabel; }

// Sends no signal, unlike the label setter; changeDataSource sends changed() once it has finished
// with the source.
void PlayerStreamSource::setStreamUrl(const QString &url) { m_page.content.currentStreamUrl = url; }

void PlayerStreamSource::setQualityLabel(const QString &label)
{
    m_page.content.currentQualityLabel = label;
    Q_EMIT changed();
}

// Without a URL this opens the current stream URL, so one stored through setStreamUrl beforehand
// is used.
QCoro::Task<> PlayerStreamSource::reopenStream(bool playAfter, qint64 seconds, std::optional<QString> url)
{
    co_await changeDataSource(playAfter, seconds, std::move(url));
}
