#pragma once

// Helpers for asynchronous work on the one event loop. A "future" is a
// QCoro::Task<T>; QCoro tasks start eagerly and may be dropped, in which case
// the coroutine runs on by itself.

#include "platform/clock.h"
#include "platform/debug_log.h"

#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <vector>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Thrown by withTimeout when the cap is reached first.
class TimeoutException : public std::runtime_error
{
public:
    explicit TimeoutException(qint64 ms)
        : std::runtime_error("TimeoutException after " + std::to_string(ms) + " ms"), m_ms(ms)
    {
    }
    qint64 milliseconds() const { return m_ms; }

private:
    qint64 m_ms;
};

// The text of an exception for log lines and messages.
QString describeException(std::exception_ptr error);

namespace detail {
// The completion point of a shared run. Awaiters suspend on it and are resumed
// directly, exactly once each (never through queued signal calls, which could
// resume a coroutine twice); `finished` is emitted for plain callbacks.
class CompletionSignal : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::exception_ptr error;

    void finish(std::exception_ptr e = nullptr)
    {
        if (done)
            return;
        done = true;
        error = e;
        // A resumed waiter may end the run's owner and with it this object;
        // then nobody is left to hear `finished`.
        QPointer<CompletionSignal> self(this);
        wake();
        if (self)
            Q_EMIT finished();
    }

    // Resumes every coroutine waiting now; each is resumed once.
    void wake()
    {
        auto waiting = std::move(m_waiters);
        m_waiters.clear();
        for (auto handle : waiting)
            handle.resume();
    }

    // co_await signal.next(): suspends until the next wake() (or not at all
    // when the run is already done).
    struct Awaiter
    {
        CompletionSignal *signal;
        bool await_ready() const noexcept { return signal->done; }
        void await_suspend(std::coroutine_handle<> handle) { signal->m_waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    Awaiter next() { return Awaiter{this}; }

Q_SIGNALS:
    void finished();

private:
    std::vector<std::coroutine_handle<>> m_waiters;
};

// Queues `job` on Qt's global thread pool.
void startOnWorker(std::function<void()> job);

template<typename T>
struct SharedState
{
    CompletionSignal signal;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
};

template<typename T>
QCoro::Task<> runInto(std::shared_ptr<SharedState<T>> state, QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value = true;
        } else {
            state->value = co_await std::move(task);
        }
        state->signal.finish();
    } catch (...) {
        state->signal.finish(std::current_exception());
    }
}

template<typename T>
QCoro::Task<T> awaitState(std::shared_ptr<SharedState<T>> state)
{
    co_await state->signal.next();
    if (state->signal.error)
        std::rethrow_exception(state->signal.error);
    if constexpr (!std::is_void_v<T>) {
        // Through a const reference: QCoro moves out of a non-const lvalue
        // given to co_return, which would empty the value for the next awaiter.
        const T &value = *state->value;
        co_return value;
    }
}
} // namespace detail

// One run, many awaiters: every caller of wait() gets the same result or the
// same error. Used for the start-up body and the token refresh.
template<typename T = void>
class SharedTask
{
public:
    SharedTask() = default;

    // Starts `task` (already running, as QCoro tasks are eager) and shares it.
    static SharedTask start(QCoro::Task<T> task)
    {
        SharedTask shared;
        shared.m_state = std::make_shared<detail::SharedState<T>>();
        detail::runInto<T>(shared.m_state, std::move(task));
        return shared;
    }

    bool isValid() const { return bool(m_state); }
    bool isDone() const { return m_state && m_state->signal.done; }
    bool failed() const { return isDone() && m_state->signal.error; }

    QCoro::Task<T> wait() const
    {
        if (!m_state)
            throw std::logic_error("SharedTask::wait on an empty task");
        return detail::awaitState<T>(m_state);
    }

    // Called once when the run ends, successfully or not.
    void onFinished(QObject *context, std::function<void()> callback) const
    {
        if (!m_state)
            return;
        if (m_state->signal.done) {
            callback();
            return;
        }
        QObject::connect(&m_state->signal, &detail::CompletionSignal::finished, context, std::move(callback),
                         Qt::SingleShotConnection);
    }

private:
    std::shared_ptr<detail::SharedState<T>> m_state;
};

// Races `task` against a cap of `ms` milliseconds of Clock::instance() time.
// When the cap comes first a TimeoutException is thrown; the task runs on and
// its result is dropped.
template<typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, qint64 ms)
{
    auto state = std::make_shared<detail::SharedState<T>>();
    detail::runInto<T>(state, std::move(task));
    if (!state->signal.done) {
        auto timedOut = std::make_shared<bool>(false);
        auto timer = [](std::shared_ptr<detail::SharedState<T>> s, std::shared_ptr<bool> flag,
                        qint64 cap) -> QCoro::Task<> {
            co_await Clock::instance().delay(cap);
            if (!s->signal.done) {
                *flag = true;
                s->signal.wake();
            }
        };
        timer(state, timedOut, ms);
        co_await state->signal.next();
        if (*timedOut && !state->signal.done)
            throw TimeoutException(ms);
    }
    if (state->signal.error)
        std::rethrow_exception(state->signal.error);
    if constexpr (!std::is_void_v<T>)
        co_return *state->value;
}

// Shared between a caller and a task the caller may stop waiting for. Once
// the caller gives up, the task's later steps that would change state see it
// and leave the state alone, so a late result is a no-op.
class Abandonment
{
public:
    Abandonment() : m_flag(std::make_shared<bool>(false)) {}
    void abandon() const { *m_flag = true; }
    bool isAbandoned() const { return *m_flag; }

private:
    std::shared_ptr<bool> m_flag;
};

// withTimeout that also marks `abandonment` when the cap comes first.
template<typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, qint64 ms, Abandonment abandonment)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await withTimeout(std::move(task), ms);
        else
            co_return co_await withTimeout(std::move(task), ms);
    } catch (const TimeoutException &) {
        abandonment.abandon();
        throw;
    }
}

// Waits for the first of several tasks of one type to complete, successfully
// or not, and answers its index and value (or rethrows its error). The others
// run on; their results are dropped.
template<typename T>
QCoro::Task<std::pair<int, T>> firstOf(std::vector<QCoro::Task<T>> tasks)
{
    if (tasks.empty())
        throw std::invalid_argument("firstOf needs at least one task");
    struct Race
    {
        detail::CompletionSignal signal;
        int winner = -1;
        std::optional<T> value;
    };
    auto race = std::make_shared<Race>();
    for (int i = 0; i < int(tasks.size()); ++i) {
        [](std::shared_ptr<Race> r, int index, QCoro::Task<T> t) -> QCoro::Task<> {
            try {
                T v = co_await std::move(t);
                if (!r->signal.done) {
                    r->winner = index;
                    r->value = std::move(v);
                    r->signal.finish();
                }
            } catch (...) {
                if (!r->signal.done) {
                    r->winner = index;
                    r->signal.finish(std::current_exception());
                }
            }
        }(race, i, std::move(tasks[i]));
    }
    co_await race->signal.next();
    if (race->signal.error)
        std::rethrow_exception(race->signal.error);
    co_return std::make_pair(race->winner, std::move(*race->value));
}

// Starts a task without awaiting it; a failure is logged with `what` and
// dropped.
template<typename T>
void startDetached(QCoro::Task<T> task, QString what = QString())
{
    [](QCoro::Task<T> t, QString label) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            logWarning((label.isEmpty() ? QStringLiteral("background task") : label) + QStringLiteral(" failed: ")
                       + describeException(std::current_exception()));
        }
    }(std::move(task), std::move(what));
}

// Runs `work` on a thread of Qt's global pool and resumes the caller on its
// own thread with the result, or with the exception `work` threw. The one
// exception to "no threads of our own", for CPU-heavy steps that would hold
// the UI thread (cleaning a whole subtitle file): `work` must take its
// inputs by value and touch nothing the UI thread uses.
template<typename T>
QCoro::Task<T> runOnWorker(std::function<T()> work)
{
    auto state = std::make_shared<detail::SharedState<T>>();
    auto job = [state, work = std::move(work)]() mutable {
        std::exception_ptr error;
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                value = true;
            } else {
                value = work();
            }
        } catch (...) {
            error = std::current_exception();
        }
        // The hand-back owns the state from here, so it is released on the
        // state's own thread.
        detail::CompletionSignal *target = &state->signal;
        QMetaObject::invokeMethod(
            target,
            [state = std::move(state), value = std::move(value), error]() mutable {
                state->value = std::move(value);
                state->signal.finish(error);
            },
            Qt::QueuedConnection);
    };
    detail::startOnWorker(std::move(job));
    co_return co_await detail::awaitState<T>(state);
}

// "Still mounted" guard: a coroutine member of a QObject checks, after each
// co_await, that its object is still alive, and stops quietly otherwise.
template<typename T>
class MountedGuard
{
public:
    explicit MountedGuard(T *object) : m_object(object) {}
    bool mounted() const { return !m_object.isNull(); }
    explicit operator bool() const { return mounted(); }

private:
    QPointer<T> m_object;
};
