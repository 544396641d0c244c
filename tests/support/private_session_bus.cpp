/*
 * Runs a dbus-daemon from a configuration written into a temporary folder and offers a fake
 * notification service on it. start() has to succeed before client() or serve(), because both
 * connect to the address the daemon prints. The service records the Notify calls that arrive over
 * the bus, and tests send signals back through invokeAction() and closeNotification(), which need
 * the connection made by serve().
 */
#include "tests/support/private_session_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>

namespace {
const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

PrivateSessionBus::PrivateSessionBus() = default;

PrivateSessionBus::~PrivateSessionBus()
{
    // Ended here, while m_dir still holds the socket's folder; members are destroyed only after
    // this body.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
}

QString PrivateSessionBus::start()
{
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the bus configuration");
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig>\n"
                              "  <type>session</type>\n"
                              "  <listen>unix:path=%1</listen>\n"
                              "  <auth>EXTERNAL</auth>\n"
                              "  <policy context=\"default\">\n"
                              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                              "    <allow eavesdrop=\"true\"/>\n"
                              "    <allow own=\"*\"/>\n"
                              "  </policy>\n"
                              "</busconfig>\n")
                   .arg(m_dir.filePath(QStringLiteral("bus")))
                   .toUtf8());
    file.close();
    // Without forking, the daemon stays this object's child process, which the destructor can
    // terminate.
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                   QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    if (!m_daemon.waitForStarted())
        return QStringLiteral("dbus-daemon is not installed");
    // A timeout only leads to another wait. The loop ends once a whole line is in or the daemon
    // has exited; an exit without output leaves the address empty, and the daemon's error text
    // becomes the answer.
    while (!m_daemon.canReadLine() && m_daemon.state() == QProcess::Running)
        m_daemon.waitForReadyRead(5000);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        return QString::fromUtf8(m_daemon.readAllStandardError());
    return QString();
}

QDBusConnection PrivateSessionBus::client(const QString &prefix)
{
    // Qt hands back the existing connection for a name already in use, so the counter keeps
    // clients apart: "test-client-1", then "test-client-2".
    return QDBusConnection::connectToBus(m_address, QStringLiteral("%1-%2").arg(prefix).arg(++m_connections));
}

void PrivateSessionBus::closeProcessSessionBus()
{
    // Nothing listens at "closed"; the daemon's socket is "bus". Call this before the process
    // first uses its session bus, as Qt keeps that connection once made.
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + m_dir.filePath(QStringLiteral("closed"))).toUtf8());
}

bool FakeNotificationService::serve(PrivateSessionBus &bus)
{
    m_connection = std::make_unique<QDBusConnection>(bus.client(QStringLiteral("notifications")));
    // The object comes before the name, so a client that waits for the name finds the object
    // already there.
    return m_connection->registerObject(notificationsPath, this, QDBusConnection::ExportAllSlots)
           && m_connection->registerService(notificationsService);
}

void FakeNotificationService::stopServing()
{
    if (!m_connection)
        return;
    m_connection->unregisterService(notificationsService);
    m_connection->unregisterObject(notificationsPath);
    // Qt keeps a named connection open until it is disconnected by name; dropping the
    // QDBusConnection object alone would not close it.
    QDBusConnection::disconnectFromBus(m_connection->name());
    m_connection.reset();
}

void FakeNotificationService::invokeAction(uint id, const QString &actionKey)
{
    QDBusMessage signal = QDBusMessage::createSignal(notificationsPath, notificationsService,
                                                     QStringLiteral("ActionInvoked"));
    signal << id << actionKey;
    m_connection->send(signal);
}

void FakeNotificationService::closeNotification(uint id)
{
    QDBusMessage signal = QDBusMessage::createSignal(notificationsPath, notificationsService,
                                                     QStringLiteral("NotificationClosed"));
    signal << id << uint(2);
    m_connection->send(signal);
}

// QtDBus sends the return value first, then the reference parameters as further output values.
QString FakeNotificationService::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("Lunaveo tests");
    version = QStringLiteral("1.0");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notifications");
}

QStringList FakeNotificationService::GetCapabilities()
{
    return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")};
}

uint FakeNotificationService::Notify(const QString &appName, uint replacesId, const QString &icon,
                                     const QString &summary, const QString &body, const QStringList &actions,
                                     const QVariantMap &hints, int)
{
    // A replacement keeps its id and leaves the counter alone: two new notifications get 101 and
    // 102, and a call with replacesId 101 answers 101 again. The list still grows by one each
    // time, so the replaced entry stays in it.
    const uint id = replacesId != 0 ? replacesId : ++m_nextId;
    notified << Notified{appName, replacesId, icon, summary, body, actions, hints, id};
    return id;
}

void FakeNotificationService::CloseNotification(uint id) { closeNotification(id); }
