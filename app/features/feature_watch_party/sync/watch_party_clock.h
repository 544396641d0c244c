#pragma once

#include "app/core/models/watch_party_time_sample.h"
#include "toolkit/clock_timer.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class WatchPartySocketClient;

// The local wall clock in whole milliseconds since the epoch.
qint64 localNowMs();

// The estimate of how far the server's clock is from ours, from the round
// trips of the party channel's time ping: the sample with the shortest round
// trip wins. Owned by a sync controller, for as long as it lives.
class WatchPartyClock
{
public:
    // One time sample, or none (no connection, no answer in 3 s, no server
    // time in it).
    using Pinger = std::function<QCoro::Task<std::optional<WatchPartyTimeSample>>()>;

    static constexpr qint64 unknownRttMs = qint64(1) << 30;
    static constexpr qint64 samplePauseMs = 120;
    static constexpr qint64 recalibrationIntervalMs = 45000;

    WatchPartyClock() = default;
    WatchPartyClock(const WatchPartyClock &) = delete;
    WatchPartyClock &operator=(const WatchPartyClock &) = delete;
    ~WatchPartyClock() { stop(); }

    static Pinger pingerOf(WatchPartySocketClient *socket);

    // Takes `samples` pings 120 ms apart; never fails. The fields change
    // together at the end, so of overlapping runs the last to finish wins.
    QCoro::Task<> calibrate(Pinger ping, int samples = 5);
    qint64 serverNowMs() const { return localNowMs() + m_state->serverOffsetMs; }
    // A rough estimate from any server timestamp, until calibrated.
    void seedFromServerTime(qint64 serverTimeMs);
    // Every 45 s a calibration of 3 samples, not awaited.
    void startRecalibration(Pinger ping);
    void stop() { m_recalibration.stop(); }

    qint64 serverOffsetMs() const { return m_state->serverOffsetMs; }
    qint64 bestRttMs() const { return m_state->bestRttMs; }
    bool isCalibrated() const { return m_state->isCalibrated; }

private:
    // Shared with running calibrations, which may outlive the clock.
    struct State
    {
        qint64 serverOffsetMs = 0;
        qint64 bestRttMs = unknownRttMs;
        bool isCalibrated = false;
    };
    static QCoro::Task<> runCalibration(std::shared_ptr<State> state, Pinger ping, int samples);

    std::shared_ptr<State> m_state = std::make_shared<State>();
    ClockPeriodicTimer m_recalibration;
};
