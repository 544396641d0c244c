#pragma once

#include <QString>
#include <QUrl>
#include <QMetaType>
#include <QCoro/QCoroTask>

#include <optional>

// What a payment return link says and what the server says about the
// payment. Shared by the plans, the AI-token purchase and the link handler.

enum class PaymentReturnSource { gateway, receipt };
enum class PaymentWebStatus { success, failed, pending };

struct PaymentReturnContext
{
    PaymentReturnSource source = PaymentReturnSource::gateway;
    PaymentWebStatus webStatus = PaymentWebStatus::pending;
    std::optional<QString> paymentId;

    // A return link: "type" exactly "gateway", "status" one of success,
    // failed, pending (any case). An id that is not 1 to 64 letters, digits,
    // "-" or "_" counts as absent: it would end up in a request path.
    static std::optional<PaymentReturnContext> fromUri(const QUrl &uri);

    static QString sourceName(PaymentReturnSource source);
    static QString webStatusName(PaymentWebStatus status);
};

Q_DECLARE_METATYPE(PaymentReturnContext)

// Whether `id` may name a payment: 1 to 64 of A-Z, a-z, 0-9, "-", "_".
bool isAcceptablePaymentId(const QString &id);

struct PaymentReturnStatus
{
    QString paymentStatus;
    bool subscriptionActive = false;
    std::optional<QString> paymentType;
    std::optional<qint64> aiTokensRemaining;
    std::optional<qint64> aiTokensLimit;

    bool isPaid() const { return paymentStatus == QLatin1String("paid"); }
    bool isFailed() const
    {
        return paymentStatus == QLatin1String("failed") || paymentStatus == QLatin1String("canceled");
    }
    bool isAiCredit() const { return paymentType.value_or(QString()) == QLatin1String("ai_credit"); }

    // The "/payments/<id>/return-status" body; absent unless it is an object
    // whose "ok" is true.
    static std::optional<PaymentReturnStatus> fromAnswer(const QVariant &body);
};

// GET "/payments/<id>/return-status" (v2 only, 15 s). Never throws: any
// failure, a time-out or an unusable id gives nothing.
QCoro::Task<std::optional<PaymentReturnStatus>> fetchPaymentReturnStatus(QString paymentId);
inline constexpr qint64 paymentReturnStatusCapMs = 15000;

// The AI-token payment waiting for confirmation, kept across restarts.
inline const QString pendingAiCreditPaymentKey = QStringLiteral("pending_ai_credit_payment_id");
QCoro::Task<> savePendingCreditPayment(QString paymentId);
std::optional<QString> readPendingCreditPayment();
QCoro::Task<> clearPendingCreditPayment();

// Stores the paid tokens (or re-reads the subscription when the status has
// no counters) and refreshes every balance shown. v2 only.
QCoro::Task<> applyAiCreditReturn(PaymentReturnStatus status);
// The credit page's balance, the assistant's quota (no remote fetch) and the
// account page, each only when its part is registered.
QCoro::Task<> refreshAllBalances();
// The subscription re-read, then every balance.
QCoro::Task<> refreshAfterCreditPayment();
// The stored pending AI-token payment asked about up to `attempts` times,
// 2 s apart: true once paid (tokens applied, id cleared); a failed or
// canceled payment clears the id; no answer keeps it.
QCoro::Task<bool> checkStoredCreditPayment(int attempts);
