#pragma once

#include "app/core/models/playback_manifest.h"
#include "toolkit/clock_timer.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Keeps one page's playback session going: the manifest, the token renewal
// schedule and the auto-next countdown. At creation and after resetForPage
// everything is off.
//
// Renewal: 120 s before the manifest's expiry (at once when that moment has
// passed) the session is renewed; an empty answer is tried again after 10 s,
// an error after 15 s, until three fail in a row. The renewal names the
// manifest's own session and token. After a successful renewal the next one
// waits at least 30 s, so a short-lived token or a clock running ahead cannot
// turn renewals into a request loop.
class PlayerSessionController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Registered by the player page.")
    Q_PROPERTY(bool autoNextVisible READ autoNextVisible NOTIFY autoNextChanged)
    Q_PROPERTY(int autoNextSeconds READ autoNextSeconds NOTIFY autoNextChanged)
    Q_PROPERTY(bool weakNetwork READ weakNetwork NOTIFY weakNetworkChanged)

public:
    explicit PlayerSessionController(QObject *parent = nullptr);
    ~PlayerSessionController() override;

    bool autoNextVisible() const { return m_autoNextVisible; }
    int autoNextSeconds() const { return m_autoNextSeconds; }
    bool weakNetwork() const { return m_weakNetwork; }

    std::optional<PlaybackManifest> manifest;
    int renewFailures = 0;
    int autoNextToken = 0;
    // Consecutive final completions (the still-watching count).
    int stillWatchingCount = 0;
    // Run (and awaited) when a renewal changed the stream URL.
    std::function<QCoro::Task<>(PlaybackManifest)> onRenewed;

    bool hasRenewalTimer() const { return m_renewalTimer.isActive(); }
    qint64 renewalDelayMs() const { return m_renewalTimer.interval(); }
    bool hasCountdownTimer() const { return m_countdownTimer.isActive(); }

    static constexpr qint64 renewLeadMs = 120000;
    static constexpr qint64 emptyRetryMs = 10000;
    static constexpr qint64 errorRetryMs = 15000;
    static constexpr qint64 minRenewGapMs = 30000;
    static constexpr int maxRenewFailures = 3;

    // The manifest of the session (none stops renewals); failures back to 0.
    void attachManifest(std::optional<PlaybackManifest> manifest);
    // Replaces the renewal timer from the manifest's expiry. `afterRenewal`
    // keeps the next renewal at least 30 s away.
    void scheduleRenewal(const std::optional<PlaybackManifest> &manifest, bool afterRenewal = false);
    QCoro::Task<> renewToken();

    // Shows 5, 4, 3, 2, 1 and runs `action` 5 s after the start unless a
    // cancel or a newer countdown came first.
    void startAutoNextCountdown(std::function<void()> action);
    void cancelAutoNext();
    // The viewer (or playback going on) shows someone is there.
    void onUserInteraction() { stillWatchingCount = 0; }
    // Counts one final completion; answers whether the still-watching prompt
    // is due (with the count starting again at 3, it never is).
    bool countFinalCompletion();
    // The start of a page: flags off, countdown cancelled, counters 0,
    // renewal callback and manifest cleared, renewal timer cancelled.
    void resetForPage();

Q_SIGNALS:
    void autoNextChanged();
    void weakNetworkChanged();

private:
    bool m_autoNextVisible = false;
    int m_autoNextSeconds = 5;
    bool m_weakNetwork = false;
    void retryRenewal(qint64 ms);
    void countdownTick(int generation);

    ClockTimer m_renewalTimer;
    ClockTimer m_countdownTimer;
    std::function<void()> m_autoNextAction;
};
