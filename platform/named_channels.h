#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QCoro/QCoroTask>
#include <functional>
#include <stdexcept>

// The answer of a channel handler: a value, an error, or "not implemented".
struct ChannelReply
{
    enum class Kind { Value, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QVariant value;
    QString errorCode;
    QString errorMessage;

    static ChannelReply ofValue(const QVariant &v = QVariant()) { return {Kind::Value, v, {}, {}}; }
    static ChannelReply notImplemented() { return {Kind::NotImplemented, {}, {}, {}}; }
    static ChannelReply error(const QString &code, const QString &message)
    {
        return {Kind::Error, {}, code, message};
    }
};

// Thrown by ChannelRegistry::invoke when the handler answers an error, the
// method is not implemented, or no handler serves the channel.
class ChannelException : public std::runtime_error
{
public:
    ChannelException(QString code, QString message, bool notImplemented)
        : std::runtime_error(message.toStdString()), m_code(std::move(code)), m_message(std::move(message)),
          m_notImplemented(notImplemented)
    {
    }
    QString code() const { return m_code; }
    QString message() const { return m_message; }
    bool isNotImplemented() const { return m_notImplemented; }

private:
    QString m_code;
    QString m_message;
    bool m_notImplemented;
};

// Named channels between the host and the app: a method name (and optional
// arguments) in, a value or an error out. The host registers its handlers here
// before the app's entry point runs.
class ChannelRegistry
{
public:
    using Handler = std::function<ChannelReply(const QString &method, const QVariant &arguments)>;

    static ChannelRegistry &instance();

    void setHandler(const QString &channel, Handler handler);
    void removeHandler(const QString &channel);
    bool hasHandler(const QString &channel) const;

    // Calls the handler on the event loop. Throws ChannelException.
    QCoro::Task<QVariant> invoke(QString channel, QString method, QVariant arguments = QVariant());
    // The same call, answered synchronously.
    ChannelReply call(const QString &channel, const QString &method, const QVariant &arguments = QVariant()) const;

private:
    QHash<QString, Handler> m_handlers;
};
