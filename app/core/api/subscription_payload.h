#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Readers of the "/subscription" answer. Bodies are JSON-compatible values
// (QVariantMap and friends, QJsonObject, or JSON text).

// A string-keyed map as it is; another map with its keys turned to text; a
// non-blank text decoded as JSON the same way; anything else absent.
std::optional<QVariantMap> asJsonMap(const QVariant &value);
// As asJsonMap, without decoding text.
std::optional<QVariantMap> asStringKeyedMap(const QVariant &value);

// Steps into "subscription", "data", "result" and "payload" (in this order)
// whenever that key holds a map that looks like a subscription.
std::optional<QVariantMap> unwrapSubscriptionPayload(const QVariant &body);

// "expiresAt" / "expires_at", else the start plus the plan's duration in days.
std::optional<QDateTime> subscriptionExpiry(const QVariantMap &sub);
bool isSubscriptionActive(const QVariantMap &sub);

// The value's text parsed as an integer, or absent.
std::optional<qint64> intOrNull(const QVariant &value);
std::optional<qint64> planMaxDownloads(const std::optional<QVariantMap> &plan);

bool subscriptionHasDirectDownload(const QVariantMap &sub);
bool planHasDirectDownload(const std::optional<QVariantMap> &plan);
bool isDirectDownloadPlan(const QVariantMap &plan);
bool planAllowsStreaming(const QVariantMap &plan);

// What the account summary shows of a subscription.
struct AccountSummary
{
    QString downloadMax = QStringLiteral("0");
    std::optional<QString> expiryIso;
    bool active = false;
};
AccountSummary accountSummaryFromSubscription(const QVariant &body);
