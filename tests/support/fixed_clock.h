#pragma once

#include "clock.h"

#include <QTimer>
#include <QCoro/QCoroTimer>

// A clock whose "now" is set by the test; waits run in real time. Installs
// itself for the lifetime of the object.
class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) { Clock::setInstance(this); }
    ~FixedClock() override { Clock::setInstance(nullptr); }

    void set(QDateTime now) { m_now = std::move(now); }
    QDateTime now() const override { return m_now; }
    QCoro::Task<> delay(qint64 ms) override
    {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(int(ms));
        co_await timer;
    }

private:
    QDateTime m_now;
};
