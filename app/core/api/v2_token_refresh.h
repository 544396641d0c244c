#pragma once

#include "platform/http_client.h"
#include "toolkit/async.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Renews the v2 access token from the refresh token, once at a time for the
// whole app: callers that ask while a renewal runs share it.
class V2TokenRefresh
{
public:
    // Builds the renewal's HTTP client: the v2 client's settings over the
    // pinned transport, without its hooks.
    using ClientFactory = std::function<HttpClient()>;

    explicit V2TokenRefresh(ClientFactory makeClient) : m_makeClient(std::move(makeClient)) {}

    // True when a new token was saved. Never throws. When the server refuses
    // the refresh token (401 or 403) and `clearSessionOnAuthFailure` holds,
    // the session is cleared. A caller that joins a renewal under way gets
    // its answer; its own argument is ignored.
    QCoro::Task<bool> refresh(bool clearSessionOnAuthFailure = true);
    bool isRefreshing() const { return m_inFlight.has_value(); }

    static inline const QString blockedMessage = QStringLiteral("Blocked refresh endpoint");

private:
    QCoro::Task<bool> performRefresh(bool clearSessionOnAuthFailure);

    ClientFactory m_makeClient;
    std::optional<SharedTask<bool>> m_inFlight;
};
