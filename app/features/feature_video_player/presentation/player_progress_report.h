#pragma once

#include <QList>
#include <QObject>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

struct PlayerPageContext;

// The progress of what plays as the service and the watch history see it: a
// sample ("vid_time", "timestamp") every tenth second of the media, a report
// once the newest sample is 30 s past the last reported one, and the
// title's watch-history entry after each report.
class PlayerProgressReport : public QObject
{
    Q_OBJECT

public:
    explicit PlayerProgressReport(PlayerPageContext &page, QObject *parent = nullptr);

    const QList<QVariantMap> &samples() const { return m_samples; }
    bool isReporting() const { return m_reporting; }

    // The position in whole seconds: a sample on each tenth second (one per
    // "vid_time"), also one passed by while playing, then the report when
    // one is due.
    void onPosition(qint64 seconds);
    // The largest step between two positions that still counts as playing
    // (a seek moves further).
    static constexpr qint64 maxPlayedStepSeconds = 3;
    // Reports when due, then writes the title's watch-history entry (also
    // when the report failed, so continue-watching goes on while the service
    // is down). A failed report is tried again from the next sample on.
    QCoro::Task<> reportIfDue();
    // New content: no samples, nothing reported yet.
    void restart();
    // New content whose media opens later (an episode switch takes the
    // episode, then opens its stream): until mediaOpened() the positions
    // are the previous media's, which would sample and report the new
    // content at the old one's place, and they count nothing.
    void restartBeforeItsMedia();
    void mediaOpened();

    // What an episode switch that fails puts back.
    struct Snapshot
    {
        QList<QVariantMap> samples;
        QVariantMap lastSent;
    };
    Snapshot snapshot() const { return {m_samples, m_lastSent}; }
    void restore(const Snapshot &snapshot);

private:
    PlayerPageContext &m_page;
    QList<QVariantMap> m_samples;
    QVariantMap m_lastSent;
    bool m_reporting = false;
    // The newest sample of a report that failed: tried again only from the
    // next sample on.
    std::optional<qint64> m_failedReportAt;
    // The whole second of the last position seen.
    std::optional<qint64> m_lastSecond;
    // Between restartBeforeItsMedia() and mediaOpened().
    bool m_awaitingMedia = false;
    // Moves on with every change of content (restart, restore), so a report
    // that finishes after one leaves the new content's count alone.
    quint64 m_content = 0;
};
