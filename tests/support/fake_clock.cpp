/*
 * Parks each delay() on a signal in m_waiters; advance() picks the earliest, moves the time and
 * finishes its signal. setNow() changes the time alone and resumes nothing.
 */
#include "tests/support/fake_clock.h"

#include <QCoreApplication>

#include <algorithm>

FakeClock::FakeClock(const QDateTime &start) : m_nowMs(start.toMSecsSinceEpoch()) { Clock::setInstance(this); }

FakeClock::~FakeClock()
{
    // Another clock may have been installed since, and it must stay.
    if (&Clock::instance() == this)
        Clock::setInstance(nullptr);
}

QDateTime FakeClock::now() const { return QDateTime::fromMSecsSinceEpoch(m_nowMs); }

void FakeClock::setNow(const QDateTime &now) { m_nowMs = now.toMSecsSinceEpoch(); }

QCoro::Task<> FakeClock::delay(qint64 ms)
{
    auto signal = std::make_shared<detail::CompletionSignal>();
    m_waiters.push_back(Waiter{m_nowMs + std::max<qint64>(0, ms), m_nextOrder++, signal});
    co_await signal->next();
}

void FakeClock::advance(qint64 ms)
{
    const qint64 target = m_nowMs + std::max<qint64>(0, ms);
    QCoreApplication::processEvents();
    for (;;) {
        auto due = std::min_element(m_waiters.begin(), m_waiters.end(), [](const Waiter &a, const Waiter &b) {
            return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
        });
        if (due == m_waiters.end() || due->deadline > target)
            break;
        // Copied and erased before finishing: resumed code can call delay(), whose push_back may
        // invalidate the iterator.
        const Waiter waiter = *due;
        m_waiters.erase(due);
        // After setNow() has jumped to 500, a waiter due at 100 fires with the time still 500.
        m_nowMs = std::max(m_nowMs, waiter.deadline);
        waiter.signal->finish();
        QCoreApplication::processEvents();
    }
    m_nowMs = target;
    QCoreApplication::processEvents();
}
