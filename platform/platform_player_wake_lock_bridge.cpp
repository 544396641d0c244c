#include "platform/platform_player_wake_lock_bridge.h"

#include "platform/debug_log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QCoro/QCoroDBusPendingCall>

#include <stdexcept>

namespace {
// A screen saver that does not answer within this time counts as failed; the
// player never waits for these calls, so this only bounds how long a stale
// request stays pending.
constexpr int callTimeoutMs = 3000;

QString applicationName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Lunaveo") : name;
}

// The reason shown by desktops that list who keeps the screen on.
QString inhibitReason() { return QStringLiteral("پخش ویدیو"); }

[[noreturn]] void fail(const QDBusMessage &reply)
{
    QString text = reply.errorName();
    if (!reply.errorMessage().isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(": ")) + reply.errorMessage();
    if (text.isEmpty())
        text = QStringLiteral("no answer from the session bus");
    throw std::runtime_error(text.toStdString());
}

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
} // namespace

struct ScreenSaverInhibition::Bus
{
    QDBusConnection connection;
};

ScreenSaverInhibition::ScreenSaverInhibition(const QDBusConnection &bus) : m_bus(std::make_unique<Bus>(Bus{bus})) {}

ScreenSaverInhibition::~ScreenSaverInhibition() = default;

std::shared_ptr<ScreenSaverInhibition> ScreenSaverInhibition::onSessionBus()
{
    // Without an address libdbus would try to start a bus daemon for us
    // (autolaunch); a player has no business doing that.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return std::make_shared<ScreenSaverInhibition>(QDBusConnection(QStringLiteral("lunaveo-no-session-bus")));
    return std::make_shared<ScreenSaverInhibition>(QDBusConnection::sessionBus());
}

QCoro::Task<> ScreenSaverInhibition::inhibit()
{
    m_wanted = true;
    // Still held from a screen saver that is still there: nothing to do.
    if (m_cookie && co_await isInhibited())
        co_return;
    // Another enable is already asking; its cookie will do.
    if (m_inhibiting > 0)
        co_return;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), QStringLiteral("Inhibit"));
    call << applicationName() << inhibitReason();
    ++m_inhibiting;
    const QDBusPendingCall pending = m_bus->connection.asyncCall(call, callTimeoutMs);
    const QDBusMessage reply = co_await pending;
    --m_inhibiting;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        fail(reply);
    const uint cookie = reply.arguments().constFirst().toUInt();
    const QString owner = reply.service();
    if (!m_wanted) {
        // Released while the request was on its way: hand it back.
        QDBusMessage back = QDBusMessage::createMethodCall(owner, QString::fromLatin1(path),
                                                           QString::fromLatin1(interface), QStringLiteral("UnInhibit"));
        back << cookie;
        m_bus->connection.send(back);
        co_return;
    }
    m_cookie = cookie;
    m_owner = owner;
}

QCoro::Task<> ScreenSaverInhibition::uninhibit()
{
    m_wanted = false;
    if (!m_bus->connection.isConnected())
        throw std::runtime_error("no session bus");
    if (!m_cookie)
        co_return;
    const uint cookie = *m_cookie;
    const QString owner = m_owner;
    m_cookie.reset();
    m_owner.clear();
    // Sent to the client that gave the cookie: a screen saver that has
    // restarted since must not be handed a cookie it never issued.
    QDBusMessage call = QDBusMessage::createMethodCall(owner, QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), QStringLiteral("UnInhibit"));
    call << cookie;
    const QDBusPendingCall pending = m_bus->connection.asyncCall(call, callTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ReplyMessage)
        co_return;
    // The screen saver that held it is gone: so is the inhibition.
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        co_return;
    fail(reply);
}

QCoro::Task<bool> ScreenSaverInhibition::isInhibited()
{
    if (!m_cookie) {
        if (!m_bus->connection.isConnected())
            throw std::runtime_error("no session bus");
        co_return false;
    }
    const QString owner = m_owner;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("GetNameOwner"));
    call << QString::fromLatin1(service);
    const QDBusPendingCall pending = m_bus->connection.asyncCall(call, callTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        co_return reply.arguments().constFirst().toString() == owner && m_owner == owner && m_cookie.has_value();
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        co_return false;
    fail(reply);
}

PlatformPlayerWakeLockBridge::PlatformPlayerWakeLockBridge(std::shared_ptr<ScreenSaverInhibition> inhibition)
    : m_inhibition(std::move(inhibition))
{
}

// Each step holds the shared inhibition itself: a bridge may be dropped by
// its session while a call is on its way.
QCoro::Task<> PlatformPlayerWakeLockBridge::enable()
{
    const std::shared_ptr<ScreenSaverInhibition> inhibition = m_inhibition;
    try {
        co_await inhibition->inhibit();
    } catch (...) {
        debugLog(QStringLiteral("🎬 [ScreenAwake] plugin enable failed: ") + describe(std::current_exception()));
    }
}

QCoro::Task<> PlatformPlayerWakeLockBridge::disable()
{
    const std::shared_ptr<ScreenSaverInhibition> inhibition = m_inhibition;
    try {
        co_await inhibition->uninhibit();
    } catch (...) {
        debugLog(QStringLiteral("🎬 [ScreenAwake] plugin disable failed: ") + describe(std::current_exception()));
    }
}

QCoro::Task<bool> PlatformPlayerWakeLockBridge::isEnabled()
{
    const std::shared_ptr<ScreenSaverInhibition> inhibition = m_inhibition;
    try {
        const bool on = co_await inhibition->isInhibited();
        co_return on;
    } catch (...) {
        debugLog(QStringLiteral("🎬 [ScreenAwake] plugin state query failed: ") + describe(std::current_exception()));
        co_return false;
    }
}
