/*
 * Turns the engine's signals into what the page does during playback. While attached, each
 * position goes to the page's marks, then to the resume prompt, the progress report, the skip
 * chips and the session, and last decides whether the next-episode prompt shows. A completed event
 * has to pass several checks before it marks the episode as ended and makes the next one due. Both
 * paths meet in the page's marks, which learn from the positions and later judge whether an end is
 * final.
 */
#include "app/features/feature_video_player/presentation/player_playback_watch.h"

#include "app/features/feature_video_player/presentation/player_page_context.h"
#include "app/features/feature_video_player/presentation/player_progress_report.h"
#include "app/features/feature_video_player/presentation/player_resume_prompt.h"
#include "app/features/feature_video_player/presentation/player_session_controller.h"
#include "app/features/feature_video_player/presentation/player_skip_controller.h"
#include "app/features/feature_video_player/presentation/player_stream_subtitles.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/debug_log.h"

#include <QPointer>

#include <cmath>

PlayerPlaybackWatch::PlayerPlaybackWatch(PlayerPageContext &page, PlayerResumePrompt &resume,
                                         PlayerProgressReport &progress, PlayerStreamSubtitles &subtitles,
                                         QObject *parent)
    : QObject(parent), m_page(page), m_resume(resume), m_progress(progress), m_subtitles(subtitles)
{
}

// detach() also calls into m_subtitles, which is held by reference, so that object has to outlive
// this one.
PlayerPlaybackWatch::~PlayerPlaybackWatch() { detach(); }

void PlayerPlaybackWatch::attach()
{
    // A second round of connections would handle every position and every completed event twice.
    if (m_attached)
        return;
    m_attached = true;
    PlayerEngine *engine = m_page.engine.engine();
    if (m_resume.beginWatching()) {
        m_playingSubscription = connect(engine, &PlayerEngine::playingChanged, this,
                                        [this](bool playing) { m_resume.onPlaying(playing); });
    }
    m_completedSubscription = connect(engine, &PlayerEngine::completedChanged, this,
                                      [this](bool completed) { onPlaybackCompleted(completed); });
    m_positionSubscription = connect(engine, &PlayerEngine::positionChanged, this,
                                     [this](qint64 position) { onPosition(position); });
    m_subtitles.attach();
}

void PlayerPlaybackWatch::detach()
{
    // Disconnecting a connection that was never made or is already cut only returns false, so
    // these calls need no check of m_attached, nor of whether the playing state was followed.
    disconnect(m_positionSubscription);
    disconnect(m_playingSubscription);
    disconnect(m_completedSubscription);
    m_subtitles.detach();
    m_attached = false;
}

void PlayerPlaybackWatch::onPosition(qint64 positionMs)
{
    m_page.marks.notePosition(positionMs);
    // Whole seconds, rounded down: 59,999 ms is second 59. Of several positions within one second
    // the first alone is new; a jump back is new too.
    const qint64 s = positionMs / 1000;
    const bool newSecond = s != m_lastSecond;
    m_lastSecond = s;
    m_resume.onPosition(s, newSecond);
    m_progress.onPosition(s);

    const PlayerSatellites &satellites = m_page.satellites;
    if (satellites.skip)
        satellites.skip->updateSkipChips(s);
    if (satellites.session)
        satellites.session->onUserInteraction();

    // A duration of 0 does not overwrite the last known one, which the progress report sends with
    // its samples.
    PlayerEngine *engine = m_page.engine.existing();
    if (engine && engine->duration() > 0)
        m_page.marks.knownDurationMs = engine->duration();

    if (!m_page.flags.busy() && engine) {
        // The prompt needs media of 60 s or more with 1 to 30 s left: for d = 1200 that is second
        // 1170 to 1199. At s = d it is too late, and the completed event takes over.
        const qint64 d = engine->duration() / 1000;
        if (d >= 60 && s >= qint64(std::ceil(double(d) * 0.05)) && d - s <= 30 && s < d)
            showNextEpisodePrompt();
    }
}

bool PlayerPlaybackWatch::isFinalCompletion() const
{
    const PlayerEngine *engine = m_page.engine.existing();
    return m_page.marks.isFinalCompletion(engine ? engine->position() : 0, engine ? engine->duration() : 0);
}

void PlayerPlaybackWatch::onPlaybackCompleted(bool completed)
{
    if (!completed || m_page.flags.busy())
        return;
    const PlaybackContent &content = m_page.content;
    // The marker holds the episode counted last, so a repeated completed event for it does
    // nothing.
    if (m_page.marks.completedEpisodeMarker && *m_page.marks.completedEpisodeMarker == content.episodeIndex)
        return;
    if (!isFinalCompletion()) {
        const PlayerEngine *engine = m_page.engine.existing();
        debugLog(QStringLiteral("🎬 [Episode] Ignored non-final completed event (pos=%1s, max=%2s, duration=%3s)")
                     .arg((engine ? engine->position() : 0) / 1000)
                     .arg(m_page.marks.maxPositionSeenMs / 1000)
                     .arg((engine ? engine->duration() : 0) / 1000));
        return;
    }
    // Set after the finality check, so that an ignored early event leaves the episode's real end
    // still to be counted.
    m_page.marks.completedEpisodeMarker = content.episodeIndex;
    PlayerSessionController *session = m_page.satellites.session;
    if (session)
        session->countFinalCompletion();
    if (session && content.hasNextEpisode() && autoPlayNextEnabled()) {
        if (!m_nextEpisodeLabel)
            m_nextEpisodeLabel = content.nextEpisodeLabelText();
        // The countdown may finish after this object is gone; the guarded pointer is null by then
        // and nothing is emitted.
        QPointer<PlayerPlaybackWatch> self(this);
        session->startAutoNextCountdown([self] {
            if (self)
                Q_EMIT self->nextEpisodeDue();
        });
        return;
    }
    if (content.episodes.isEmpty())
        return;
    // With a session the countdown branch has already returned, so this emits for a page without
    // one: the next episode is due at once.
    if (autoPlayNextEnabled() && content.hasNextEpisode())
        Q_EMIT nextEpisodeDue();
}

bool PlayerPlaybackWatch::autoPlayNextEnabled() const
{
    // A page without settings counts as having auto-play on.
    if (const VideoSettingsController *settings = m_page.satellites.settings)
        return settings->autoPlayNext;
    return true;
}

void PlayerPlaybackWatch::showNextEpisodePrompt()
{
    // Called for each position in the last seconds; while the button shows, the return keeps the
    // signal from repeating.
    if (!m_page.content.hasNextEpisode() || m_showNextEpisodeButton)
        return;
    m_resume.withdraw();
    m_nextEpisodeLabel = m_page.content.nextEpisodeLabelText();
    m_showNextEpisodeButton = true;
    Q_EMIT nextEpisodeChanged();
}

void PlayerPlaybackWatch::hideNextEpisodeButton()
{
    m_showNextEpisodeButton = false;
    m_nextEpisodeLabel.reset();
    Q_EMIT nextEpisodeChanged();
}

void PlayerPlaybackWatch::clearNextEpisodePrompt()
{
    m_showNextEpisodeButton = false;
    m_nextEpisodeLabel.reset();
}
