#pragma once

#include "platform/http_client.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// Moves the whole app to another API base when one dies during a request;
// one for the app, in the service registry.
class ApiFailoverService
{
public:
    // One unauthenticated client for the app (start-up race, splash probes,
    // legacy data sources): 30 s time-outs, no base URL, platform trust;
    // carries the app-channel headers once applyAppChannel ran.
    HttpClient plainFailoverClient();

    // Writes the current app-channel headers into the plain client and
    // re-points the v2 client; reloads the bound content (BoundContentReload)
    // when asked or when the channel changed since the previous call.
    QCoro::Task<> applyAppChannel(bool refreshBoundContent = false);

    // The v2 client's failover step for a failed request sent while the
    // client's base was `clientBaseUrl` (with "/api"). Answers the request to
    // resend (base moved to the new base + "/api", "domainRetries" counted
    // up) or nothing when the failure goes on to the caller.
    static QCoro::Task<std::optional<RequestOptions>> tryFailover(RequestOptions request, HttpException error,
                                                                  QString clientBaseUrl);

    std::optional<QString> lastAppliedChannel() const { return *m_lastAppliedChannel; }

private:
    std::optional<HttpClient> m_plainClient;
    bool m_channelHeadersInstalled = false;
    // Shared with a channel change under way, which records its channel
    // when it ends.
    std::shared_ptr<std::optional<QString>> m_lastAppliedChannel = std::make_shared<std::optional<QString>>();
};

// Re-points the v2 client, the legacy client, the party socket and the
// support socket at activeApiBaseUrl(), in that order (each the registered
// follower of its kind; a missing one is skipped).
QCoro::Task<> applyActiveApiBase();
bool isFailoverError(const HttpException &error);
bool isIdempotentMethod(const QString &method);
