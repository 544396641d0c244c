#pragma once

#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QCoro/QCoroTask>

#include <algorithm>
#include <stdexcept>

// For tests where a real peer answers while the code also waits on the fake
// clock (polls, time limits): the event loop runs while the clock follows
// real time ten times faster, so a poll's 2 s gap passes in 0.2 s and a
// request in flight never meets its time limit early. Ends when `done`
// holds or `fakeMs` have passed (a minute of real time at most); answers
// `done()`.
template<typename Done>
bool settleWithPeer(FakeClock &clock, Done done, qint64 fakeMs = 30000)
{
    QElapsedTimer real;
    QElapsedTimer cap;
    real.start();
    cap.start();
    // Wakes the loop when nothing else does, without spinning.
    QTimer tick;
    tick.setSingleShot(true);
    for (qint64 moved = 0; moved <= fakeMs && cap.elapsed() < 60000;) {
        if (done())
            return true;
        tick.start(2);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 step = std::min<qint64>(real.restart() * 10, 100);
        clock.advance(step);
        moved += step;
    }
    return done();
}

// Runs `task` the same way and answers its value or rethrows its exception;
// throws std::runtime_error when it has not finished within `fakeMs`.
template<typename T>
T runWithPeer(FakeClock &clock, QCoro::Task<T> task, qint64 fakeMs = 30000)
{
    const auto outcome = startTask(std::move(task));
    if (!settleWithPeer(clock, [&] { return outcome->done; }, fakeMs))
        throw std::runtime_error("the task did not finish in time");
    return outcome->take();
}
