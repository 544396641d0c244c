#pragma once

// The seams of server addressing and the clients.
// What a seam is, and findSeam: seams.h.

#include "app/core/services/seams.h"
#include "toolkit/async.h"
#include "platform/http_request.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class HttpException;

// Finding an API base before the first screen and moving the app to it.
// Registered with the core services.
class ApiBaseBootstrap
{
public:
    static constexpr const char *seamName = "ApiBaseBootstrap";
    // (index, total) before each probe or configuration fetch.
    using Progress = std::function<void(int index, int total)>;
    virtual ~ApiBaseBootstrap() = default;
    // True when a reachable base was found and stored. Once `abandonment`
    // is marked, the search stores nothing more.
    virtual QCoro::Task<bool> resolve(bool isFirstLaunch, Progress progress, Abandonment abandonment) = 0;
    virtual QCoro::Task<> applyActiveApiBase() = 0;
    virtual QCoro::Task<> applyAppChannel(bool refreshBoundContent) = 0;
};

// A client or socket that follows the active API base when it changes.
class ApiBaseFollower
{
public:
    virtual ~ApiBaseFollower() = default;
    virtual QCoro::Task<> followActiveBase() = 0;
};

class V2ClientRebase : public ApiBaseFollower
{
public:
    static constexpr const char *seamName = "V2ClientRebase";
};

class LegacyClientRebase : public ApiBaseFollower
{
public:
    static constexpr const char *seamName = "LegacyClientRebase";
};

class PartySocketRebase : public ApiBaseFollower
{
public:
    static constexpr const char *seamName = "PartySocketRebase";
};

class SupportSocketRebase : public ApiBaseFollower
{
public:
    static constexpr const char *seamName = "SupportSocketRebase";
};

// Reloads what was loaded under the previous catalogue channel (the search
// bootstrap and the home content).
class BoundContentReload
{
public:
    static constexpr const char *seamName = "BoundContentReload";
    virtual ~BoundContentReload() = default;
    virtual QCoro::Task<> reload() = 0;
};

// The v2 client's failover for a request that failed while the client's
// base was `clientBaseUrl`: the request to resend, or nothing.
class RequestFailover
{
public:
    static constexpr const char *seamName = "RequestFailover";
    virtual ~RequestFailover() = default;
    virtual QCoro::Task<std::optional<RequestOptions>> tryFailover(RequestOptions request, HttpException error,
                                                                   QString clientBaseUrl) = 0;
};

// The request headers an image of the service's own API needs (the support
// chat's attachments carry the bearer); set when the image is fetched, so
// the address stays the image's only name. Filled by the support chat;
// absent, images go without headers.
class ImageRequestHeaders
{
public:
    static constexpr const char *seamName = "ImageRequestHeaders";
    virtual ~ImageRequestHeaders() = default;
    // Empty for an address that needs none.
    virtual QCoro::Task<QList<QPair<QByteArray, QByteArray>>> headersFor(QString url) = 0;
};
