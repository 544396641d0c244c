#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QCoro/QCoroTask>

struct PlayerPageContext;

// The "continue from the last position" card of a player page: where the
// title was left (the history, else the manifest), when the card shows,
// the seek it offers and the title's remembered dismissal.
class PlayerResumePrompt : public QObject
{
    Q_OBJECT

public:
    // Positions at or under this many seconds are not offered.
    static constexpr int resumeThresholdSec = 30;

    explicit PlayerResumePrompt(PlayerPageContext &page, QObject *parent = nullptr);

    bool showResumeButton() const { return m_showResumeButton; }
    int resumeTargetSec() const { return m_resumeTargetSec; }
    int resumeAt() const { return m_resumeAtSec; }
    // Where the title was left, in seconds (0 for the start).
    void setResumeAt(int seconds) { m_resumeAtSec = seconds; }
    const QVariantList &history() const { return m_history; }

    // Reads where the title was left from its watch history: the last
    // entry's "vid_time"; an empty history gives the title's last session
    // time; a row this version cannot read counts as no history.
    QCoro::Task<> loadResumePoint();
    // The playback starts: the dismissal is read and a party's playback
    // never offers the card. Answers whether the card waits for playing.
    bool beginWatching();
    void onPlaying(bool playing);
    // Every position (in whole seconds); `newSecond` for the first of a
    // second. Passing a dismissed point clears the dismissal.
    void onPosition(qint64 seconds, bool newSecond);
    // A new stream opens: the card may show again.
    void rearm() { m_promptShown = false; }

    void show();
    // The card goes without a seek (the next-episode prompt takes its place,
    // or the episode changes).
    void withdraw();
    // The card's seek to the resume point; a party guest without control
    // rights only hears that the host decides.
    void resumePlayback();
    // Closed or left alone: remembered for the title.
    void hide();

Q_SIGNALS:
    void changed();

private:
    QString dismissedKey() const;
    bool due() const;

    PlayerPageContext &m_page;
    bool m_showResumeButton = false;
    int m_resumeTargetSec = 0;
    bool m_promptShown = false;
    bool m_applied = false;
    int m_resumeAtSec = 0;
    bool m_dismissed = false;
    bool m_skipResume = false;
    QVariantList m_history;
    QVariantMap m_historyLast;
};
