/*
 * Carries a purchase from the plan card to a payment page. buyPlan and buyAdmAddon check the plan
 * and call launch, which finds the payer, holds the busy flag and the dialog, and runs launchBody.
 * That starts the baseline snapshot, asks the server for a page URL and opens it, or else opens
 * the request URL built beforehand from the same values. The snapshot is stored locally and may
 * later be replaced by the server's account data, unless a payment return was noted in the
 * meantime through the shared BaselineReads.
 */
#include "app/features/feature_plans/payment/plan_payment_launcher.h"

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/http_client.h"
#include "platform/json_value.h"
#include "platform/package_info.h"
#include "toolkit/async.h"
#include "toolkit/overlay_host.h"
#include "toolkit/service_registry.h"
#include "app/core/api/pinned_http_client.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/api/v2_plans_service.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/api_mode.h"
#include "app/core/config/app_settings.h"
#include "app/core/security/external_link_opener.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/core/utils/flexible_date.h"
#include "app/core/widgets/my_snack_bar.h"

#include <QScopeGuard>
#include <QPointer>
#include <QUrl>

namespace {
const QString kBaselineActiveKey = QStringLiteral("payment_baseline_premium_active");
const QString kBaselineExpiresKey = QStringLiteral("payment_baseline_premium_expires");
const QString kBaselineCapturedKey = QStringLiteral("payment_baseline_captured_at_ms");

QString encodedQueryValue(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// Matches whole host names; the last one is the Android emulator's alias for the machine it runs
// on.
bool isLocalPaymentHost(const QString &host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("10.0.2.2");
}

// The timezone pair in its fixed order.
QList<QPair<QString, QString>> orderedTimeZone(const QVariantMap &timeZone)
{
    // A QVariantMap iterates in key order, which would put timezone first; the list fixes the
    // offset first. Missing names are skipped, and values become text, so an offset of 210 is sent
    // as "210" in the JSON body as well.
    QList<QPair<QString, QString>> pairs;
    for (const char *key : {"utc_offset_minutes", "timezone"}) {
        const QString name = QLatin1String(key);
        if (timeZone.contains(name))
            pairs.append({name, timeZone.value(name).toString()});
    }
    return pairs;
}

// A missing port counts as the scheme's default, so an https URL without a port matches one with
// port 443. Scheme and host are compared without regard to case.
bool sameOriginAsBase(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}
} // namespace

void PlanPaymentLauncher::showLaunchError(const QString &message) { MySnackBar::showMessage(QStringLiteral("خطا"), message); }

QCoro::Task<> PlanPaymentLauncher::buyPlan(PlanData plan, std::optional<QString> discountCode)
{
    const QString id = plan.id.value_or(QString()).trimmed();
    if (id.isEmpty()) {
        showLaunchError(QStringLiteral("شناسه پلن نامعتبر است."));
        co_return;
    }
    co_await launch(discountCode, id);
}

QCoro::Task<> PlanPaymentLauncher::buyAdmAddon(PlanData plan, std::optional<QString> discountCode)
{
    // The checks go from no add-on, to already active, to not purchasable, and the first that
    // applies gives the message. Nothing is launched until all of them pass.
    if (!plan.admAddon || plan.admAddon->admPlanId.trimmed().isEmpty()) {
        showLaunchError(QStringLiteral("پلن ADM برای این اشتراک در دسترس نیست."));
        co_return;
    }
    if (plan.admAddon->alreadyActive) {
        showLaunchError(QStringLiteral("ADM برای حساب شما فعال است."));
        co_return;
    }
    if (!plan.admAddon->canPurchase) {
        showLaunchError(QStringLiteral("برای فعال‌سازی ADM باید اشتراک فعال هم‌مدت داشته باشید."));
        co_return;
    }
    const QString baseId = plan.id.value_or(QString()).trimmed();
    if (baseId.isEmpty()) {
        showLaunchError(QStringLiteral("شناسه پلن پایه نامعتبر است."));
        co_return;
    }
    // The add-on is the plan being bought and the card's plan is its base: a card with id 12 and
    // add-on 40 sends type 40 with base_plan_id 12.
    co_await launch(discountCode, plan.admAddon->admPlanId.trimmed(), baseId,
                    QStringLiteral("در حال اتصال به درگاه ADM..."));
}

// The first value that is not blank wins, in this order: v2 user id, user tag, device id. With a
// blank user id and a tag "u7", the token is "u7".
std::optional<QString> PlanPaymentLauncher::payerToken()
{
    for (const QString &key : {StoredKeys::v2UserId, StoredKeys::userTag, QStringLiteral("device_id")}) {
        const QString value = localStoreAsText(key).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

QCoro::Task<> PlanPaymentLauncher::launch(std::optional<QString> discountCode, QString planId,
                                          std::optional<QString> basePlanId, QString loadingMessage)
{
    // There is no suspension between this test and setting the flag below, so two quick taps on
    // one thread cannot both get through. The early return for a missing token comes before the
    // flag is set and so needs no reset.
    if (m_inProgress)
        co_return;
    const std::optional<QString> token = payerToken();
    if (!token) {
        showLaunchError(QStringLiteral("کاربر معتبر پیدا نشد. یک‌بار خروج و ورود کنید."));
        co_return;
    }
    m_inProgress = true;
    // The modal dialog of the overlay host; only this launch closes it.
    OverlayHost *host = locator().find<OverlayHost>();
    // The host may be destroyed while the launch is suspended; the QPointer then turns null and
    // the close is skipped.
    QPointer<OverlayHost> guardedHost(host);
    QVariantMap properties;
    properties.insert(QStringLiteral("message"), loadingMessage);
    // An id of 0 means no dialog was opened, and the launch goes on without one.
    const int dialogId = host ? host->openDialog(paymentLoadingDialogView, properties) : 0;
    std::exception_ptr error;
    try {
        // Hands control back once, so the dialog can appear before the launch work starts.
        co_await Clock::instance().delay(0);
        co_await launchBody(discountCode, planId, basePlanId, *token);
    } catch (...) {
        // Kept and rethrown at the end, so that closing the dialog and clearing the flag happen on
        // failure as well as on success. Without that, one exception would block every later
        // launch.
        error = std::current_exception();
    }
    if (guardedHost && dialogId)
        guardedHost->close(dialogId);
    m_inProgress = false;
    if (error)
        std::rethrow_exception(error);
}

QString PlanPaymentLauncher::paymentBaseUrl()
{
    QString base = ApiBaseUrlResolver::resolve();
    if (isLocalPaymentHost(QUrl(base).host())) {
        // A configured base that is not blank takes precedence over the built-in default.
        const QString configured = ApiBaseUrlResolver::envRaw(AppSettings::paymentDefaultApiBaseKey).trimmed();
        base = configured.isEmpty() ? AppSettings::paymentDefaultApiBase : configured;
    }
    // The paths added later begin with a slash, so a base ending in "//" loses both here.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QMap<QString, QString> PlanPaymentLauncher::appVersionHeaders()
{
    const PackageInfo &info = PackageInfo::current();
    // Headers are left out when both values are empty; if one is known, all three are sent, the
    // other with an empty value.
    if (info.version.isEmpty() && info.buildNumber.isEmpty())
        return {};
    return {{QStringLiteral("X-App-Version"), info.version},
            {QStringLiteral("X-App-Build"), info.buildNumber},
            {QStringLiteral("X-App-Features"), QStringLiteral("adm_download")}};
}

QString PlanPaymentLauncher::fallbackUrl(const QString &base, const QString &planId, const QString &token,
                                         const std::optional<QString> &basePlanId,
                                         const std::optional<QString> &discountCode, const QVariantMap &timeZone)
{
    // Every value is encoded: an id holding "&" or "#" must not add or
    // override a parameter.
    QString url = base + QStringLiteral("/api/payments/web/request?type=") + encodedQueryValue(planId)
                  + QStringLiteral("&token=") + encodedQueryValue(token);
    if (basePlanId && !basePlanId->isEmpty())
        url += QStringLiteral("&base_plan_id=") + encodedQueryValue(*basePlanId);
    if (discountCode && !discountCode->isEmpty())
        url += QStringLiteral("&discount_code=") + encodedQueryValue(*discountCode);
    // The names are the fixed keys from orderedTimeZone, so just the values need encoding. An
    // empty base plan or discount code adds no parameter at all.
    for (const auto &pair : orderedTimeZone(timeZone))
        url += QLatin1Char('&') + pair.first + QLatin1Char('=') + encodedQueryValue(pair.second);
    return url;
}

// Carries the same names and values as fallbackUrl, so both routes describe the same purchase; a
// new parameter belongs in both.
QJsonObject PlanPaymentLauncher::initiateBody(const QString &planId, const QString &token,
                                              const std::optional<QString> &basePlanId,
                                              const std::optional<QString> &discountCode, const QVariantMap &timeZone)
{
    QJsonObject body;
    body.insert(QStringLiteral("type"), planId);
    body.insert(QStringLiteral("token"), token);
    if (basePlanId && !basePlanId->isEmpty())
        body.insert(QStringLiteral("base_plan_id"), *basePlanId);
    if (discountCode && !discountCode->isEmpty())
        body.insert(QStringLiteral("discount_code"), *discountCode);
    for (const auto &pair : orderedTimeZone(timeZone))
        body.insert(pair.first, pair.second);
    return body;
}

// Returns the page URL, or nullopt for a failure of whatever kind. Exceptions stop here, because
// launchBody answers an empty result with the fallback URL.
QCoro::Task<std::optional<QString>> PlanPaymentLauncher::initiate(QString base, QJsonObject body)
{
    try {
        const QUrl target(base + QStringLiteral("/api/payments/web/initiate"));
        NetworkSecurityPolicy::ensureAllowed(target, QStringLiteral("payment initiate"));
        HttpClientSettings settings;
        settings.baseUrl = base;
        HttpClient client(settings);
        PinnedHttpClient &trust = locator().get<PinnedHttpClient>();
        // The anchors are loaded before install applies them to this client, and both come before
        // the request. The time limit below covers the fetch, not this load.
        co_await trust.loadTrustAnchors();
        trust.install(client, int(initiateCapMs));
        RequestOptions options;
        options.method = QStringLiteral("POST");
        options.path = target.toString();
        options.body = RequestBody::json(body);
        options.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
        const QMap<QString, QString> appHeaders = appVersionHeaders();
        for (auto it = appHeaders.cbegin(); it != appHeaders.cend(); ++it)
            options.headers.set(it.key(), it.value());
        options.validateStatus = [](int status) { return status >= 200 && status < 300; };
        const HttpResponse response = co_await withTimeout(client.fetch(options), initiateCapMs);
        // The validator above accepts the whole 2xx range, but a page URL is read from a 200 with
        // a JSON object. A 204 therefore ends here without an exception.
        if (response.statusCode != 200 || JsonValue::kindOf(response.data) != JsonValue::Kind::Map)
            co_return std::nullopt;
        const QVariant url = response.data.toMap().value(QStringLiteral("url"));
        if (JsonValue::kindOf(url) == JsonValue::Kind::Null || url.toString().isEmpty())
            co_return std::nullopt;
        const QString text = url.toString();
        // An absolute URL is used as it is; a path such as "/pay/7" is put after the base.
        co_return text.startsWith(QLatin1String("http")) ? text : base + text;
    } catch (...) {
        logInfo(QStringLiteral("[Payments] initiate failed, the request page follows: ")
                + describeException(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<> PlanPaymentLauncher::launchBody(std::optional<QString> discountCode, QString planId,
                                              std::optional<QString> basePlanId, QString token)
{
    // Started before the server is asked for a page, so the snapshot describes the state before
    // this payment. It runs detached and does not hold up the launch.
    startDetached(capturePaymentBaseline(m_baselineReads), QStringLiteral("PlanPaymentLauncher.capturePaymentBaseline"));
    const QString base = paymentBaseUrl();
    // A temporary service supplies the time zone when none is registered.
    const QVariantMap timeZone = locator().isRegistered<V2PlansService>()
                                     ? locator().get<V2PlansService>().timeZoneQuery()
                                     : V2PlansService().timeZoneQuery();
    const QString fallback = fallbackUrl(base, planId, token, basePlanId, discountCode, timeZone);
    const QJsonObject body = initiateBody(planId, token, basePlanId, discountCode, timeZone);
    const std::optional<QString> page = co_await initiate(base, body);
    // The fallback also follows when the server gave a page but it could not be opened.
    if (page && co_await openPaymentPage(*page, base))
        co_return;
    co_await openPaymentPage(fallback, base);
}

QCoro::Task<bool> PlanPaymentLauncher::openPaymentPage(QString url, QString trustedBase)
{
    const QUrl target(url);
    bool opened = false;
    // Pages on another origin, or refused by the host policy, take the external link route below.
    // On this route a missing launcher counts as not opened and leads to the error message.
    if (!trustedBase.isEmpty() && sameOriginAsBase(target, QUrl(trustedBase)) && NetworkSecurityPolicy::isAllowedUri(target)) {
        UrlLauncher *launcher = findSeam<UrlLauncher>();
        opened = launcher && launcher->launch(target);
    } else {
        opened = co_await openSafeExternalUrl(url, false);
    }
    if (!opened)
        showLaunchError(openFailedMessage);
    co_return opened;
}

QCoro::Task<> PlanPaymentLauncher::capturePaymentBaseline(std::shared_ptr<BaselineReads> reads)
{
    const bool active = localStoreFlag(StoredKeys::isPremium);
    const QString expires = localStoreAsText(StoredKeys::premiumUntil);
    // Taken before the writes and handed to the refresh as the start of the launch. The local
    // values are stored first, so a baseline exists even if the refresh fails or is skipped.
    const qint64 now = Clock::instance().nowMs();
    co_await localStoreWrite(kBaselineActiveKey, active);
    co_await localStoreWrite(kBaselineExpiresKey, expires);
    co_await localStoreWrite(kBaselineCapturedKey, now);
    if (useV2Api() && !localStoreAsText(StoredKeys::v2UserId).isEmpty())
        startDetached(refreshPaymentBaselineFromServer(now, reads), QStringLiteral("PlanPaymentLauncher.refreshBaseline"));
}

QCoro::Task<> PlanPaymentLauncher::refreshPaymentBaselineFromServer(qint64 launchStartedMs,
                                                                     std::shared_ptr<BaselineReads> reads)
{
    try {
        V2AuthService &auth = locator().get<V2AuthService>();
        // The read goes on after the time limit has passed; it is counted
        // until it ends.
        auto countedRead = [](V2AuthService &service, QString fullName,
                              std::shared_ptr<BaselineReads> counted) -> QCoro::Task<UserLoginModel> {
            ++counted->inFlight;
            const auto done = qScopeGuard([counted] { --counted->inFlight; });
            co_return co_await service.fetchCurrentUser(fullName);
        };
        const UserLoginModel user = co_await withTimeout(
            countedRead(auth, localStoreAsText(StoredKeys::fullName), reads), baselineRefreshCapMs);
        // A return handled meanwhile may already reflect this payment.
        if (reads->lastReturnHandledMs >= launchStartedMs)
            co_return;
        co_await localStoreWrite(kBaselineActiveKey, user.isPremiumActive());
        co_await localStoreWrite(kBaselineExpiresKey, user.timeOutPremium.value_or(QString()));
    } catch (...) {
        // After a timeout or a failed read the snapshot from capturePaymentBaseline stays in
        // place.
        logInfo(QStringLiteral("[Payments] baseline refresh skipped: ") + describeException(std::current_exception()));
    }
}

// Written to the shared object, so refreshes already under way see it when their read ends.
void PlanPaymentLauncher::noteReturnHandled() { m_baselineReads->lastReturnHandledMs = Clock::instance().nowMs(); }

bool PlanPaymentLauncher::baselinePremiumActive() { return localStoreFlag(kBaselineActiveKey); }

// No stored expiry gives nullopt; the refresh stores an empty text when the account has none.
std::optional<QDateTime> PlanPaymentLauncher::baselinePremiumExpiry()
{
    const QString text = localStoreAsText(kBaselineExpiresKey);
    return text.isEmpty() ? std::nullopt : parseIsoDateTime(text);
}
