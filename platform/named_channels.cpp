/*
 * Routes a call to the handler stored under its channel name. call() returns the handler's reply
 * as data, while invoke() builds on call() and turns that reply into a result or a
 * ChannelException.
 */
#include "platform/named_channels.h"

ChannelRegistry &ChannelRegistry::instance()
{
    static ChannelRegistry registry;
    return registry;
}

void ChannelRegistry::setHandler(const QString &channel, Handler handler)
{
    // Replaces an earlier handler of the same channel.
    m_handlers.insert(channel, std::move(handler));
}

void ChannelRegistry::removeHandler(const QString &channel) { m_handlers.remove(channel); }

bool ChannelRegistry::hasHandler(const QString &channel) const { return m_handlers.contains(channel); }

ChannelReply ChannelRegistry::call(const QString &channel, const QString &method, const QVariant &arguments) const
{
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.constEnd())
        return ChannelReply::notImplemented();
    return it.value()(method, arguments);
}

// Parameters are taken by value so that the coroutine owns them.
QCoro::Task<QVariant> ChannelRegistry::invoke(QString channel, QString method, QVariant arguments)
{
    const ChannelReply reply = call(channel, method, arguments);
    switch (reply.kind) {
    case ChannelReply::Kind::Value:
        co_return reply.value;
    case ChannelReply::Kind::Error:
        throw ChannelException(reply.errorCode, reply.errorMessage, false);
    case ChannelReply::Kind::NotImplemented:
        break;
    }
    // Both names are filled in one pass, so a "%2" inside the method name stays as it is.
    throw ChannelException(QStringLiteral("notImplemented"),
                           QStringLiteral("%1 is not implemented on %2").arg(method, channel), true);
}
