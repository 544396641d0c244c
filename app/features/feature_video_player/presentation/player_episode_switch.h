#pragma once

#include <QObject>
#include <QCoro/QCoroTask>

struct PlayerPageContext;
class PlayerPlaybackWatch;
class PlayerProgressReport;
class PlayerResumePrompt;
class PlayerSeriesCatalog;
class PlayerStreamSource;

// Moving a player page to another episode, or back to the start of the one
// that plays. One move at a time; a switch that fails goes back to the
// previous episode at its position, with its session.
class PlayerEpisodeSwitch : public QObject
{
    Q_OBJECT

public:
    // How long after a switch next, previous and further switches wait.
    static constexpr qint64 switchSettleMs = 1500;
    // How long after a replay's seek next, previous and further replays wait.
    static constexpr qint64 replaySettleMs = 800;

    PlayerEpisodeSwitch(PlayerPageContext &page, PlayerStreamSource &stream, PlayerResumePrompt &resume,
                        PlayerPlaybackWatch &watch, PlayerProgressReport &progress, PlayerSeriesCatalog &catalog,
                        QObject *parent = nullptr);

    void playNextEpisode();
    void playPreviousEpisode();
    // Seasons without a list are flattened first; the episode that plays and
    // an index out of range do nothing.
    void playEpisodeAt(int index);
    QCoro::Task<> switchToEpisode(int index);
    // Plays the current episode again from its start: the countdown ends,
    // the completion bookkeeping and the progress samples start afresh, and
    // next, previous and further replays wait until the seek has settled.
    QCoro::Task<> replayFromStart();

Q_SIGNALS:
    void changed();

private:
    struct Attempt;

    void beginSwitch();
    QCoro::Task<QString> findEpisodeStream(Attempt &attempt);
    void takeEpisode(const Attempt &attempt, const QString &url);
    QCoro::Task<bool> openEpisode(Attempt &attempt, QString url);
    QCoro::Task<> rollBack(const Attempt &attempt, QString error);
    QCoro::Task<> settle(const Attempt &attempt);
    void finishSwitch();

    PlayerPageContext &m_page;
    PlayerStreamSource &m_stream;
    PlayerResumePrompt &m_resume;
    PlayerPlaybackWatch &m_watch;
    PlayerProgressReport &m_progress;
    PlayerSeriesCatalog &m_catalog;
};
