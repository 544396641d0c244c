#pragma once

// The seams of plans, payments and the assistant's tokens.
// What a seam is, and findSeam: seams.h.

#include "app/core/services/seams.h"

#include <QUrl>
#include <QCoro/QCoroTask>

// The link dispatcher's payment step: true when the link was a payment
// return and is taken. Filled by the plans; absent, such links go on to the
// next step.
class PaymentReturnLinks
{
public:
    static constexpr const char *seamName = "PaymentReturnLinks";
    virtual ~PaymentReturnLinks() = default;
    virtual bool handleUri(const QUrl &uri) = 0;
};

// The AI-token page's balance, read again after a paid purchase. Filled by
// the AI-token page while it is open; absent, there is no balance shown.
class CreditBalanceRefresh
{
public:
    static constexpr const char *seamName = "CreditBalanceRefresh";
    virtual ~CreditBalanceRefresh() = default;
    virtual void refreshBalance() = 0;
};

// The assistant's token quota recomputed from the stored counters, without
// asking the server: after a paid AI-token purchase has stored the new
// counters. Filled by the AI assistant, where it does nothing while no
// assistant conversation is open; absent, there is no quota to recompute.
class AiQuotaRefresh
{
public:
    static constexpr const char *seamName = "AiQuotaRefresh";
    virtual ~AiQuotaRefresh() = default;
    virtual QCoro::Task<> refreshAiQuota() = 0;
};
