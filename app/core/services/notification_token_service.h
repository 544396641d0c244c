#pragma once

#include <QString>
#include <QCoro/QCoroTask>

// The server's side of the push token: the signed-in user's registration
// (v2, or the older form), the guest installation, and the detach at
// sign-out. One instance lives in the registry; its calls log their errors
// and answer false rather than fail.
class NotificationTokenService
{
public:
    // v2: registerV2PushToken; otherwise the form-based registration.
    QCoro::Task<bool> updateNotificationToken();
    // PUT "/users/me/push-token" with the stored token; false without a
    // signed-in user or a token.
    QCoro::Task<bool> registerV2PushToken();
    // "update_notification_token.php" with the token and the user's tag;
    // true only for status 200 with "status" "success".
    QCoro::Task<bool> registerFormToken();
    // PUT "/push-installs" for a guest with a token of at least 50
    // characters; a missing or short device id is made ("guest-<ms>") and
    // stored first.
    QCoro::Task<bool> registerGuestInstall();
    // A token handed over by the cloud push client: stored, then registered.
    QCoro::Task<bool> onNewToken(QString token);
    // At sign-out (v2, with a token): POST ".../push-token/detach", else
    // DELETE "/users/me/push-token". Never fails its caller.
    QCoro::Task<> unregisterPushToken();

    static constexpr int minimumGuestTokenLength = 50;
    static constexpr int minimumDeviceIdLength = 4;
};

// The name of the local time zone for the current time, as the system
// reports it ("UTC" on a UTC clock).
QString pushTimeZoneName();
