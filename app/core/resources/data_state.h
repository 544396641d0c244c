#pragma once

#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

// The result envelope of every repository and use case: either DataSuccess
// with its payload or DataFailed with a message. Callers branch on the
// variant; failures never travel as exceptions past a repository.

template<typename T>
struct DataSuccess
{
    T data;
};
template<typename T>
DataSuccess(T) -> DataSuccess<T>;

struct DataFailed
{
    QString error;
    explicit DataFailed(QString message) : error(std::move(message)) {}
};

// Thrown by DataState::value() when the envelope is a failure; a caller that
// reads the payload without testing the variant first has a bug.
class DataStateAccessError : public std::logic_error
{
public:
    explicit DataStateAccessError(const QString &error)
        : std::logic_error("DataState holds a failure: " + error.toStdString())
    {
    }
};

template<typename T>
class DataState
{
public:
    DataState(DataSuccess<T> success) : m_value(std::move(success)) {}
    DataState(DataFailed failed) : m_value(std::move(failed)) {}

    bool isSuccess() const { return std::holds_alternative<DataSuccess<T>>(m_value); }
    bool isFailed() const { return !isSuccess(); }

    // The payload; absent on a failure.
    std::optional<T> data() const
    {
        if (const auto *s = std::get_if<DataSuccess<T>>(&m_value))
            return s->data;
        return std::nullopt;
    }
    // The message; absent on a success.
    std::optional<QString> error() const
    {
        if (const auto *f = std::get_if<DataFailed>(&m_value))
            return f->error;
        return std::nullopt;
    }

    // The payload of a success; throws DataStateAccessError on a failure.
    const T &value() const &
    {
        if (const auto *s = std::get_if<DataSuccess<T>>(&m_value))
            return s->data;
        throw DataStateAccessError(std::get<DataFailed>(m_value).error);
    }
    T value() &&
    {
        if (auto *s = std::get_if<DataSuccess<T>>(&m_value))
            return std::move(s->data);
        throw DataStateAccessError(std::get<DataFailed>(m_value).error);
    }

    const DataSuccess<T> *success() const { return std::get_if<DataSuccess<T>>(&m_value); }
    const DataFailed *failure() const { return std::get_if<DataFailed>(&m_value); }

    // Calls onSuccess(const T &) or onFailed(const QString &).
    template<typename OnSuccess, typename OnFailed>
    auto match(OnSuccess &&onSuccess, OnFailed &&onFailed) const
    {
        if (const auto *s = std::get_if<DataSuccess<T>>(&m_value))
            return std::forward<OnSuccess>(onSuccess)(s->data);
        return std::forward<OnFailed>(onFailed)(std::get<DataFailed>(m_value).error);
    }

private:
    std::variant<DataSuccess<T>, DataFailed> m_value;
};
