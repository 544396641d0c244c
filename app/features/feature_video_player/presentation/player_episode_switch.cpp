/*
 * Moves the player from one episode to another and puts the previous one back when that fails.
 * switchToEpisode remembers the current state in an Attempt, finds the stream, takes the episode
 * into the page's content and opens it; then settle closes the old session, or rollBack restores
 * the remembered state. The shared switchingEpisode flag is raised before the first wait and
 * lowered last, so a second switch is refused and early engine events are not taken for an
 * episode's end. The steps are coroutines on a page that can close at any wait, so each checks a
 * QPointer to this object before touching members again.
 */
#include "app/features/feature_video_player/presentation/player_episode_switch.h"

#include "app/core/api/v2_playback_service.h"
#include "app/core/services/local_store.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_video_player/domain/player_engine_steps.h"
#include "app/features/feature_video_player/domain/player_stream_cache_profile.h"
#include "app/features/feature_video_player/presentation/player_page_context.h"
#include "app/features/feature_video_player/presentation/player_playback_watch.h"
#include "app/features/feature_video_player/presentation/player_progress_report.h"
#include "app/features/feature_video_player/presentation/player_resume_prompt.h"
#include "app/features/feature_video_player/presentation/player_series_catalog.h"
#include "app/features/feature_video_player/presentation/player_session_controller.h"
#include "app/features/feature_video_player/presentation/player_skip_controller.h"
#include "app/features/feature_video_player/presentation/player_stream_source.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"

#include <QPointer>
#include <QTimer>

namespace {
// The open call and the wait for a duration each have their own limit, so media that never becomes
// ready takes about 30 s to be given up.
constexpr qint64 episodeOpenWaitMs = 15000;
constexpr qint64 episodeReadyWaitMs = 15000;
constexpr qint64 restoreOpenWaitMs = 10000;

// The episode's own link of the highest quality it names (which may be
// empty), none when it names none.
std::optional<QString> ownLink(const EpisoidsData &episode)
{
    for (const std::optional<QString> &link : {episode.quality_1080, episode.quality_720, episode.quality_480,
                                               episode.quality_360, episode.quality_240})
        if (link)
            return link;
    return std::nullopt;
}
} // namespace

// One switch: where it goes, what a failure puts back, and how far it got.
struct PlayerEpisodeSwitch::Attempt
{
    int index = 0;
    int oldIndex = 0;
    std::optional<Video> oldVideo;
    std::optional<QString> oldUrl;
    std::optional<PlaybackManifest> oldManifest;
    std::optional<PlaybackContentTarget> oldTarget;
    std::optional<QString> oldAddition;
    int oldResume = 0;
    std::optional<int> oldMarker;
    PlayerProgressReport::Snapshot oldProgress;
    // Serves twice: rollBack seeks here after reopening the old episode, and settle reports it, in
    // seconds, when it stops the old session.
    qint64 oldPositionMs = 0;
    // The session the switch started, if it started one.
    std::optional<PlaybackManifest> startedManifest;
    // The engine may have let go of the previous episode.
    bool openedNew = false;
};

// The collaborators are held by reference and used after waits, so they must live at least as long
// as this object.
PlayerEpisodeSwitch::PlayerEpisodeSwitch(PlayerPageContext &page, PlayerStreamSource &stream, PlayerResumePrompt &resume,
                                         PlayerPlaybackWatch &watch, PlayerProgressReport &progress,
                                         PlayerSeriesCatalog &catalog, QObject *parent)
    : QObject(parent), m_page(page), m_stream(stream), m_resume(resume), m_watch(watch), m_progress(progress),
      m_catalog(catalog)
{
}

void PlayerEpisodeSwitch::playNextEpisode()
{
    if (m_page.flags.switchingEpisode || !m_page.content.hasNextEpisode())
        return;
    m_watch.hideNextEpisodeButton();
    startDetached(switchToEpisode(m_page.content.episodeIndex + 1), QStringLiteral("episode switch"));
}

void PlayerEpisodeSwitch::playPreviousEpisode()
{
    if (m_page.flags.switchingEpisode || !m_page.content.hasPreviousEpisode())
        return;
    startDetached(switchToEpisode(m_page.content.episodeIndex - 1), QStringLiteral("episode switch"));
}

void PlayerEpisodeSwitch::playEpisodeAt(int index)
{
    // Runs before the bounds check, so `index` is judged against the episode list as it stands
    // after flattening.
    m_catalog.flattenSeasons();
    const PlaybackContent &content = m_page.content;
    if (index < 0 || index >= content.episodes.size() || index == content.episodeIndex)
        return;
    m_watch.hideNextEpisodeButton();
    startDetached(switchToEpisode(index), QStringLiteral("episode switch"));
}

QCoro::Task<> PlayerEpisodeSwitch::switchToEpisode(int index)
{
    const PlaybackContent &content = m_page.content;
    // playEpisodeAt does not look at switchingEpisode itself, so this is the check that stops it
    // from starting a second switch. No wait lies between it and beginSwitch, which raises the
    // flag.
    if (m_page.flags.disposed || m_page.flags.switchingEpisode || index < 0 || index >= content.episodes.size())
        co_return;
    QPointer<PlayerEpisodeSwitch> self(this);
    beginSwitch();
    PlayerEngine *engine = m_page.engine.existing();
    // The values are matched by position, so they must follow the order of Attempt's fields. They
    // are taken before the first wait, because finding the stream can already replace the
    // manifest.
    Attempt attempt{index,
                    content.episodeIndex,
                    content.currentVideo,
                    content.currentStreamUrl,
                    content.manifest,
                    content.manifestTarget,
                    content.additionTitle,
                    m_resume.resumeAt(),
                    m_page.marks.completedEpisodeMarker,
                    m_progress.snapshot(),
                    engine ? engine->position() : 0,
                    std::nullopt,
                    false};
    debugLog(QStringLiteral("🎬 [Episode] Going to episode %1 from %2").arg(index).arg(attempt.oldIndex));

    // A coroutine cannot co_await inside a catch handler, so the exception is kept here and the
    // rollback runs after the block.
    std::exception_ptr failure;
    try {
        const QString url = co_await findEpisodeStream(attempt);
        if (!self)
            co_return;
        takeEpisode(attempt, url);
        const bool carriedOn = co_await openEpisode(attempt, url);
        // False means that this object or the engine went away during a wait. Media that does not
        // become ready throws instead, and that leads to rollBack.
        if (!self || !carriedOn)
            co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString error = describeException(failure);
        if (!self)
            co_return;
        co_await rollBack(attempt, error);
        co_return;
    }
    co_await settle(attempt);
}

void PlayerEpisodeSwitch::beginSwitch()
{
    m_page.flags.switchingEpisode = true;
    // Satellites are reached through pointers that may be null, so each use tests them first. A
    // pending automatic advance is cancelled so that it cannot ask for another episode during this
    // switch.
    if (PlayerSessionController *session = m_page.satellites.session)
        session->cancelAutoNext();
    Q_EMIT changed();
    if (PlayerSkipController *skip = m_page.satellites.skip)
        skip->resetSkipState();
}

QCoro::Task<QString> PlayerEpisodeSwitch::findEpisodeStream(Attempt &attempt)
{
    QPointer<PlayerEpisodeSwitch> self(this);
    // Copied, not referenced: the episode list may change while the stream is being looked up.
    const EpisoidsData episode = m_page.content.episodes.at(attempt.index);
    const std::optional<QString> found = co_await m_stream.episodeStreamUrl(attempt.index, false);
    if (!self)
        co_return QString();
    // The episode's own playback start answered with a session of its own.
    PlaybackContent &content = m_page.content;
    if (content.manifest != attempt.oldManifest && content.manifest) {
        // Noted in the attempt before the URL is checked, so that rollBack can stop the new
        // session even when the empty URL below throws.
        attempt.startedManifest = content.manifest;
        content.manifestTarget = PlaybackContentTarget{QStringLiteral("episode"), episode.id.value_or(QString())};
    }
    // The episode's own link is a fallback for no answer at all; an answer that is empty is not
    // replaced and ends in the exception below.
    const QString url = found ? *found : ownLink(episode).value_or(QString());
    if (url.isEmpty())
        throw std::runtime_error(QStringLiteral("empty playback URL for episode %1").arg(attempt.index).toStdString());
    co_return url;
}

void PlayerEpisodeSwitch::takeEpisode(const Attempt &attempt, const QString &url)
{
    PlaybackContent &content = m_page.content;
    const EpisoidsData episode = content.episodes.at(attempt.index);
    content.episodeIndex = attempt.index;
    content.currentVideo = videoFromEpisode(episode, attempt.oldVideo.value_or(Video{}));
    content.customLink.reset();
    content.currentStreamUrl = url;
    // An untitled episode is named by its number counted from 1: index 4 gives 5, the same number
    // nextEpisodeLabelText shows for it beforehand.
    const QString episodeTitle =
        episode.title ? *episode.title : QStringLiteral("قسمت ") + QString::number(attempt.index + 1);
    content.additionTitle = content.movieTitle() + episodeTitle;
    Q_EMIT changed();

    // Without a session of its own the episode leaves the previous one's
    // manifest, renewals and resume point behind.
    if (!attempt.startedManifest) {
        content.manifest.reset();
        content.manifestTarget.reset();
        m_resume.setResumeAt(0);
        if (PlayerSessionController *session = m_page.satellites.session)
            session->attachManifest(std::nullopt);
    }
    m_resume.withdraw();
    m_watch.hideNextEpisodeButton();
    // The old episode's furthest position and completion marker must not be used to judge the new
    // one. The duration is still unknown here; openEpisode supplies it through restart.
    m_page.marks.reset();
    // A new episode is new content: its progress is counted from zero, from
    // its own media on (the previous episode's may still report a position).
    m_progress.restartBeforeItsMedia();
    debugLog(QStringLiteral("🎬 [Episode] New URL: %1...").arg(shortenForLog(urlForLog(url))));
}

QCoro::Task<bool> PlayerEpisodeSwitch::openEpisode(Attempt &attempt, QString url)
{
    QPointer<PlayerEpisodeSwitch> self(this);
    QPointer<PlayerEngine> engine = m_page.engine.engine();
    co_await applyStreamCacheProfile(engine, PlayerStreamCacheProfile::defaultProfile());
    if (!self || !engine)
        co_return false;
    // Set before the open is awaited, so that an open that throws or times out counts too. A
    // failure before this point, such as an empty URL, leaves it false, and rollBack then does not
    // reopen the old episode.
    attempt.openedNew = true;
    // An open that does not answer in time is judged by the duration below.
    try {
        co_await withTimeout(engine->open(url, true), episodeOpenWaitMs);
    } catch (const TimeoutException &) {
    }
    if (!self || !engine)
        co_return false;
    const bool ready = co_await waitForDuration(engine, episodeReadyWaitMs);
    if (!self)
        co_return false;
    // A duration is the sign that the media can play. Throwing hands the case to rollBack.
    if (!ready || !engine)
        throw std::runtime_error("episode media did not become ready");
    // Begins a new tracking period with the duration now known, so the 10 s during which a
    // completed event is ignored count from here and not from the start of the switch.
    m_page.marks.restart(m_page.engineDurationMs());
    // The counterpart of restartBeforeItsMedia in takeEpisode: from here on, reported positions
    // belong to the new episode.
    m_progress.mediaOpened();
    co_await engine->play();
    co_return !self.isNull();
}

QCoro::Task<> PlayerEpisodeSwitch::rollBack(const Attempt &attempt, QString error)
{
    QPointer<PlayerEpisodeSwitch> self(this);
    debugLog(QStringLiteral("🎬 [Episode] switch to %1 failed: %2").arg(attempt.index).arg(error));
    PlaybackContent &content = m_page.content;
    // The remembered state goes back before the first wait, so the page shows the old episode at
    // once while the engine may still be reopening it. switchingEpisode stays raised until the
    // end.
    content.episodeIndex = attempt.oldIndex;
    content.currentVideo = attempt.oldVideo;
    content.currentStreamUrl = attempt.oldUrl;
    content.manifest = attempt.oldManifest;
    content.manifestTarget = attempt.oldTarget;
    content.additionTitle = attempt.oldAddition;
    m_resume.setResumeAt(attempt.oldResume);
    m_page.marks.completedEpisodeMarker = attempt.oldMarker;
    m_progress.restore(attempt.oldProgress);
    // The session the failed switch started ends; the remembered one is the
    // stored session again and goes on being renewed.
    if (attempt.startedManifest) {
        // Detached, so that stopping the session does not hold up the return to the old episode.
        // Position 0 is passed, as the new episode was never properly watched.
        startDetached(PlayerStreamSource::stopSession(attempt.startedManifest, 0), QStringLiteral("playback stop"));
        if (attempt.oldManifest && !attempt.oldManifest->sessionId.isEmpty())
            startDetached(localStoreWrite(V2PlaybackService::sessionIdKey, attempt.oldManifest->sessionId));
    }
    if (!m_page.flags.disposed) {
        if (PlayerSessionController *session = m_page.satellites.session)
            session->attachManifest(attempt.oldManifest);
        // beginSwitch reset the skip state, so the intro and recap markers are set again from the
        // old manifest, or cleared when there was none.
        if (PlayerSkipController *skip = m_page.satellites.skip)
            skip->setMarkers(attempt.oldManifest ? attempt.oldManifest->intro : std::nullopt,
                             attempt.oldManifest ? attempt.oldManifest->recap : std::nullopt);
        Q_EMIT changed();
        MySnackBar::showMessage(QStringLiteral("قسمت بعدی"),
                                QStringLiteral("بارگذاری قسمت بعدی ناموفق بود؛ لطفاً دوباره تلاش کنید."),
                                AlertMode::error);
    }
    // The previous episode again, where it was.
    if (attempt.openedNew && attempt.oldUrl && !attempt.oldUrl->isEmpty() && !m_page.flags.disposed) {
        // An error while reopening is swallowed, because the code below still has to lower
        // switchingEpisode; otherwise every later switch would be refused.
        try {
            QPointer<PlayerEngine> engine = m_page.engine.engine();
            try {
                co_await withTimeout(engine->open(*attempt.oldUrl, true), restoreOpenWaitMs);
            } catch (const TimeoutException &) {
            }
            if (self && !m_page.flags.disposed && engine) {
                // Position 0 needs no seek, since a freshly opened stream starts there. The
                // pointers are tested again afterwards because the seek is another wait.
                if (attempt.oldPositionMs > 0)
                    co_await safeSeek(engine, attempt.oldPositionMs);
                if (self && !m_page.flags.disposed && engine)
                    co_await engine->play();
            }
        } catch (...) {
        }
    }
    if (!self)
        co_return;
    if (!m_page.flags.disposed) {
        m_page.flags.switchingEpisode = false;
        Q_EMIT changed();
    }
}

QCoro::Task<> PlayerEpisodeSwitch::settle(const Attempt &attempt)
{
    QPointer<PlayerEpisodeSwitch> self(this);
    const PlaybackContent &content = m_page.content;
    // The previous session ends and the new episode is what the stored
    // target (read by the progress reports) names.
    if (content.manifest != attempt.oldManifest && attempt.oldManifest && !attempt.oldManifest->sessionId.isEmpty()
        && (!content.manifest || content.manifest->sessionId != attempt.oldManifest->sessionId))
        startDetached(PlayerStreamSource::stopSession(attempt.oldManifest, attempt.oldPositionMs / 1000),
                      QStringLiteral("playback stop"));
    // Written only for a session this switch started, and only when the episode has an id; an
    // empty id would leave the stored target naming nothing.
    if (attempt.startedManifest && content.manifestTarget && !content.manifestTarget->contentId.isEmpty()) {
        const PlaybackContentTarget target = *content.manifestTarget;
        co_await localStoreWrite(V2PlaybackService::contentIdKey, target.contentId);
        co_await localStoreWrite(V2PlaybackService::contentTypeKey, target.contentType);
        if (!self)
            co_return;
    }
    // The flag stays up for a while after playback starts, so late events of the old media are
    // still ignored. With `this` as the timer's context, the callback does not run once this
    // object is destroyed.
    QTimer::singleShot(switchSettleMs, this, [this] { finishSwitch(); });
    if (!m_page.flags.disposed)
        Q_EMIT changed();
}

void PlayerEpisodeSwitch::finishSwitch()
{
    if (m_page.flags.disposed)
        return;
    m_page.flags.switchingEpisode = false;
    Q_EMIT changed();
}

QCoro::Task<> PlayerEpisodeSwitch::replayFromStart()
{
    if (m_page.flags.switchingEpisode)
        co_return;
    QPointer<PlayerEpisodeSwitch> self(this);
    m_page.flags.switchingEpisode = true;
    if (PlayerSessionController *session = m_page.satellites.session)
        session->cancelAutoNext();
    // The first run left the furthest position near the end, and isFinalCompletion would accept
    // the next completed event because of it. The known duration is kept, as the media is the
    // same.
    m_page.marks.playbackStarted = false;
    m_page.marks.maxPositionSeenMs = 0;
    Q_EMIT changed();
    QPointer<PlayerEngine> engine = m_page.engine.existing();
    const bool seeked = co_await safeSeek(engine, 0);
    // Played again from the start, the title is new content for the
    // progress report: samples kept from the first run would stay ahead of
    // every new one and hold the reports back.
    if (self && seeked)
        m_progress.restart();
    if (engine) {
        // A failed play is ignored so that the flag raised above is still lowered below.
        try {
            co_await engine->play();
        } catch (...) {
        }
    }
    co_await Clock::instance().delay(replaySettleMs);
    if (!self || m_page.flags.disposed)
        co_return;
    // Only a replay that really went back to the start may have its end counted again; after a
    // failed seek the marker stays, and the same end is not counted twice.
    if (seeked)
        m_page.marks.completedEpisodeMarker.reset();
    m_page.flags.switchingEpisode = false;
    Q_EMIT changed();
}
