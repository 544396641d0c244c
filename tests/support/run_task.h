#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Runs the event loop until `task` finishes, then answers its value or
// rethrows its exception. (QCoro 0.8's waitFor never returns when the task
// throws.) Gives up with std::runtime_error after `timeoutMs`, so a broken
// test fails instead of hanging.
template<typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 60000)
{
    struct Outcome
    {
        bool done = false;
        std::exception_ptr error;
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    };
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    [](QCoro::Task<T> running, std::shared_ptr<Outcome> out, QPointer<QEventLoop> waiting) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(running);
            else
                out->value = co_await std::move(running);
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
        if (waiting)
            waiting->quit();
    }(std::move(task), outcome, QPointer<QEventLoop>(&loop));
    if (!outcome->done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!outcome->done)
        throw std::runtime_error("the task did not finish in time");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}
