#pragma once

#include "app/core/models/plan_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// Turns a purchase on a plan card into the service's web payment page in
// the browser: a "before" snapshot of the premium state, a one-time payment
// URL from the server (or the fixed request URL when that fails), all behind
// a loading dialog and one launch at a time. The registry holds the one
// launcher.
class PlanPaymentLauncher
{
public:
    QCoro::Task<> buyPlan(PlanData plan, std::optional<QString> discountCode);
    QCoro::Task<> buyAdmAddon(PlanData plan, std::optional<QString> discountCode);
    QCoro::Task<> launch(std::optional<QString> discountCode, QString planId,
                         std::optional<QString> basePlanId = std::nullopt,
                         QString loadingMessage = defaultLoadingMessage);
    bool isLaunching() const { return m_inProgress; }

    static void showLaunchError(const QString &message);
    static std::optional<QString> payerToken();
    // The current API base; a local one is replaced by the production base
    // (a setting).
    static QString paymentBaseUrl();
    static QMap<QString, QString> appVersionHeaders();
    // base + "/api/payments/web/request?..." with every value percent-encoded.
    static QString fallbackUrl(const QString &base, const QString &planId, const QString &token,
                               const std::optional<QString> &basePlanId, const std::optional<QString> &discountCode,
                               const QVariantMap &timeZone);
    static QJsonObject initiateBody(const QString &planId, const QString &token,
                                    const std::optional<QString> &basePlanId,
                                    const std::optional<QString> &discountCode, const QVariantMap &timeZone);
    // Opens a payment page: one on the payment base (scheme, host, port)
    // that the API host policy allows, else through the safe-link test.
    static QCoro::Task<bool> openPaymentPage(QString url, QString trustedBase);
    // What the baseline refreshes share with the launcher that started them;
    // a refresh keeps it alive until its read ends.
    struct BaselineReads
    {
        // The last time a payment return link was handled (ms since the
        // epoch), so a slow baseline refresh never records a completed
        // payment.
        qint64 lastReturnHandledMs = 0;
        // Account reads still under way, also those whose refresh stopped
        // waiting at its time limit.
        int inFlight = 0;
    };
    static QCoro::Task<> capturePaymentBaseline(std::shared_ptr<BaselineReads> reads);
    static QCoro::Task<> refreshPaymentBaselineFromServer(qint64 launchStartedMs, std::shared_ptr<BaselineReads> reads);
    static bool baselinePremiumActive();
    static std::optional<QDateTime> baselinePremiumExpiry();
    // A payment return link was handled now.
    void noteReturnHandled();
    int baselineReadsInFlight() const { return m_baselineReads->inFlight; }

    static inline const QString defaultLoadingMessage = QStringLiteral("در حال اتصال به درگاه پرداخت...");
    static inline const QString openFailedMessage = QStringLiteral("باز کردن صفحه پرداخت انجام نشد. لطفا دوباره تلاش کنید.");
    static constexpr qint64 initiateCapMs = 20000;
    static constexpr qint64 baselineRefreshCapMs = 15000;

private:
    QCoro::Task<> launchBody(std::optional<QString> discountCode, QString planId, std::optional<QString> basePlanId,
                             QString token);
    QCoro::Task<std::optional<QString>> initiate(QString base, QJsonObject body);

    bool m_inProgress = false;
    std::shared_ptr<BaselineReads> m_baselineReads = std::make_shared<BaselineReads>();
};

// The payment's dialog view.
inline const QString paymentLoadingDialogView = QStringLiteral("PaymentLoadingDialog");
