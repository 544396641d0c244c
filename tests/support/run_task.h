#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

// How a task started by startTask() ended.
template<typename T>
struct TaskOutcome
{
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};

    // The value, or the task's exception rethrown.
    T take()
    {
        if (error)
            std::rethrow_exception(error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*value);
    }
};

// A task that has finished with `value`. A coroutine lambda that returns one
// of its captures reads it from the lambda, which may be gone by the time the
// coroutine runs: the coroutine here holds its own copy.
template<typename T>
QCoro::Task<T> finishedTask(T value)
{
    co_return value;
}

// Starts `task` and records how it ends; `onDone` runs after that.
template<typename T>
std::shared_ptr<TaskOutcome<T>> startTask(QCoro::Task<T> task, std::function<void()> onDone = {})
{
    auto outcome = std::make_shared<TaskOutcome<T>>();
    [](QCoro::Task<T> running, std::shared_ptr<TaskOutcome<T>> out, std::function<void()> then) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(running);
            else
                out->value = co_await std::move(running);
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
        if (then)
            then();
    }(std::move(task), outcome, std::move(onDone));
    return outcome;
}

// Runs the event loop until `task` finishes, then answers its value or
// rethrows its exception. (QCoro 0.8's waitFor never returns when the task
// throws.) Gives up with std::runtime_error after `timeoutMs`, so a broken
// test fails instead of hanging.
template<typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 60000)
{
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    const auto outcome = startTask(std::move(task), [waiting] {
        if (waiting)
            waiting->quit();
    });
    if (!outcome->done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!outcome->done)
        throw std::runtime_error("the task did not finish in time");
    return outcome->take();
}
