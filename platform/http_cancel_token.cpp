#include "platform/http_cancel_token.h"

HttpCancelToken::HttpCancelToken() : m_state(std::make_shared<detail::CancelState>()) {}

void HttpCancelToken::cancel(const QString &reason)
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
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
