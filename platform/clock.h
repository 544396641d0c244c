#pragma once

#include <QDateTime>
#include <QCoro/QCoroTask>

// The one source of "now" and of timed waits. Code that waits or reads the
// time goes through Clock::instance(), so tests can swap in a clock they move
// by hand (tests/support/fake_clock.h).
class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

    // Completes after `ms` milliseconds of this clock's time.
    virtual QCoro::Task<> delay(qint64 ms) = 0;

    static Clock &instance();
    // Replaces the process clock; nullptr restores the system clock. The
    // caller keeps ownership.
    static void setInstance(Clock *clock);
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override;
    QCoro::Task<> delay(qint64 ms) override;
};
