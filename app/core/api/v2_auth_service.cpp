/*
 * Signs users in by phone code or Google, restores their session at start-up and mirrors their
 * subscription into local storage. A sign-in builds the device payload, posts it, checks the
 * answer, saves the login in V2Session and only then runs the follow-up steps that depend on it.
 * Subscription bodies from fetchCurrentUser and syncSubscription both go through
 * applyEntitlements, which keeps the stored plan, expiry, download limit and quota counters in
 * step. Optional parts of the app are reached through findSeam and skipped when absent.
 */
#include "app/core/api/v2_auth_service.h"

#include "app/core/api/access_token.h"
#include "app/core/api/api_path.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/subscription_payload.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/api/v2_session.h"
#include "app/core/api/v2_token_refresh.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_notifications.h"
#include "app/core/services/seams_session.h"
#include "app/core/services/store_access_gate_headers.h"
#include "app/core/services/streaming_entitlement.h"
#include "app/core/services/user_info_service.h"
#include "app/core/utils/flexible_date.h"
#include "app/core/utils/record_json.h"
#include "toolkit/async.h"
#include "platform/debug_log.h"
#include "platform/device_info.h"
#include "platform/key_value_store.h"
#include "platform/package_info.h"
#include "toolkit/service_registry.h"
#include "app/core/services/stored_keys.h"


using V2Services::apiClient;

namespace {
// Each name serves twice: as the key in the quota object of the answer and as the key in the local
// store.
const QString quotaKeys[] = {
    QStringLiteral("ai_tokens_remaining"),
    QStringLiteral("ai_tokens_limit"),
    QStringLiteral("watch_party_minutes_remaining"),
    QStringLiteral("watch_party_minutes_limit"),
};

// A limit below 1 is treated like a missing one: 5 gives "5", while 0, -1 and nothing all give the
// default. The limit is stored as text.
QString downloadMaxText(std::optional<qint64> max)
{
    return max && *max >= 1 ? QString::number(*max) : QString::number(V2AuthService::defaultDownloadMax);
}
QString statusText(bool active)
{
    return active ? QStringLiteral("premium") : QStringLiteral("free");
}

// Missing values become empty strings, so callers can test for absence with isEmpty().
QString textOrEmpty(const QVariantMap &map, const QString &key)
{
    return RecordJson::textFormAt(map, key).value_or(QString());
}

// The answer of a sign-in as an object; anything else is refused before
// anything is stored.
QVariantMap signInAnswer(const HttpResponse &response)
{
    if (response.data.typeId() != QMetaType::QVariantMap)
        throw IncompleteSignInAnswer(QStringLiteral("the sign-in answer is not an object"));
    return response.data.toMap();
}

// The "id" of the first profile of a sign-in answer, when there is one.
std::optional<QString> firstProfileOf(const QVariantList &profiles, QString *name = nullptr)
{
    // With an empty list, name is left untouched, so the caller has to supply its own fallback.
    if (profiles.isEmpty())
        return std::nullopt;
    // A first element that is not an object turns into an empty map, which gives an empty name and
    // no id.
    const QVariantMap first = profiles.first().toMap();
    if (name)
        *name = textOrEmpty(first, QStringLiteral("name"));
    return RecordJson::textFormAt(first, QStringLiteral("id"));
}

// Does nothing when no push channel part is registered.
void refreshPushChannels()
{
    if (PushChannelRefresh *push = findSeam<PushChannelRefresh>())
        push->refreshForUser();
}

// Passes the sign-in on to the part that keeps the mark, if there is one; without it the sign-in
// goes on unmarked.
QCoro::Task<> markPendingSignIn(QString identity, QString method, std::optional<QString> displayName, bool useGoogle)
{
    if (PendingSignInMark *mark = findSeam<PendingSignInMark>())
        co_await mark->markPendingSignIn(identity, method, displayName, useGoogle);
}

// "premium" when the "/subscription" answer says active at its top level;
// "free" otherwise and on any failure.
QCoro::Task<QString> planStatusOf()
{
    try {
        const HttpResponse response = co_await apiClient().get(QStringLiteral("/subscription"));
        if (response.data.typeId() == QMetaType::QVariantMap) {
            const QVariantMap answer = response.data.toMap();
            // Either sign is enough: the exact text "active" or a true is_active flag. A nested
            // plan object is not looked into here.
            if (answer.value(QStringLiteral("status")) == QStringLiteral("active")
                || RecordJson::flag(answer, QStringLiteral("is_active")))
                co_return statusText(true);
        }
    } catch (...) {
        logWarning(QStringLiteral("[Auth] plan status unavailable: ") + describeException(std::current_exception()));
    }
    co_return statusText(false);
}

// Request bodies. (g++ 12 refuses QStringLiteral inside a braced list in a
// coroutine, so the bodies are built here.)
QJsonObject phoneBody(const QString &phone) { return QJsonObject{{QStringLiteral("phone"), phone}}; }
QJsonObject codeBody(const QString &phone, const QString &code, const QJsonObject &device)
{
    return QJsonObject{{QStringLiteral("phone"), phone}, {QStringLiteral("code"), code}, {QStringLiteral("device"), device}};
}
// The display name is optional, and its key is left out when empty.
QJsonObject googleBody(const QString &idToken, const QString &displayName, const QJsonObject &device)
{
    QJsonObject body{{QStringLiteral("id_token"), idToken}, {QStringLiteral("device"), device}};
    if (!displayName.isEmpty())
        body.insert(QStringLiteral("display_name"), displayName);
    return body;
}
QJsonObject nameBody(const QString &name) { return QJsonObject{{QStringLiteral("name"), name}}; }

// The task's result, or nothing when it fails or outlasts `capMs`.
template<typename T>
QCoro::Task<std::optional<T>> capped(QCoro::Task<T> task, qint64 capMs, QString what)
{
    // The result is awaited inside the try, so a failure of the task and a time-out both end in
    // the warning below. The caller sees only an empty optional and cannot tell the two apart.
    try {
        co_return co_await withTimeout(std::move(task), capMs);
    } catch (...) {
        logWarning(QStringLiteral("[Auth] %1 failed: %2").arg(what, describeException(std::current_exception())));
    }
    co_return std::nullopt;
}
} // namespace

// An empty reader is replaced by the platform's machine id, so a custom reader is needed only to
// override that source.
V2AuthService::V2AuthService(MachineIdReader machineId)
    : m_machineId(machineId ? std::move(machineId) : MachineIdReader([] { return DeviceInfo::machineId(); }))
{
}

QJsonObject V2AuthService::buildDevicePayload(const QString &deviceId, const QString &appVersion,
                                              const QString &pushToken)
{
    QJsonObject device{
        {QStringLiteral("device_id"), deviceId},
        {QStringLiteral("device_type"), QStringLiteral("tablet")},
        {QStringLiteral("platform"), QStringLiteral("ios")},
        {QStringLiteral("app_version"), appVersion},
    };
    // Without a push token the key is absent rather than empty.
    if (!pushToken.isEmpty())
        device.insert(QStringLiteral("push_token"), pushToken);
    return device;
}

// Tries the stored id, then the machine id, then a generated one with the prefix "macos-". A
// stored id wins even if the machine id would now read differently.
QCoro::Task<QString> V2AuthService::resolveDeviceId()
{
    const QString stored = localStoreAsText(StoredKeys::v2DeviceId);
    if (!stored.isEmpty())
        co_return stored;
    QString id = m_machineId ? m_machineId().trimmed() : QString();
    if (id.isEmpty())
        id = QStringLiteral("macos-") + generatedDeviceId();
    // Stored before it is returned, so later calls give the same id; without this a generated id
    // would change on each call.
    co_await localStoreWrite(StoredKeys::v2DeviceId, id);
    co_return id;
}

// Collects the device id, the app version and the push token, which is kept under "user_noti". The
// first call can write to the store through resolveDeviceId.
QCoro::Task<QJsonObject> V2AuthService::devicePayload()
{
    const QString deviceId = co_await resolveDeviceId();
    co_return buildDevicePayload(deviceId, PackageInfo::current().version,
                                 localStoreAsText(QStringLiteral("user_noti")));
}

QCoro::Task<OTPModel> V2AuthService::requestOtp(QString phone)
{
    const HttpResponse response = co_await apiClient().post(QStringLiteral("/auth/request-otp"), phoneBody(phone));
    // Only an object with a true success flag counts as sent. Other answers give the error model,
    // while a failed request throws to the caller.
    if (response.data.typeId() == QMetaType::QVariantMap
        && RecordJson::flag(response.data.toMap(), QStringLiteral("success")))
        co_return OTPModel{QStringLiteral("success"), otpSentMessage};
    co_return OTPModel{QStringLiteral("error"), otpFailedMessage};
}

// Throws IncompleteSignInAnswer before anything about the login is stored when the answer lacks a
// token or the user id. The device id may already have been saved by then.
QCoro::Task<OTPModel> V2AuthService::verifyOtp(QString phone, QString code)
{
    // Kept for the whole call, so the session is saved with the same device id the server was
    // sent.
    const QJsonObject device = co_await devicePayload();
    const HttpResponse response =
        co_await apiClient().post(QStringLiteral("/auth/verify-otp"), codeBody(phone, code, device));
    const QVariantMap answer = signInAnswer(response);

    const QString accessToken = textOrEmpty(answer, QStringLiteral("access_token"));
    const QString refreshToken = textOrEmpty(answer, QStringLiteral("refresh_token"));
    // A missing or malformed user turns into an empty map and so into an empty id, which the check
    // below refuses.
    const QString userId = textOrEmpty(answer.value(QStringLiteral("user")).toMap(), QStringLiteral("id"));
    // A session needs all three; an answer without them is a failed sign-in,
    // not a login with empty tokens.
    if (accessToken.isEmpty() || refreshToken.isEmpty() || userId.isEmpty())
        throw IncompleteSignInAnswer(QStringLiteral("the code sign-in answer has no tokens or no user"));
    // An account without a profile is accepted; the session is then saved with no profile id.
    const std::optional<QString> profileId = firstProfileOf(answer.value(QStringLiteral("profiles")).toList());

    // The login is stored before the push refresh and the follow-up steps, which act for the new
    // user.
    co_await locator().get<V2Session>().saveLogin(accessToken, refreshToken, userId,
                                                  device.value(QStringLiteral("device_id")).toString(), profileId);
    refreshPushChannels();
    co_await afterPhoneSignIn(phone);
    co_return OTPModel{QStringLiteral("success"), otpVerifiedMessage};
}

QCoro::Task<> V2AuthService::afterPhoneSignIn(QString phone)
{
    const QString method = QStringLiteral("phone_number");
    // No display name is known after a phone sign-in, hence nullopt. This step and the two after
    // it stand outside the try below, so their failures do reach the caller.
    co_await markPendingSignIn(phone, method, std::nullopt, false);
    co_await saveAccountSignInMethod(method);
    if (DemoPhoneMark *demo = findSeam<DemoPhoneMark>())
        co_await demo->markRobotUserForDemoPhone(phone);

    // The account may have moved to another catalogue: resolve the store
    // gate and send the new channel headers. The sign-in stands either way.
    try {
        // On a store build the gate is resolved before the channel is applied, so the headers
        // follow its outcome. Other builds go straight to the channel.
        if (isStoreBuild()) {
            if (StoreAccessFullResolution *gate = findSeam<StoreAccessFullResolution>())
                co_await gate->resolveStoreAccessAsFull();
        }
        co_await locator().get<ApiFailoverService>().applyAppChannel(true);
    } catch (...) {
        logWarning(QStringLiteral("post-otp channel sync failed: ") + describeException(std::current_exception()));
    }
}

// Follows the same path as verifyOtp, then adds the Google gate marks and a plan lookup, and
// returns a filled user model instead of a status message.
QCoro::Task<UserLoginModel> V2AuthService::signInWithGoogle(QString displayName, QString idToken)
{
    const QJsonObject device = co_await devicePayload();
    // The trimmed name is sent and used for the pending mark; the name as given serves as a
    // fallback for the profile name.
    const QString name = displayName.trimmed();
    const HttpResponse response =
        co_await apiClient().post(QStringLiteral("/auth/google"), googleBody(idToken, name, device));
    const QVariantMap answer = signInAnswer(response);

    const QString accessToken = textOrEmpty(answer, QStringLiteral("access_token"));
    const QString refreshToken = textOrEmpty(answer, QStringLiteral("refresh_token"));
    const QVariantMap user = answer.value(QStringLiteral("user")).toMap();
    const QString userId = textOrEmpty(user, QStringLiteral("id"));
    // Needs an access token and a user id; a missing refresh token does not stop this sign-in.
    if (accessToken.isEmpty() || userId.isEmpty())
        throw IncompleteSignInAnswer(QStringLiteral("the Google sign-in answer has no access token or no user"));
    const QVariantList profiles = answer.value(QStringLiteral("profiles")).toList();
    QString profileName;
    const std::optional<QString> profileId = firstProfileOf(profiles, &profileName);
    // Covers the list firstProfileOf leaves alone. A first profile without a name keeps an empty
    // profileName here and gets its fallback when fullName is set.
    if (profiles.isEmpty())
        profileName = displayName;

    co_await locator().get<V2Session>().saveLogin(accessToken, refreshToken, userId,
                                                  device.value(QStringLiteral("device_id")).toString(), profileId);
    refreshPushChannels();
    const std::optional<QString> email = RecordJson::textFormAt(user, QStringLiteral("email"));
    // fetchCurrentUser falls back to this stored address when the server's answer has no email.
    if (email)
        co_await localStoreWrite(StoredKeys::userAuth, *email);
    // The identity is the email, or the user id when there is none. For the name, what the caller
    // passed wins over the profile's, so " Sam " is marked as "Sam".
    co_await markPendingSignIn(email.value_or(userId), QStringLiteral("google"),
                               name.isEmpty() ? profileName : name, true);
    co_await markGoogleSignInGate(isStoreBuild());

    // planStatusOf turns its own failures into "free", so a missing plan answer cannot undo a
    // sign-in that is already saved.
    const QString status = co_await planStatusOf();
    UserLoginModel model;
    model.userTag = userId;
    model.userStatus = status;
    model.accessToken = accessToken;
    model.tokenType = QStringLiteral("Bearer");
    model.fullName = profileName.isEmpty() ? displayName : profileName;
    co_return model;
}

// Gathers the user from several requests, each with its own time limit. A request that fails or
// runs out of time only leaves its part to the stored values or defaults; a missing session is
// refused up front.
QCoro::Task<UserLoginModel> V2AuthService::fetchCurrentUser(QString displayName)
{
    auto &session = locator().get<V2Session>();
    if (!session.hasSession())
        throw std::logic_error(sessionExpiredMessage.toStdString());
    auto &client = apiClient();

    const QString name = displayName.trimmed();
    const QString profileId = localStoreAsText(StoredKeys::v2ProfileId);
    // The rename needs both a stored profile and a name that is not blank; otherwise the profile
    // stays as it is.
    if (!profileId.isEmpty() && !name.isEmpty()) {
        const std::optional<QString> path = tryApiPath({QStringLiteral("profiles"), profileId});
        // Without a path the loop does not run. Attempts follow one another and stop at the first
        // success, so the longest wait is about profileRenameAttempts times profileRenameCapMs;
        // after that the call goes on without the rename.
        for (int attempt = 0; path && attempt < profileRenameAttempts; ++attempt) {
            const auto renamed = co_await capped(client.patch(*path, nameBody(name)),
                                                 profileRenameCapMs, QStringLiteral("profile rename"));
            if (renamed)
                break;
        }
    }

    std::optional<QVariantMap> user;
    if (const auto me = co_await capped(client.get(QStringLiteral("/auth/me")), currentUserCapMs,
                                        QStringLiteral("current user"))) {
        const QVariant data = me->data;
        if (data.typeId() == QMetaType::QVariantMap) {
            // Takes both shapes of answer: {"user":{"id":"7"}} and {"id":"7"} lead to the same
            // user map.
            const QVariant inner = data.toMap().value(QStringLiteral("user"));
            user = inner.typeId() == QMetaType::QVariantMap ? inner.toMap() : data.toMap();
        }
    }

    AccountSummary summary;
    std::optional<QString> downloadMax;
    if (const auto sub = co_await capped(client.get(QStringLiteral("/subscription")), subscriptionCapMs,
                                         QStringLiteral("subscription"))) {
        // Refreshes the stored entitlements from the same body the model is built from, so the two
        // agree. Only the request is capped, so a failure while applying it reaches the caller.
        co_await applyEntitlements(sub->data);
        summary = accountSummaryFromSubscription(sub->data);
        downloadMax = summary.downloadMax;
    }

    // The server's id comes first; the stored one fills in when the request failed or the answer
    // had no id.
    std::optional<QString> userId = user ? RecordJson::textFormAt(*user, QStringLiteral("id")) : std::nullopt;
    if (!userId) {
        const QVariant stored = localStoreRead(StoredKeys::v2UserId);
        if (stored.isValid())
            userId = RecordJson::textForm(stored);
    }

    UserLoginModel model;
    model.userTag = userId;
    model.userStatus = statusText(summary.active);
    // Read after the requests above, so the model carries the token the session holds once they
    // are done.
    model.accessToken = co_await session.accessToken();
    model.tokenType = QStringLiteral("Bearer");
    // The name just asked for wins over the server's displayName, even when the rename did not
    // succeed.
    if (!name.isEmpty())
        model.fullName = name;
    else if (user)
        model.fullName = RecordJson::textFormAt(*user, QStringLiteral("displayName"));
    // Works like the user id: the server's email first, then the address kept from an earlier
    // sign-in.
    std::optional<QString> email = user ? RecordJson::textFormAt(*user, QStringLiteral("email")) : std::nullopt;
    if (!email) {
        const QVariant stored = localStoreRead(StoredKeys::userAuth);
        if (stored.isValid())
            email = RecordJson::textForm(stored);
    }
    model.userAuth = email;
    model.timeOutPremium = summary.expiryIso;
    model.downloadMax = downloadMax;
    co_return model;
}

// Trims and lowercases the method before storing it, so " Google " and "google" are kept as the
// same value.
QCoro::Task<> saveAccountSignInMethod(QString method)
{
    co_await localStoreWrite(QStringLiteral("account_sign_in_method"), method.trimmed().toLower());
}

QCoro::Task<> markGoogleSignInGate(bool isStoreBuild)
{
    co_await saveAccountSignInMethod(QStringLiteral("google"));
    const QStringList gateKeys = {QStringLiteral("store_access_gate_resolved"),
                                  QStringLiteral("store_access_runtime_channel")};
    // A gate decision made for an earlier account must not carry over, so the resolved mark and
    // the runtime channel are both removed before a new check is marked as pending.
    co_await localStoreRemoveKeys(gateKeys);
    // Other builds get no pending mark, and one already stored is left as it is.
    if (isStoreBuild)
        co_await localStoreWrite(QStringLiteral("store_google_gate_pending"), true);
}

// A refresh that never throws: a missing source, a failed request and an unreadable body all end
// in a warning. When the fetch fails, nothing has been written and the stored entitlements stay.
QCoro::Task<> V2AuthService::syncSubscription()
{
    try {
        SubscriptionSource *source = findSeam<SubscriptionSource>();
        if (!source)
            throw std::logic_error("the v2 client is not available");
        const QVariant body = co_await source->fetchSubscription();
        // The stored entitlements are updated first, and the streaming entitlement is recorded
        // only if that succeeded.
        co_await applyEntitlements(body);
        recordStreamingEntitlement(body);
    } catch (...) {
        logWarning(QStringLiteral("[Subscription] refresh failed: ") + describeException(std::current_exception()));
    }
}

// Writes the same keys as applyEntitlements, so nothing from a former plan stays behind. A key
// added there needs its free value here too.
QCoro::Task<> V2AuthService::applyFreeEntitlements()
{
    auto &store = KeyValueStore::instance();
    store.write(StoredKeys::userStatus, QStringLiteral("free"));
    store.write(StoredKeys::isPremium, false);
    store.write(QStringLiteral("has_direct_download"), false);
    store.remove(StoredKeys::premiumUntil);
    store.write(StoredKeys::downloadMax, QString::number(defaultDownloadMax));
    co_await writeQuotaCounters(std::nullopt);
}

QCoro::Task<> V2AuthService::applyEntitlements(QVariant body)
{
    // A body that holds no subscription means a free user, so this path overwrites a stored
    // premium state.
    const std::optional<QVariantMap> sub = unwrapSubscriptionPayload(body);
    if (!sub) {
        co_await applyFreeEntitlements();
        co_return;
    }
    // Everything is read before the first write, so a body that cannot be
    // read leaves the stored entitlements whole.
    const bool active = isSubscriptionActive(*sub);
    const std::optional<QVariantMap> plan = asJsonMap(sub->value(QStringLiteral("plan")));
    const std::optional<QVariantMap> quota = asJsonMap(sub->value(QStringLiteral("quota")));
    const std::optional<qint64> max = planMaxDownloads(plan);
    const std::optional<QDateTime> expiry = subscriptionExpiry(*sub);
    const bool direct = subscriptionHasDirectDownload(*sub);

    auto &store = KeyValueStore::instance();
    store.write(StoredKeys::userStatus, statusText(active));
    store.write(StoredKeys::isPremium, active);
    store.write(QStringLiteral("has_direct_download"), direct);

    // A paying user never gets fewer downloads than a free one: both branches
    // fall back to the same default.
    store.write(StoredKeys::downloadMax, downloadMaxText(max));
    // Quota counts only for an active subscription with an expiry date. Otherwise the old expiry
    // is removed and the counters go to zero, so values of an earlier plan do not linger.
    if (active && expiry) {
        // The expiry is stored as local time in ISO text.
        co_await storePremiumExpiry(toLocalIso(*expiry));
        co_await writeQuotaCounters(quota);
    } else {
        store.remove(StoredKeys::premiumUntil);
        co_await writeQuotaCounters(std::nullopt);
    }
}

// Writes all the counters on each call, as decimal text. A quota of {"ai_tokens_remaining": 40}
// stores "40" for that key and "0" for the others; without a quota they all become "0".
QCoro::Task<> V2AuthService::writeQuotaCounters(std::optional<QVariantMap> quota)
{
    auto &store = KeyValueStore::instance();
    for (const QString &key : quotaKeys) {
        qint64 value = 0;
        // A missing or unreadable counter counts as 0.
        if (quota)
            value = intOrNull(quota->value(key)).value_or(0);
        store.write(key, QString::number(value));
    }
    // Nothing is awaited here, so this statement is what makes the function a coroutine and gives
    // the caller a task to await.
    co_return;
}

// Answers nothing when there is no session to restore, true when the user may go on as signed in,
// and false when renewal was refused and the session is gone.
QCoro::Task<std::optional<bool>> V2AuthService::restoreSession()
{
    auto &session = locator().get<V2Session>();
    const std::optional<QString> refreshToken = co_await session.refreshToken();
    // The refresh token decides whether there is a session; an access token alone is not enough.
    if (!refreshToken || refreshToken->isEmpty())
        co_return std::nullopt;
    const std::optional<QString> accessToken = co_await session.accessToken();
    // A token that is still fresh saves the network call, so start-up does not wait for the
    // server.
    if (isAccessTokenFresh(accessToken))
        co_return true;
    bool renewed = false;
    try {
        renewed = co_await locator().get<V2TokenRefresh>().refresh(true);
    } catch (...) {
        // The start-up goes on as signed in; the next request renews again.
        logWarning(QStringLiteral("[Session] restore failed: ") + describeException(std::current_exception()));
        renewed = true;
    }
    if (renewed)
        co_return true;
    // The renewal came back negative without throwing, so the answer depends on whether the
    // session still exists after it.
    co_return session.hasSession();
}
