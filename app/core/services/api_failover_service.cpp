/*
 * Keeps clients and sockets on a working API base and on the current app channel. After a
 * network-type failure tryFailover marks the base unhealthy, stores the next healthy one and calls
 * applyActiveApiBase, which makes the clients and then the sockets follow; only then may the
 * request be handed back for a repeat. applyAppChannel renews the plain client's headers, lets the
 * v2 client follow and reloads bound content when needed. Followers looked up with findSeam are
 * optional and skipped when absent.
 */
#include "app/core/services/api_failover_service.h"

#include "toolkit/async.h"
#include "toolkit/service_registry.h"
#include "app/core/config/addressing_settings.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/domain_diagnostics.h"
#include "app/core/services/domain_directory.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_server.h"
#include "app/core/services/store_access_gate_headers.h"
#include "platform/debug_log.h"
#include "app/core/services/stored_keys.h"

namespace {
const QString kRobotHeader = QStringLiteral("x-robot-user");

// Puts the current app-channel headers on every request of the plain client.
// The robot header goes when the user is no longer a demo-catalogue user.
class AppChannelHeadersInterceptor : public HttpInterceptor
{
public:
    // The channel is looked up anew for each request, so a change takes effect without building
    // another client.
    QCoro::Task<RequestOptions> onRequest(RequestOptions request) override
    {
        if (!isRobotUser())
            request.headers.remove(kRobotHeader);
        for (const auto &[name, value] : appChannelHeaders())
            request.headers.set(name, value);
        co_return request;
    }
};

int domainRetriesOf(const RequestOptions &request)
{
    // Only integer values count as a retry number; a missing extra or a text such as "2" reads as
    // 0.
    const QVariant value = request.extra(QStringLiteral("domainRetries"));
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toInt();
    default:
        return 0;
    }
}

QCoro::Task<> runSocketListener(ApiBaseFollower *listener, const char *name)
{
    if (!listener)
        co_return;
    try {
        // A failure is logged and goes no further, so a party socket that cannot reconnect does
        // not keep the support socket from its turn.
        co_await listener->followActiveBase();
    } catch (...) {
        logWarning(QStringLiteral("%1 reconnect after a base change failed: ").arg(QLatin1String(name))
                   + describeException(std::current_exception()));
    }
}
} // namespace

HttpClient ApiFailoverService::plainFailoverClient()
{
    // Built on first use and then kept; the time-outs are read only at that moment.
    if (!m_plainClient) {
        HttpClientSettings settings;
        settings.connectTimeoutMs = AddressingSettings::plainClientConnectTimeoutMs;
        settings.receiveTimeoutMs = AddressingSettings::plainClientReceiveTimeoutMs;
        m_plainClient = HttpClient(settings);
    }
    return *m_plainClient;
}

QCoro::Task<> ApiFailoverService::applyAppChannel(bool refreshBoundContent)
{
    HttpClient client = plainFailoverClient();
    // The flag keeps repeated calls from stacking a second interceptor on the client.
    if (!m_channelHeadersInstalled) {
        client.addInterceptor(std::make_shared<AppChannelHeadersInterceptor>());
        m_channelHeadersInstalled = true;
    }
    // Only the shared record is used past the first wait.
    const std::shared_ptr<std::optional<QString>> lastApplied = m_lastAppliedChannel;
    const QString channel = resolveAppChannel();
    // The first call has no earlier channel to compare with, so it is not a change. With "a"
    // recorded and "b" resolved it is one, and the content reloads even if refreshBoundContent is
    // false.
    const bool changed = *lastApplied && **lastApplied != channel;
    if (!isRobotUser())
        client.removeHeader(kRobotHeader);
    for (const auto &[name, value] : appChannelHeaders())
        client.setHeader(name, value);

    if (ApiBaseFollower *refreshV2 = findSeam<V2ClientRebase>()) {
        // A failing v2 client is only logged, so the channel is still recorded and the reload
        // below still happens.
        try {
            co_await refreshV2->followActiveBase();
        } catch (...) {
            debugLog(QStringLiteral("🌐 [Channel] v2 client not re-pointed: ")
                     + describeException(std::current_exception()));
        }
    }
    *lastApplied = channel;
    if (refreshBoundContent || changed) {
        // Comes after the headers and the v2 client have been brought up to date, so that the
        // reload runs against the new channel.
        if (BoundContentReload *reload = findSeam<BoundContentReload>())
            co_await reload->reload();
    }
}

QCoro::Task<std::optional<RequestOptions>> ApiFailoverService::tryFailover(RequestOptions request,
                                                                         HttpException error,
                                                                         QString clientBaseUrl)
{
    // An error that does not point to the base leaves its health mark untouched, and the empty
    // result tells the caller that there is no request to repeat.
    if (skipDomainFailover() || !isFailoverError(error))
        co_return std::nullopt;
    const QString failing = stripApiSuffix(clientBaseUrl);
    DomainDirectory &directory = locator().get<DomainDirectory>();
    directory.markUnhealthy(failing);
    DomainDiagnostics::log(0, failureReason(error), failing, error.statusCode());

    const auto next = co_await directory.nextHealthyBase(failing);
    // With no other healthy base nothing is stored or re-pointed.
    if (!next)
        co_return std::nullopt;
    // The new base is stored before the followers run, and this happens even if the request below
    // is not repeated, so later requests benefit from the move.
    co_await localStoreWrite(StoredKeys::activeApiBaseUrl, *next);
    co_await applyActiveApiBase();

    const int retries = domainRetriesOf(request);
    // A request that may change data is not sent twice, as the server could have handled it before
    // the failure. The count travels in the request itself: with a limit of 2, counts 0 and 1 are
    // repeated as 1 and 2, and the next failure ends it.
    if (!isIdempotentMethod(request.method) || retries >= AddressingSettings::maxDomainRetries)
        co_return std::nullopt;
    request.setExtra(QStringLiteral("domainRetries"), retries + 1);
    // Read after applyActiveApiBase so that the repeat is built on the base chosen now.
    request.baseUrl = v2ApiRootUrl();
    co_return request;
}

QCoro::Task<> applyActiveApiBase()
{
    const QString base = activeApiBaseUrl();
    if (isAllowedApiBase(base)) {
        co_await localStoreWrite(StoredKeys::apiBaseUrl, base);
        co_await localStoreWrite(StoredKeys::activeApiBaseUrl, base);
    } else {
        logWarning(QStringLiteral("API base outside the allow-list not stored: ") + base);
    }
    if (useV2Api()) {
        // Unlike the sockets below, the clients are awaited without a catch: an exception from one
        // leaves this function and the remaining followers are not called.
        if (ApiBaseFollower *v2Client = findSeam<V2ClientRebase>())
            co_await v2Client->followActiveBase();
    }
    if (ApiBaseFollower *legacyClient = findSeam<LegacyClientRebase>())
        co_await legacyClient->followActiveBase();
    // Sockets come last, one after the other, once the clients have moved.
    co_await runSocketListener(findSeam<PartySocketRebase>(), "party socket");
    co_await runSocketListener(findSeam<SupportSocketRebase>(), "support socket");
}

bool isFailoverError(const HttpException &error)
{
    // There is no default label, so the compiler can warn when a new error kind is not handled
    // here.
    switch (error.kind()) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::receiveTimeout:
    case HttpErrorKind::badCertificate:
    case HttpErrorKind::connectionError:
        return true;
    case HttpErrorKind::badResponse: {
        // A response without a status counts as 0 and does not fail over. Neither does 500,
        // because there the server itself answered; 408, 502, 503 and 504 suggest that another
        // base may do better.
        const int status = error.statusCode().value_or(0);
        return status == 408 || status == 502 || status == 503 || status == 504;
    }
    case HttpErrorKind::cancel:
        return false;
    case HttpErrorKind::unknown: {
        // An unknown error can only be judged by its text. It is lower-cased to match the word
        // list, so a cause starting with "SocketException" is recognised.
        const QString text = (error.cause() + QLatin1Char(' ') + error.message()).toLower();
        static const QStringList networkWords = {
            QStringLiteral("socketexception"),     QStringLiteral("handshake"),
            QStringLiteral("certificate"),         QStringLiteral("failed host lookup"),
            QStringLiteral("connection reset"),    QStringLiteral("connection refused"),
            QStringLiteral("network is unreachable")};
        for (const QString &word : networkWords) {
            if (text.contains(word))
                return true;
        }
        return false;
    }
    }
    return false;
}

bool isIdempotentMethod(const QString &method)
{
    // The method may come in any case, "get" included. PUT and DELETE count as not repeatable
    // here, although HTTP defines them as idempotent.
    const QString upper = method.toUpper();
    return upper == QLatin1String("GET") || upper == QLatin1String("HEAD");
}
