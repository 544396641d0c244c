#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

// A session bus of the test's own (a dbus-daemon in a temporary folder),
// never the desktop's. Stopped with the object.
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    // Starts the daemon; answers the empty text, or what went wrong.
    QString start();
    QString address() const { return m_address; }
    // A client of its own on the bus (a new unique name each time).
    QDBusConnection client(const QString &prefix = QStringLiteral("test-client"));
    // Points this process's "session bus" at a closed socket, for the case
    // without one.
    void closeProcessSessionBus();

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    int m_connections = 0;
};

// A notification service on a private bus: it writes down each Notify and
// can send the signals a desktop's service sends.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notified
    {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint id = 0;
    };
    QList<Notified> notified;

    // Serves under the well-known name on a connection of its own.
    bool serve(PrivateSessionBus &bus);
    void stopServing();
    // The user clicked notification `id`.
    void invokeAction(uint id, const QString &actionKey = QStringLiteral("default"));
    void closeNotification(uint id);

public Q_SLOTS:
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);
    QStringList GetCapabilities();
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);

private:
    std::unique_ptr<QDBusConnection> m_connection;
    uint m_nextId = 100;
};
