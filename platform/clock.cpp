/*
 * Holds the process-wide clock pointer and the real clock that answers whenever no replacement is
 * set.
 */
#include "platform/clock.h"

#include <QTimer>
#include <QCoro/QCoroTimer>

namespace {
SystemClock g_system;
Clock *g_clock = nullptr;
}

Clock &Clock::instance() { return g_clock ? *g_clock : g_system; }

void Clock::setInstance(Clock *clock) { g_clock = clock; }

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

QCoro::Task<> SystemClock::delay(qint64 ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    // A negative wait is raised to 0, so -5 completes as soon as the event loop runs.
    timer.setInterval(std::chrono::milliseconds(std::max<qint64>(0, ms)));
    timer.start();
    co_await timer;
}
