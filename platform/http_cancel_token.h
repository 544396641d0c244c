#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace detail {
class CancelState;
}

// Cancels one or more requests. Copies share one state: cancelling any copy
// cancels every request that carries the token. A request cancelled before it
// is sent is never sent; one under way is stopped and fails with the kind
// `cancel` and the reason as its message.
class HttpCancelToken
{
public:
    HttpCancelToken();

    void cancel(const QString &reason = QString());
    bool isCancelled() const;
    QString reason() const;

    // Calls `callback` once when the token is cancelled (at once when it
    // already is). The call is dropped when `context` is destroyed first.
    void onCancel(QObject *context, std::function<void()> callback) const;

    bool operator==(const HttpCancelToken &other) const { return m_state == other.m_state; }

private:
    std::shared_ptr<detail::CancelState> m_state;
};
