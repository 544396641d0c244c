#pragma once

#include "toolkit/async.h"
#include "platform/clock.h"

#include <QDateTime>

#include <memory>
#include <vector>

// A clock that tests move by hand. While it lives it is the process clock;
// its destructor restores the system clock.
//
// delay(ms) completes only when advance() reaches its deadline. advance()
// fires the due delays one by one in deadline order (ties in the order they
// were asked for), moving "now" to each deadline and processing events after
// each, so work started by one resumed delay can add delays that fall within
// the same advance. A delay of 0 or less is due at the next advance(), even
// advance(0).
class FakeClock : public Clock
{
public:
    explicit FakeClock(const QDateTime &start = QDateTime(QDate(2025, 3, 21), QTime(12, 0)));
    ~FakeClock() override;

    QDateTime now() const override;
    QCoro::Task<> delay(qint64 ms) override;

    void advance(qint64 ms);
    void setNow(const QDateTime &now);
    int pendingDelays() const { return int(m_waiters.size()); }

private:
    struct Waiter
    {
        qint64 deadline;
        quint64 order;
        std::shared_ptr<detail::CompletionSignal> signal;
    };
    qint64 m_nowMs;
    quint64 m_nextOrder = 0;
    std::vector<Waiter> m_waiters;
};
