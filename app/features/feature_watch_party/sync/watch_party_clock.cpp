/*
 * Estimates the server clock's offset from ours by pinging several times and keeping the offset of
 * the quickest reply. Runs write to shared state, not to the clock object, and only after their
 * last ping. Until one succeeds, a plain server timestamp can stand in.
 */
#include "app/features/feature_watch_party/sync/watch_party_clock.h"

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "app/core/api/watch_party_socket_client.h"

#include <QPointer>

qint64 localNowMs() { return Clock::instance().nowMs(); }

WatchPartyClock::Pinger WatchPartyClock::pingerOf(WatchPartySocketClient *socket)
{
    QPointer<WatchPartySocketClient> guarded(socket);
    // The coroutine reads `guarded` from this closure, so the Pinger must outlive its task;
    // runCalibration holds it as a parameter.
    return [guarded]() -> QCoro::Task<std::optional<WatchPartyTimeSample>> {
        if (!guarded)
            co_return std::nullopt;
        co_return co_await guarded->pingTime();
    };
}

QCoro::Task<> WatchPartyClock::calibrate(Pinger ping, int samples)
{
    return runCalibration(m_state, std::move(ping), samples);
}

QCoro::Task<> WatchPartyClock::runCalibration(std::shared_ptr<State> state, Pinger ping, int samples)
{
    qint64 bestRtt = unknownRttMs;
    std::optional<qint64> candidate;
    for (int i = 0; i < samples; ++i) {
        QCoro::Task<std::optional<WatchPartyTimeSample>> pinged = ping();
        const std::optional<WatchPartyTimeSample> sample = co_await std::move(pinged);
        // Strictly less, so the earlier of equal trips wins: 80, 40, 40 keeps the second.
        if (sample && sample->rttMs < bestRtt) {
            bestRtt = sample->rttMs;
            candidate = sample->offsetMs;
        }
        // No pause follows the last ping: 5 samples wait 4 times, 480 ms.
        if (i + 1 < samples)
            co_await Clock::instance().delay(samplePauseMs);
    }
    if (!candidate) {
        debugLog(QStringLiteral("[WatchPartyClock] calibration failed (no ack)"));
        co_return;
    }
    state->serverOffsetMs = *candidate;
    state->bestRttMs = bestRtt;
    state->isCalibrated = true;
    debugLog(QStringLiteral("[WatchPartyClock] calibrated offset=%1ms rtt=%2ms").arg(*candidate).arg(bestRtt));
}

void WatchPartyClock::seedFromServerTime(qint64 serverTimeMs)
{
    // Server time 10500 at local 10000 gives an offset of 500.
    if (!m_state->isCalibrated)
        m_state->serverOffsetMs = serverTimeMs - localNowMs();
}

void WatchPartyClock::startRecalibration(Pinger ping)
{
    const std::shared_ptr<State> state = m_state;
    m_recalibration.start(recalibrationIntervalMs, [state, ping] {
        startDetached(runCalibration(state, ping, 3), QStringLiteral("party clock recalibration"));
    });
}
