#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <optional>

struct PlayerPageContext;
class PlayerProgressReport;
class PlayerResumePrompt;
class PlayerStreamSubtitles;

// What a player page does as the media plays: it follows the engine's
// position, playing state and end, feeds the resume card, the progress
// samples, the skip chips and the session's subtitle tracks, offers the next episode in the last 30 s and
// tells a real end of the episode from an early completed event.
class PlayerPlaybackWatch : public QObject
{
    Q_OBJECT

public:
    PlayerPlaybackWatch(PlayerPageContext &page, PlayerResumePrompt &resume, PlayerProgressReport &progress,
                        PlayerStreamSubtitles &subtitles, QObject *parent = nullptr);
    ~PlayerPlaybackWatch() override;

    bool showNextEpisodeButton() const { return m_showNextEpisodeButton; }
    // The next-episode prompt's title ("" without one).
    QString nextEpisodeTitle() const { return m_nextEpisodeLabel.value_or(QString()); }

    // Follows the page's engine (once until detached).
    void attach();
    void detach();
    void onPosition(qint64 positionMs);
    // A completed event: a real end counts once per episode, then the next
    // episode is due (after the session's countdown when there is one) when
    // auto-play is on.
    void onPlaybackCompleted(bool completed);
    bool isFinalCompletion() const;

    void showNextEpisodePrompt();
    void hideNextEpisodeButton();
    // A new stream: the prompt goes without a signal of its own.
    void clearNextEpisodePrompt();

Q_SIGNALS:
    void nextEpisodeChanged();
    // The next episode should play now.
    void nextEpisodeDue();

private:
    bool autoPlayNextEnabled() const;

    PlayerPageContext &m_page;
    PlayerResumePrompt &m_resume;
    PlayerProgressReport &m_progress;
    PlayerStreamSubtitles &m_subtitles;
    bool m_attached = false;
    qint64 m_lastSecond = -1;
    bool m_showNextEpisodeButton = false;
    std::optional<QString> m_nextEpisodeLabel;
    QMetaObject::Connection m_positionSubscription;
    QMetaObject::Connection m_playingSubscription;
    QMetaObject::Connection m_completedSubscription;
};
