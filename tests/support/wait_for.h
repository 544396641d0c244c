#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

// Runs the event loop until `task` finishes and answers its result or
// rethrows its error. Use it in place of QCoro::waitFor, whose nested loop
// never ends when the task throws.
template<typename T>
T waitForTask(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr *e) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (...) {
                *e = std::current_exception();
            }
        }(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        QCoro::waitFor([](QCoro::Task<T> t, std::optional<T> *r, std::exception_ptr *e) -> QCoro::Task<> {
            try {
                r->emplace(co_await std::move(t));
            } catch (...) {
                *e = std::current_exception();
            }
        }(std::move(task), &result, &error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}
