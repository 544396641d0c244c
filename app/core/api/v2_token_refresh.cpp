/*
 * Exchanges the stored refresh token for new tokens and saves them through V2Session. refresh()
 * lets callers share the run held in m_inFlight, and performRefresh() does the work: it takes the
 * token from the session, posts it through a client built for this call, checks the answer and
 * passes it with the stored ids to saveLogin(). A failed exchange is logged and ends as false, and
 * a refusal by the server may also clear the session.
 */
#include "app/core/api/v2_token_refresh.h"

#include "app/core/api/pinned_http_client.h"
#include "app/core/api/v2_session.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/services/local_store.h"
#include "platform/debug_log.h"
#include "toolkit/service_registry.h"
#include "app/core/services/stored_keys.h"
#include "platform/json_value.h"

#include <QJsonObject>

namespace {
const QString refreshPath = QStringLiteral("/auth/refresh");
const QString refreshTokenField = QStringLiteral("refresh_token");

// The one hook of the renewal client: the destination must be allowed.
class RefreshDestinationCheck : public HttpInterceptor
{
public:
    QCoro::Task<RequestOptions> onRequest(RequestOptions request) override
    {
        try {
            NetworkSecurityPolicy::ensureAllowed(request.uri(), QStringLiteral("v2 token refresh"));
        } catch (const InsecureRequestBlocked &refused) {
            // Rethrown as HttpException, so performRefresh() logs a blocked destination in the
            // same handler as other HTTP failures.
            throw HttpException(HttpErrorKind::badResponse, V2TokenRefresh::blockedMessage, request, std::nullopt,
                                QString::fromUtf8(refused.what()));
        }
        co_return request;
    }
};

// A client for the one renewal call, without the session headers, renewal
// or failover of the v2 client, so a refused renewal never renews again.
HttpClient renewalClient(const V2TokenRefresh::ClientFactory &makeClient)
{
    HttpClient client = makeClient();
    client.addInterceptor(std::make_shared<RefreshDestinationCheck>());
    return client;
}

// A missing, null or numeric value gives an empty text, so the caller needs only one test for an
// unusable field.
QString textField(const QVariantMap &object, const QString &key)
{
    const QVariant value = object.value(key);
    return JsonValue::kindOf(value) == JsonValue::Kind::Text ? value.toString() : QString();
}
} // namespace

QCoro::Task<bool> V2TokenRefresh::refresh(bool clearSessionOnAuthFailure)
{
    if (m_inFlight) {
        // A copy, because the run resets m_inFlight before its waiters resume.
        const SharedTask<bool> running = *m_inFlight;
        co_return co_await running.wait();
    }
    // The renewal forgets itself before its callers resume, so a caller that
    // asks again after the answer starts a new one.
    auto run = [](V2TokenRefresh *self, bool clearOnRefusal) -> QCoro::Task<bool> {
        const bool renewed = co_await self->performRefresh(clearOnRefusal);
        self->m_inFlight.reset();
        co_return renewed;
    };
    // The run gets what it needs as parameters, which are kept in its own coroutine frame;
    // captures would live in the lambda, inside the first caller's frame.
    const SharedTask<bool> started = SharedTask<bool>::start(run(this, clearSessionOnAuthFailure));
    // A run that never had to wait is already over here and its reset of m_inFlight is past.
    // Storing it now would make each later call join the old result instead of renewing.
    if (!started.isDone())
        m_inFlight = started;
    co_return co_await started.wait();
}

QCoro::Task<bool> V2TokenRefresh::performRefresh(bool clearSessionOnAuthFailure)
{
    auto &session = locator().get<V2Session>();
    const std::optional<QString> refreshToken = co_await session.refreshToken();
    if (!refreshToken || refreshToken->isEmpty())
        co_return false;
    co_await locator().get<PinnedHttpClient>().loadTrustAnchors();

    bool refused = false;
    try {
        const HttpClient client = renewalClient(m_makeClient);
        QJsonObject payload;
        payload.insert(refreshTokenField, *refreshToken);
        const RequestBody body = RequestBody::json(payload);
        const HttpResponse response = co_await client.post(refreshPath, body);
        if (JsonValue::kindOf(response.data) != JsonValue::Kind::Map) {
            logWarning(QStringLiteral("[V2TokenRefresh] the answer is not a JSON object"));
            co_return false;
        }
        const QVariantMap answer = response.data.toMap();
        const QString access = textField(answer, QStringLiteral("access_token"));
        const QString renewedRefresh = textField(answer, refreshTokenField);
        if (access.isEmpty()) {
            logWarning(QStringLiteral("[V2TokenRefresh] the answer carries no access token"));
            co_return false;
        }
        const QString userId = localStoreAsText(StoredKeys::v2UserId);
        // saveLogin() writes the user id again, so without a stored one the new tokens are dropped
        // rather than saved under an empty id.
        if (userId.isEmpty()) {
            logWarning(QStringLiteral("[V2TokenRefresh] no stored user id"));
            co_return false;
        }
        QString deviceId = localStoreAsText(StoredKeys::v2DeviceId).trimmed();
        // saveLogin() stores the generated id, so the next renewal finds it and sends no new one
        // into storage.
        if (deviceId.isEmpty())
            deviceId = generatedDeviceId();
        std::optional<QString> profileId;
        const QVariant storedProfile = localStoreRead(StoredKeys::v2ProfileId);
        // Passing the stored profile makes saveLogin() select the same one again, which keeps its
        // PIN token.
        if (storedProfile.isValid())
            profileId = storedProfile.toString();
        // An answer without a new refresh token keeps the one just sent.
        QString keptRefresh = *refreshToken;
        if (!renewedRefresh.isEmpty())
            keptRefresh = renewedRefresh;
        co_await session.saveLogin(access, keptRefresh, userId, deviceId, profileId);
        co_return true;
    } catch (const HttpException &error) {
        const std::optional<int> status = error.statusCode();
        // Only these two statuses count as a refusal. A 500, or a failure with no status such as a
        // lost connection, keeps the session so that a later call can try again.
        refused = status && (*status == 401 || *status == 403);
        logWarning(QStringLiteral("[V2TokenRefresh] refresh failed: ") + error.kindName() + QStringLiteral(" ")
                   + (status ? QString::number(*status) : QString()) + QStringLiteral(" ") + error.message());
    } catch (...) {
        logWarning(QStringLiteral("[V2TokenRefresh] refresh failed: ") + describeException(std::current_exception()));
    }
    // The clearing waits until here because C++ does not allow co_await inside a catch handler;
    // `refused` carries the decision out.
    if (refused && clearSessionOnAuthFailure)
        co_await session.clear();
    co_return false;
}
