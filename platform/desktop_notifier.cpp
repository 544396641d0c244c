/*
 * Sends notifications over D-Bus and matches the server's signals back to them. initialize()
 * subscribes to those signals and then probes the service; show() records the server's id against
 * the payload and the app's id. A click looks the payload up, and a close signal drops both
 * entries. Calls are awaited without blocking, so other code can run between a request and its
 * reply.
 */
#include "platform/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QCoro/QCoroDBusPendingCall>

#include <stdexcept>

namespace {
// Bounds each call in milliseconds, so a silent service ends in an error reply after 3 seconds.
constexpr int notifierCallTimeoutMs = 3000;
const QString notifierAppName = QStringLiteral("Lunaveo");
// The icon the desktop entry names.
const QString appIcon = QStringLiteral("lunaveo");
const QString soundName = QStringLiteral("message-new-instant");
// The label of the default action, for servers that show it as a button.
const QString openLabel = QStringLiteral("باز کردن");

// Builds the exception text from whichever parts the reply has, as in "name: message".
[[noreturn]] void failWith(const QDBusMessage &reply)
{
    QString text = reply.errorName();
    if (!reply.errorMessage().isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(": ")) + reply.errorMessage();
    if (text.isEmpty())
        text = QStringLiteral("no answer from the session bus");
    throw std::runtime_error(text.toStdString());
}

QDBusMessage notifierCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(DesktopNotifier::service),
                                          QString::fromLatin1(DesktopNotifier::path),
                                          QString::fromLatin1(DesktopNotifier::interface), method);
}
} // namespace

// Keeps QDBusConnection out of the header, where it is only forward declared.
struct DesktopNotifier::Bus
{
    QDBusConnection connection;
};

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(std::make_unique<Bus>(Bus{bus}))
{
}

DesktopNotifier::~DesktopNotifier() = default;

std::shared_ptr<DesktopNotifier> DesktopNotifier::onSessionBus()
{
    // Without an address libdbus would try to start a bus daemon for us.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return std::make_shared<DesktopNotifier>(QDBusConnection(QStringLiteral("lunaveo-no-session-bus")));
    return std::make_shared<DesktopNotifier>(QDBusConnection::sessionBus());
}

QCoro::Task<> DesktopNotifier::initialize()
{
    if (!m_bus->connection.isConnected())
        throw std::runtime_error("no session bus");
    // Listening first: two initialisations under way at once must not both
    // connect, or every click would be told twice.
    if (!m_listening) {
        const QString svc = QString::fromLatin1(service);
        const QString pth = QString::fromLatin1(path);
        const QString ifc = QString::fromLatin1(interface);
        m_bus->connection.connect(svc, pth, ifc, QStringLiteral("ActionInvoked"), this,
                                  SLOT(onActionInvoked(uint, QString)));
        m_bus->connection.connect(svc, pth, ifc, QStringLiteral("NotificationClosed"), this,
                                  SLOT(onNotificationClosed(uint, uint)));
        // Set before the first co_await, so an overlapping call finds it set. It also stays set
        // when the probe below fails, so a retry does not subscribe again.
        m_listening = true;
    }
    const QDBusPendingCall pending =
        m_bus->connection.asyncCall(notifierCall(QStringLiteral("GetServerInformation")), notifierCallTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage)
        failWith(reply);
    m_initialized = true;
}

QCoro::Task<std::optional<bool>> DesktopNotifier::requestPermission() { co_return std::optional<bool>(true); }

QCoro::Task<uint> DesktopNotifier::show(int id, QString title, QString body, QString payload)
{
    if (!m_bus->connection.isConnected())
        throw std::runtime_error("no session bus");
    // 0 asks the server for a new notification. If app id 3 got server id 17, showing 3 again
    // sends 17; once 17 has closed, it sends 0.
    const uint replaces = m_serverIds.value(id, 0);
    QDBusMessage call = notifierCall(QStringLiteral("Notify"));
    const QStringList actions{QString::fromLatin1(defaultAction), openLabel};
    const QVariantMap hints{{QStringLiteral("sound-name"), soundName},
                            {QStringLiteral("desktop-entry"), appIcon}};
    // The order and types must match Notify's D-Bus signature: the replaced id is unsigned and the
    // timeout signed. -1 leaves the expiry to the server.
    call << notifierAppName << replaces << appIcon << title << body << actions << hints << int(-1);
    const QDBusPendingCall pending = m_bus->connection.asyncCall(call, notifierCallTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        failWith(reply);
    const uint serverId = reply.arguments().constFirst().toUInt();
    // Stored only after the reply, because the server chooses the id. When a replacement keeps its
    // id, insert overwrites the old payload.
    m_payloads.insert(serverId, payload);
    m_serverIds.insert(id, serverId);
    co_return serverId;
}

void DesktopNotifier::onActionInvoked(uint serverId, const QString &actionKey)
{
    // The signal may concern another program's notification, so ids not recorded here are ignored.
    // The payload stays after a click; only the close signal removes it.
    if (!m_payloads.contains(serverId))
        return;
    Q_EMIT actionInvoked(serverId, actionKey, m_payloads.value(serverId));
}

void DesktopNotifier::onNotificationClosed(uint serverId, uint)
{
    // remove answers false for an id not recorded here, which filters out foreign notifications
    // and repeated close signals.
    if (!m_payloads.remove(serverId))
        return;
    // The map runs from app id to server id, so the entry is found by value. erase returns the
    // next iterator, which keeps the loop valid.
    for (auto it = m_serverIds.begin(); it != m_serverIds.end();) {
        if (it.value() == serverId)
            it = m_serverIds.erase(it);
        else
            ++it;
    }
    Q_EMIT closed(serverId);
}
