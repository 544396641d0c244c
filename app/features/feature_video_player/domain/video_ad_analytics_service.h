#pragma once

#include "app/core/models/playback_manifest.h"

#include <QJsonObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

// The custom ad's events ("impression", "start", the quartiles, "complete",
// "skip", "click") as the ad server hears them. It keeps no state: each
// event is posted once through the v2 client, without waiting, and a
// failure is only logged.
//
// The v2 client carries the viewer's session: an event goes out only to a
// relative address (under the API) or to an absolute one on the API's own
// origin. An address elsewhere, or an ad without one, sends nothing.
class VideoAdAnalyticsService
{
public:
    virtual ~VideoAdAnalyticsService() = default;

    virtual void trackEvent(const VideoAdConfig &config, const QString &event,
                            const std::optional<QString> &sessionId = std::nullopt);

    // {"event", "platform": "macos", "session_id" only when non-empty}.
    static QJsonObject eventBody(const QString &event, const std::optional<QString> &sessionId);
    // Whether `address` may be posted through the v2 client whose root is
    // `apiRoot`: a path, or an http(s) address of the same scheme, host and
    // port.
    static bool mayPostTo(const QString &address, const QString &apiRoot);
    // Posts one event and logs how it went; never throws.
    static QCoro::Task<> sendEvent(QString address, QString event, std::optional<QString> sessionId,
                                   QString campaignId);
};
