#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QDBusConnection;

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus).
//
// Each notification the app shows takes its own id from this notifier's
// counter; a notification shown again under an id still on screen replaces
// it. The payload of each notification is kept by the server's id until the
// server says it closed, so a click hands it back.
//
// Without a session bus, or without a notification service on it,
// initialize() fails at once; nothing waits for a bus that is not there.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *service = "org.freedesktop.Notifications";
    static constexpr const char *path = "/org/freedesktop/Notifications";
    static constexpr const char *interface = "org.freedesktop.Notifications";
    // The action a click on the notification itself invokes.
    static constexpr const char *defaultAction = "default";

    // Over the given connection (tests hand in a private bus).
    explicit DesktopNotifier(const QDBusConnection &bus, QObject *parent = nullptr);
    ~DesktopNotifier() override;

    // Over the session bus named by DBUS_SESSION_BUS_ADDRESS; without one
    // there is no bus.
    static std::shared_ptr<DesktopNotifier> onSessionBus();

    bool isInitialized() const { return m_initialized; }
    // Asks the service who it is (GetServerInformation) and starts listening
    // to its signals. Throws std::runtime_error with the bus's message.
    QCoro::Task<> initialize();
    // This desktop asks no permission to show notifications: granted.
    QCoro::Task<std::optional<bool>> requestPermission();

    // A new id for a notification of this run.
    int nextNotificationId() { return ++m_lastId; }
    // Shows a notification: the app's name and icon, title, body, a
    // "default" action and a sound. Answers the server's id; throws
    // std::runtime_error when the service refuses or does not answer.
    QCoro::Task<uint> show(int id, QString title, QString body, QString payload);

    // Notifications on screen, as far as the server told.
    int openCount() const { return int(m_payloads.size()); }

Q_SIGNALS:
    // The user clicked the notification (or one of its actions).
    void actionInvoked(uint serverId, const QString &actionKey, const QString &payload);
    void closed(uint serverId);

private Q_SLOTS:
    void onActionInvoked(uint serverId, const QString &actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    struct Bus;
    std::unique_ptr<Bus> m_bus;
    bool m_initialized = false;
    bool m_listening = false;
    int m_lastId = 0;
    // Server id -> payload, and app id -> server id, while on screen.
    QHash<uint, QString> m_payloads;
    QHash<int, uint> m_serverIds;
};
