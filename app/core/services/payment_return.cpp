/*
 * Reads payment return links, asks the server about a payment, and brings stored counters and
 * shown balances up to date. An AI-token payment is remembered by its id in the local store;
 * checkStoredCreditPayment reads that id, polls fetchPaymentReturnStatus, and on "paid" passes the
 * status to applyAiCreditReturn before it forgets the id. The link's own status is only parsed
 * here: tokens are applied from the server's answer. Absent optionals stand for unusable links and
 * answers.
 */
#include "app/core/services/payment_return.h"

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"
#include "app/core/api/api_path.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_payments.h"
#include "app/core/services/seams_profile.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {
// A number or a text holding a whole number, as an integer.
std::optional<qint64> paymentWholeNumber(const QVariant &value)
{
    if (JsonValue::kindOf(value) == JsonValue::Kind::Null)
        return std::nullopt;
    bool ok = false;
    // Going through text accepts both forms a counter may take: the number 120 and the text " 120
    // " give 120, while "12.5" or an empty text fails the conversion and gives nothing.
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}
} // namespace

bool isAcceptablePaymentId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

std::optional<PaymentReturnContext> PaymentReturnContext::fromUri(const QUrl &uri)
{
    const QUrlQuery query(uri);
    // This comparison is case-sensitive, unlike those for status and source: "Gateway" is not
    // taken as a payment return.
    if (query.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded) != QLatin1String("gateway"))
        return std::nullopt;
    PaymentReturnContext context;
    // For "type=gateway&status=SUCCESS&payment_id=a%2Fb" the status becomes success and the source
    // gateway, but the id decodes to "a/b" and is dropped. The link still counts as a return, just
    // without an id.
    const QString status = query.queryItemValue(QStringLiteral("status"), QUrl::FullyDecoded).toLower();
    if (status == QLatin1String("success"))
        context.webStatus = PaymentWebStatus::success;
    else if (status == QLatin1String("failed"))
        context.webStatus = PaymentWebStatus::failed;
    else if (status == QLatin1String("pending"))
        context.webStatus = PaymentWebStatus::pending;
    else
        return std::nullopt;
    const QString source = query.queryItemValue(QStringLiteral("source"), QUrl::FullyDecoded).toLower();
    // An unknown or missing source does not reject the link, as an unknown status does; it falls
    // back to gateway.
    context.source = source == QLatin1String("receipt") ? PaymentReturnSource::receipt : PaymentReturnSource::gateway;
    if (query.hasQueryItem(QStringLiteral("payment_id"))) {
        const QString id = query.queryItemValue(QStringLiteral("payment_id"), QUrl::FullyDecoded).trimmed();
        if (isAcceptablePaymentId(id))
            context.paymentId = id;
    }
    return context;
}

QString PaymentReturnContext::sourceName(PaymentReturnSource source)
{
    return source == PaymentReturnSource::receipt ? QStringLiteral("receipt") : QStringLiteral("gateway");
}

QString PaymentReturnContext::webStatusName(PaymentWebStatus status)
{
    switch (status) {
    case PaymentWebStatus::success:
        return QStringLiteral("success");
    case PaymentWebStatus::failed:
        return QStringLiteral("failed");
    // Leaves the switch for the common return, which also gives a value outside the enum a name.
    case PaymentWebStatus::pending:
        break;
    }
    return QStringLiteral("pending");
}

std::optional<PaymentReturnStatus> PaymentReturnStatus::fromAnswer(const QVariant &body)
{
    if (JsonValue::kindOf(body) != JsonValue::Kind::Map)
        return std::nullopt;
    const QVariantMap map = body.toMap();
    const QVariant ok = map.value(QStringLiteral("ok"));
    // Only a real boolean true passes; the text "true" or the number 1 makes the whole answer
    // unusable.
    if (JsonValue::kindOf(ok) != JsonValue::Kind::Boolean || !ok.toBool())
        return std::nullopt;
    PaymentReturnStatus status;
    const QVariant paymentStatus = map.value(QStringLiteral("payment_status"));
    if (JsonValue::kindOf(paymentStatus) != JsonValue::Kind::Null)
        status.paymentStatus = paymentStatus.toString();
    const QVariant active = map.value(QStringLiteral("subscription_active"));
    // Anything other than a boolean true reads as inactive, so a malformed field cannot show a
    // subscription as active.
    status.subscriptionActive = JsonValue::kindOf(active) == JsonValue::Kind::Boolean && active.toBool();
    const QVariant type = map.value(QStringLiteral("payment_type"));
    if (JsonValue::kindOf(type) != JsonValue::Kind::Null)
        status.paymentType = type.toString();
    const QVariant quota = map.value(QStringLiteral("quota"));
    if (JsonValue::kindOf(quota) == JsonValue::Kind::Map) {
        const QVariantMap counters = quota.toMap();
        // Each counter is read on its own and may stay absent; applyAiCreditReturn needs both
        // before it stores them.
        status.aiTokensRemaining = paymentWholeNumber(counters.value(QStringLiteral("ai_tokens_remaining")));
        status.aiTokensLimit = paymentWholeNumber(counters.value(QStringLiteral("ai_tokens_limit")));
    }
    return status;
}

QCoro::Task<std::optional<PaymentReturnStatus>> fetchPaymentReturnStatus(QString paymentId)
{
    const QString id = paymentId.trimmed();
    if (!useV2Api() || id.isEmpty() || !locator().isRegistered<LunaveoApiClient>())
        co_return std::nullopt;
    // The id becomes one segment of the request path, and an id from which no path can be built
    // ends the call before any request.
    const std::optional<QString> path = tryApiPath({QStringLiteral("payments"), id, QStringLiteral("return-status")});
    if (!path)
        co_return std::nullopt;
    try {
        LunaveoApiClient &client = locator().get<LunaveoApiClient>();
        const HttpResponse response = co_await withTimeout(client.get(*path), paymentReturnStatusCapMs);
        co_return PaymentReturnStatus::fromAnswer(response.data);
    } catch (...) {
        logInfo(QStringLiteral("[Payments] return status unavailable: ") + describeException(std::current_exception()));
    }
    co_return std::nullopt;
}

// A blank id is ignored, so it does not overwrite a payment that is already waiting.
QCoro::Task<> savePendingCreditPayment(QString paymentId)
{
    const QString id = paymentId.trimmed();
    if (!id.isEmpty())
        co_await localStoreWrite(pendingAiCreditPaymentKey, id);
}

std::optional<QString> readPendingCreditPayment()
{
    const QString id = localStoreAsText(pendingAiCreditPaymentKey).trimmed();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

QCoro::Task<> clearPendingCreditPayment() { co_await localStoreRemove(pendingAiCreditPaymentKey); }

// Works on whichever parts are registered. Only the assistant's refresh is awaited, so the account
// page starts its own after that one has finished.
QCoro::Task<> refreshAllBalances()
{
    if (auto *credit = locator().find<CreditBalanceRefresh>())
        credit->refreshBalance();
    if (auto *assistant = locator().find<AiQuotaRefresh>())
        co_await assistant->refreshAiQuota();
    if (auto *account = locator().find<AccountPageRefresh>())
        account->refresh();
}

QCoro::Task<> applyAiCreditReturn(PaymentReturnStatus status)
{
    if (!useV2Api())
        co_return;
    // One counter without the other is not stored, as remaining and limit would then come from
    // different moments; the subscription is read again instead. Either way the stored values are
    // updated before the balances are refreshed.
    if (!status.aiTokensRemaining || !status.aiTokensLimit) {
        co_await V2AuthService::syncSubscription();
    } else {
        co_await localStoreWrite(QStringLiteral("ai_tokens_remaining"), QString::number(*status.aiTokensRemaining));
        co_await localStoreWrite(QStringLiteral("ai_tokens_limit"), QString::number(*status.aiTokensLimit));
    }
    co_await refreshAllBalances();
}

QCoro::Task<> refreshAfterCreditPayment()
{
    if (!useV2Api())
        co_return;
    co_await V2AuthService::syncSubscription();
    co_await refreshAllBalances();
}

QCoro::Task<bool> checkStoredCreditPayment(int attempts)
{
    if (!useV2Api())
        co_return false;
    const std::optional<QString> id = readPendingCreditPayment();
    if (!id)
        co_return false;
    // With attempts = 3 the server is asked up to three times with two pauses of 2 s, and each
    // request may itself take up to 15 s. With 0 or less nothing is asked and the id stays stored.
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const std::optional<PaymentReturnStatus> status = co_await fetchPaymentReturnStatus(*id);
        if (status && status->isPaid()) {
            // Applied before the id is cleared: if this throws, the id is still stored and a later
            // check can apply the payment again.
            co_await applyAiCreditReturn(*status);
            co_await clearPendingCreditPayment();
            co_return true;
        }
        // A final refusal ends the polling, and clearing the id keeps later checks from asking
        // about it again. An unpaid or missing status falls through to the next attempt.
        if (status && status->isFailed()) {
            co_await clearPendingCreditPayment();
            co_return false;
        }
        if (attempt < attempts)
            co_await Clock::instance().delay(2000);
    }
    co_return false;
}
