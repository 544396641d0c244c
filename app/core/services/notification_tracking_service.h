#pragma once

#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

// Reports what became of a notification: received (the MQTT channel) and
// opened (a tapped cloud push message). Stateless; one instance lives in the
// registry. Nothing here fails its caller.
class NotificationTrackingService
{
public:
    // The analytics event "notification_received" with the delivery id.
    QCoro::Task<> trackReceived(std::optional<QString> deliveryId);
    // The analytics event "notification_opened", then, with a delivery id,
    // POST "/notifications/interactions" {"delivery_id", "type": "opened"}.
    QCoro::Task<> trackOpened(std::optional<QString> deliveryId);
};
