#pragma once

#include "app/core/services/payment_return.h"
#include "app/core/services/seams_payments.h"

#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

// Payment return links: each payment is handled once (a stored flag, and an
// 800 ms guard against the same link twice), then, once the app can
// navigate, the result page or, for AI tokens, the token page.
class PaymentDeepLinkHandler : public PaymentReturnLinks
{
public:
    bool handleUri(const QUrl &uri) override;

    // The stored flag's key: the payment id, or the link's SHA-256 in hex.
    static QString handledKey(const PaymentReturnContext &context, const QUrl &uri);
    static QString linkKey(const PaymentReturnContext &context, const QUrl &uri);

    static QCoro::Task<> run(PaymentReturnContext context, QString flagKey);
    static QCoro::Task<> open(PaymentReturnContext context, QString flagKey);
    static QCoro::Task<> handleAiCreditReturn(PaymentReturnStatus status);

    static constexpr qint64 repeatGuardMs = 800;
    static constexpr int navigatorTries = 40;
    static constexpr int startRouteTries = 60;

private:
    QString m_lastKey;
    qint64 m_lastHandledMs = 0;
};
