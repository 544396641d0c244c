#pragma once

#include <QString>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QDBusConnection;

// The desktop's one "keep the screen on" switch: an inhibition of the
// freedesktop screen saver (org.freedesktop.ScreenSaver on the session bus).
// Every bridge of the run shares one of these, so there is never more than
// one cookie held, whichever bridge turned it on.
//
// The inhibition is on while a cookie is held and the bus client that gave
// it still owns the screen saver's name: a screen saver that restarted has
// forgotten every inhibition and comes back under a new unique name.
//
// Calls never block: without a session bus (or without a screen saver) they
// fail at once, which the bridge logs and answers as "off".
class ScreenSaverInhibition
{
public:
    static constexpr const char *service = "org.freedesktop.ScreenSaver";
    static constexpr const char *path = "/org/freedesktop/ScreenSaver";
    static constexpr const char *interface = "org.freedesktop.ScreenSaver";

    // Over the given connection (tests hand in a private bus).
    explicit ScreenSaverInhibition(const QDBusConnection &bus);
    ~ScreenSaverInhibition();
    ScreenSaverInhibition(const ScreenSaverInhibition &) = delete;
    ScreenSaverInhibition &operator=(const ScreenSaverInhibition &) = delete;

    // Over the session bus named by DBUS_SESSION_BUS_ADDRESS; when that is
    // not set there is no bus (no bus daemon is started on our behalf).
    static std::shared_ptr<ScreenSaverInhibition> onSessionBus();

    // Each throws std::runtime_error with the bus's message on failure.
    QCoro::Task<> inhibit();
    QCoro::Task<> uninhibit();
    QCoro::Task<bool> isInhibited();

    std::optional<uint> cookie() const { return m_cookie; }

private:
    struct Bus;
    std::unique_ptr<Bus> m_bus;
    std::optional<uint> m_cookie;
    // Unique bus name of the screen saver that gave the cookie.
    QString m_owner;
    // Whether the inhibition is wanted: an Inhibit answered after a release
    // asked for meanwhile is handed back at once.
    bool m_wanted = false;
    // Inhibit requests on their way; a second enable waits for none of
    // them but must not leave a second cookie behind.
    int m_inhibiting = 0;
};

// The player's wake lock over the shared inhibition: on, off and "is it on".
// Failures are logged ("🎬 [ScreenAwake] ...") and swallowed; the state query
// answers false when it fails.
class PlatformPlayerWakeLockBridge
{
public:
    explicit PlatformPlayerWakeLockBridge(std::shared_ptr<ScreenSaverInhibition> inhibition);
    virtual ~PlatformPlayerWakeLockBridge() = default;

    virtual QCoro::Task<> enable();
    virtual QCoro::Task<> disable();
    virtual QCoro::Task<bool> isEnabled();

protected:
    PlatformPlayerWakeLockBridge() = default;

private:
    std::shared_ptr<ScreenSaverInhibition> m_inhibition;
};
