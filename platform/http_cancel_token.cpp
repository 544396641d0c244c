/*
 * Keeps one cancelled flag and its reason behind a shared pointer, so a cancel made through one
 * copy is seen by the others and signalled once to the callbacks registered with onCancel.
 */
#include "platform/http_cancel_token.h"

#include <QObject>

namespace detail {
// The state the copies of a token share; a QObject so that waiting requests
// can connect to its change.
class CancelState : public QObject
{
    Q_OBJECT
public:
    bool cancelled = false;
    QString reason;
Q_SIGNALS:
    void cancelledChanged();
};
}

HttpCancelToken::HttpCancelToken() : m_state(std::make_shared<detail::CancelState>()) {}

bool HttpCancelToken::isCancelled() const { return m_state->cancelled; }

QString HttpCancelToken::reason() const { return m_state->reason; }

void HttpCancelToken::cancel(const QString &reason)
{
    // The first cancel wins; a later reason is ignored.
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    // Set before the signal, so a callback that asks for the reason already finds it.
    m_state->reason = reason;
    Q_EMIT m_state->cancelledChanged();
}

void HttpCancelToken::onCancel(QObject *context, std::function<void()> callback) const
{
    if (m_state->cancelled) {
        callback();
        return;
    }
    QObject::connect(m_state.get(), &detail::CancelState::cancelledChanged, context, std::move(callback),
                     Qt::SingleShotConnection);
}

#include "http_cancel_token.moc"
