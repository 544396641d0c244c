/*
 * Checks the coroutine helpers for shared results, timeouts, races, detached runs, worker threads
 * and object guards. The timing cases create a FakeClock, start tasks that wait on
 * Clock::instance() and move the time by hand with advance(), so they do not depend on real time.
 * The clock must exist before the tasks, which run at once up to their first wait. after() makes
 * such tasks and observe() records how they end; the worker case uses a real thread and waits in
 * real time.
 */
#include "toolkit/async.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/log_capture.h"

#include <QTest>
#include <QThread>

#include <atomic>

#include <cstring>
#include <new>

namespace {
// A task that completes when the fake clock reaches `ms`, then answers or
// throws.
QCoro::Task<int> after(qint64 ms, int value, bool fail = false)
{
    co_await Clock::instance().delay(ms);
    // Thrown after the wait, so a failure arrives at the moment a value would. The text carries
    // the delay, which tells a test which of several tasks failed.
    if (fail)
        throw std::runtime_error("failed after " + std::to_string(ms));
    co_return value;
}

// How a watched task ended. While `done` is false it is still running; afterwards `value` holds
// its answer, or `error` the text of what it threw and `value` stays empty.
template<typename T>
struct Outcome
{
    bool done = false;
    std::optional<T> value;
    QString error;
};

// Runs `task` to completion in the background, recording its outcome.
template<typename T>
std::shared_ptr<Outcome<T>> observe(QCoro::Task<T> task)
{
    // Owned by the coroutine and the caller together, so a task that ends after the test has
    // dropped the outcome still writes to live memory.
    auto outcome = std::make_shared<Outcome<T>>();
    // The lambda captures nothing on purpose: parameters move into the coroutine's frame, while
    // captures would stay in the lambda object, which is gone at the end of this statement, before
    // the task has finished.
    [](QCoro::Task<T> t, std::shared_ptr<Outcome<T>> o) -> QCoro::Task<> {
        try {
            o->value = co_await std::move(t);
        } catch (...) {
            o->error = describeException(std::current_exception());
        }
        // Set last, so whoever sees `done` also finds the value or the error in place.
        o->done = true;
    }(std::move(task), outcome);
    return outcome;
}
} // namespace

class TestAsync : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fakeClockFiresDelaysInDeadlineOrder()
    {
        FakeClock clock;
        QStringList order;
        // This coroutine lambda does capture, so it must outlive its runs; as a local it stands
        // until all the delays have fired.
        auto waitAndLog = [&order](qint64 ms, QString name) -> QCoro::Task<> {
            co_await Clock::instance().delay(ms);
            order << name + QLatin1Char('@') + QString::number(Clock::instance().nowMs() % 100000);
        };
        const qint64 start = clock.nowMs();
        waitAndLog(300, QStringLiteral("c"));
        // "a" and "b" share a deadline: the one started first has to fire first.
        waitAndLog(100, QStringLiteral("a"));
        waitAndLog(100, QStringLiteral("b"));
        // A delay started by a resumed one still fires within the same advance.
        [](QStringList *log) -> QCoro::Task<> {
            co_await Clock::instance().delay(50);
            co_await Clock::instance().delay(100);
            *log << QStringLiteral("chain@") + QString::number(Clock::instance().nowMs() % 100000);
        }(&order);
        // The chain's first delay ends in this step, at 50, and its second is then due at 50 + 100
        // = 150. Nothing is logged yet, as "a" and "b" are due at 100.
        clock.advance(99);
        QVERIFY(order.isEmpty());
        // 99 + 201 = 300 reaches the last deadline exactly. Each waiter must read the time of its
        // own deadline, not the 300 at which the advance ends.
        clock.advance(201);
        // Takes the same remainder as the logged stamps, so a start time close to a multiple of
        // 100000 still compares equal.
        const auto at = [start](qint64 ms) { return QString::number((start + ms) % 100000); };
        QCOMPARE(order, (QStringList{QStringLiteral("a@") + at(100), QStringLiteral("b@") + at(100),
                                     QStringLiteral("chain@") + at(150), QStringLiteral("c@") + at(300)}));
        QCOMPARE(clock.nowMs(), start + 300);
        QCOMPARE(clock.pendingDelays(), 0);
    }

    void sharedTaskRunsOnceForManyAwaiters_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("value") << false;
        QTest::newRow("error") << true;
    }
    void sharedTaskRunsOnceForManyAwaiters()
    {
        QFETCH(bool, fail);
        FakeClock clock;
        int runs = 0;
        auto body = [](int *counter, bool f) -> QCoro::Task<int> {
            // Counted inside the body, so a second run for the second awaiter would show as 2.
            ++*counter;
            co_return co_await after(10, 42, f);
        };
        const auto shared = SharedTask<int>::start(body(&runs, fail));
        auto first = observe(shared.wait());
        auto second = observe(shared.wait());
        QVERIFY(!first->done && !second->done);
        clock.advance(10);
        QCOMPARE(runs, 1);
        QVERIFY(first->done && second->done);
        // A failed task counts as done too; failed() tells the two endings apart.
        QVERIFY(shared.isDone());
        QCOMPARE(shared.failed(), fail);
        // A late awaiter gets the same outcome at once.
        auto late = observe(shared.wait());
        QVERIFY(late->done);
        for (const auto &o : {first, second, late}) {
            if (fail) {
                QCOMPARE(o->error, QStringLiteral("failed after 10"));
                QVERIFY(!o->value);
            } else {
                QCOMPARE(o->value, 42);
            }
        }
    }

    // Each awaiter gets a copy: the first must not take the value away from
    // the others.
    void sharedTaskGivesEveryAwaiterTheValue()
    {
        // A QString shows what the int above cannot: moving it out leaves an empty text behind,
        // and the second comparison would fail.
        auto body = []() -> QCoro::Task<QString> { co_return QStringLiteral("shared text"); };
        const auto shared = SharedTask<QString>::start(body());
        QCOMPARE(runTask(shared.wait()), QStringLiteral("shared text"));
        QCOMPARE(runTask(shared.wait()), QStringLiteral("shared text"));
    }

    void withTimeout_data()
    {
        QTest::addColumn<qint64>("taskMs");
        QTest::addColumn<bool>("taskFails");
        QTest::addColumn<QString>("expected");
        QTest::newRow("task first") << qint64(100) << false << QStringLiteral("value 7");
        QTest::newRow("task fails first") << qint64(100) << true << QStringLiteral("error failed after 100");
        // The task would end at 300, so the cap of 200 comes first.
        QTest::newRow("cap first") << qint64(300) << false << QStringLiteral("timeout 200");
        // A negative time picks the task that has finished before withTimeout() gets it.
        QTest::newRow("already done") << qint64(-1) << false << QStringLiteral("value 7");
    }
    void withTimeout()
    {
        QFETCH(qint64, taskMs);
        QFETCH(bool, taskFails);
        QFETCH(QString, expected);
        FakeClock clock;
        auto ready = []() -> QCoro::Task<int> { co_return 7; };
        auto outcome = std::make_shared<QString>();
        [](QCoro::Task<int> t, std::shared_ptr<QString> out) -> QCoro::Task<> {
            // The leading :: is needed, because the plain name would find this test method.
            // TimeoutException is caught ahead of the general handler, so that the cap and the
            // task's own failure give different texts.
            try {
                *out = QStringLiteral("value ") + QString::number(co_await ::withTimeout(std::move(t), 200));
            } catch (const TimeoutException &e) {
                *out = QStringLiteral("timeout ") + QString::number(e.milliseconds());
            } catch (...) {
                *out = QStringLiteral("error ") + describeException(std::current_exception());
            }
        }(taskMs < 0 ? ready() : after(taskMs, 7, taskFails), outcome);
        // One millisecond short of the cap: the finished task and those due at 100 have their
        // outcome by now, and the one due at 300 must still be open.
        clock.advance(199);
        if (taskMs < 0 || taskMs < 199) {
            QCOMPARE(*outcome, expected);
            return;
        }
        QVERIFY(outcome->isEmpty());
        // 199 + 1 = 200: the timeout is due on the cap itself, not a millisecond later.
        clock.advance(1);
        QCOMPARE(*outcome, expected);
        // The task runs on after the cap; its late result changes nothing.
        clock.advance(1000);
        QCOMPARE(*outcome, expected);
    }

    void firstOf_data()
    {
        QTest::addColumn<QList<int>>("delays");
        QTest::addColumn<QList<bool>>("fails");
        QTest::addColumn<QString>("expected");
        // Task i answers 100 + i and the text is "index:value", so the shortest delay, at index 1,
        // gives "1:101".
        QTest::newRow("fastest wins") << QList<int>{300, 100, 200} << QList<bool>{false, false, false}
                                      << QStringLiteral("1:101");
        QTest::newRow("first failure wins") << QList<int>{300, 50, 200} << QList<bool>{false, true, false}
                                            << QStringLiteral("error failed after 50");
        // Task 2 fails at 20 and decides the race; the value at 50 and the failure at 300 come too
        // late to count.
        QTest::newRow("later failure ignored") << QList<int>{300, 50, 20} << QList<bool>{true, false, true}
                                               << QStringLiteral("error failed after 20");
        // Both end at 100, so the order in the list decides. The 100 after the colon is task 0's
        // value, not its delay.
        QTest::newRow("tie goes to the earlier task") << QList<int>{100, 100} << QList<bool>{false, false}
                                                      << QStringLiteral("0:100");
    }
    void firstOf()
    {
        QFETCH(QList<int>, delays);
        QFETCH(QList<bool>, fails);
        QFETCH(QString, expected);
        FakeClock clock;
        // A std::vector, since a task can be moved but not copied.
        std::vector<QCoro::Task<int>> tasks;
        for (int i = 0; i < delays.size(); ++i)
            tasks.push_back(after(delays[i], 100 + i, fails[i]));
        auto outcome = observe(::firstOf(std::move(tasks)));
        // Beyond the longest delay of the rows, 300, so the losers also run to their end and would
        // show if they could replace the winner.
        clock.advance(1000);
        QVERIFY(outcome->done);
        const QString got = outcome->value
            ? QString::number(outcome->value->first) + QLatin1Char(':') + QString::number(outcome->value->second)
            : QStringLiteral("error ") + outcome->error;
        QCOMPARE(got, expected);
    }

    void startDetachedLogsAndDropsAFailure()
    {
        FakeClock clock;
        LogCapture log;
        // Nobody awaits this task, so its exception has no caller to reach and the log line is all
        // that remains of it. The call returns while the task still waits for its 5 ms.
        startDetached(after(5, 1, true), QStringLiteral("[Test] warm-up"));
        QVERIFY(log.lines().isEmpty());
        clock.advance(5);
        QCOMPARE(log.lines(), QStringList{QStringLiteral("⚠️ [Test] warm-up failed: failed after 5")});
    }

    // A waiter that, once woken, ends the object the signal lives in (a run's
    // owner going away with its last waiter). The storage is scribbled over
    // after the destructor, so any later use of the object crashes here.
    void finishSurvivesAWaiterThatEndsTheSignal()
    {
        // Raw storage lets the waiter end the object by hand while the memory itself stays valid
        // to overwrite. Nothing destroys the signal later, so the waiter has to run for its life
        // to end properly.
        alignas(detail::CompletionSignal) unsigned char storage[sizeof(detail::CompletionSignal)];
        auto *signal = new (storage) detail::CompletionSignal;
        bool resumed = false;
        [](detail::CompletionSignal *s, unsigned char *raw, bool *flag) -> QCoro::Task<> {
            co_await s->next();
            *flag = true;
            // This runs inside finish(), which resumes the waiter directly. When control returns
            // there the signal is gone, so finish() may not touch a member after waking its last
            // waiter.
            s->~CompletionSignal();
            std::memset(raw, 0xA5, sizeof(detail::CompletionSignal));
        }(signal, storage, &resumed);
        QVERIFY(!resumed);
        signal->finish();
        QVERIFY(resumed);
    }

    // The work runs on another thread; its value, or what it threw, comes
    // back on the caller's thread.
    void runOnWorkerHandsBackOnTheCallersThread_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("value") << false;
        QTest::newRow("exception") << true;
    }
    void runOnWorkerHandsBackOnTheCallersThread()
    {
        QFETCH(bool, fail);
        QThread *const caller = QThread::currentThread();
        // Atomic because the worker thread writes it while the test thread reads it, and shared so
        // that the work keeps it alive.
        auto ranOn = std::make_shared<std::atomic<QThread *>>(nullptr);
        std::function<int()> work = [ranOn, fail] {
            ranOn->store(QThread::currentThread());
            if (fail)
                throw std::runtime_error("worker failed");
            return 42;
        };
        // Stays null when the work throws, as the exception leaves the coroutine before the
        // assignment; it is therefore compared only in the value row.
        QThread *resumedOn = nullptr;
        auto outcome = observe([](std::function<int()> job, QThread **resumed) -> QCoro::Task<int> {
            QCoro::Task<int> running = runOnWorker(std::move(job));
            const int value = co_await std::move(running);
            *resumed = QThread::currentThread();
            co_return value;
        }(std::move(work), &resumedOn));
        // Keeps the event loop running while it polls, so the coroutine can be resumed on this
        // thread; a single check would come too early.
        QTRY_VERIFY(outcome->done);
        QVERIFY(ranOn->load() && ranOn->load() != caller);
        if (fail) {
            QCOMPARE(outcome->error, QStringLiteral("worker failed"));
        } else {
            QCOMPARE(outcome->value, 42);
            QCOMPARE(resumedOn, caller);
        }
    }

    void mountedGuardSeesItsObjectGo()
    {
        // A bare pointer, so the object can end while the guard lives on. The guard must then read
        // as false without reaching into freed memory.
        auto *object = new QObject;
        MountedGuard<QObject> guard(object);
        QVERIFY(guard.mounted());
        delete object;
        QVERIFY(!guard);
    }
};

// Provides a QCoreApplication without a GUI, whose event loop the worker case depends on.
QTEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"
