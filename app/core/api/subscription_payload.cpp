/*
 * Turns a loosely shaped subscription answer into definite values: a date, a yes or no, a count.
 * asJsonMap brings the accepted forms of a body or nested plan down to one QVariantMap, and
 * unwrapSubscriptionPayload finds the map that carries the subscription's own fields. The readers
 * then work on that map and treat an unreadable field as missing, not as an error. They share no
 * state and need no order of calls; the activity check also compares with the clock.
 */
#include "app/core/api/subscription_payload.h"
#include "app/core/services/local_store.h"

#include "app/core/utils/flexible_date.h"
#include "platform/clock.h"
#include "platform/json_value.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QVariantHash>

namespace {
// A JSON null under the first key counts as missing, so the second spelling still gets its turn.
// An empty text or a zero counts as present and hides the second key.
QVariant presentValue(const QVariantMap &map, const char *key, const char *otherKey)
{
    const QVariant value = map.value(QLatin1String(key));
    if (value.isValid() && !value.isNull())
        return value;
    return map.value(QLatin1String(otherKey));
}

QString lowerText(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString().toLower() : QString();
}

// The search is case-sensitive, so callers pass the slug through lowerText first. A match anywhere
// in the slug counts.
bool slugHasDirectDownload(const QString &slug)
{
    return slug.contains(QLatin1String("direct-download")) || slug.contains(QLatin1String("direct_download"))
           || slug.contains(QLatin1String("adm-download")) || slug.contains(QLatin1String("adm_download"));
}

// Reads flags from a map only. Features given as text yield false here, which is why
// planHasDirectDownload tests text separately.
bool featureFlagsHaveDirectDownload(const QVariant &features)
{
    const auto map = asStringKeyedMap(features);
    if (!map)
        return false;
    return isBooleanTrue(map->value(QStringLiteral("directDownload"))) || isBooleanTrue(map->value(QStringLiteral("direct_download")))
           || isBooleanTrue(map->value(QStringLiteral("admDownload"))) || isBooleanTrue(map->value(QStringLiteral("adm_download")));
}
} // namespace

std::optional<QVariantMap> asStringKeyedMap(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return value.toMap();
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    case QMetaType::QJsonObject:
        return value.toJsonObject().toVariantMap();
    case QMetaType::QJsonValue: {
        const QJsonValue json = value.toJsonValue();
        if (json.isObject())
            return json.toObject().toVariantMap();
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QVariantMap> asJsonMap(const QVariant &value)
{
    if (auto map = asStringKeyedMap(value))
        return map;
    if (value.typeId() == QMetaType::QJsonValue && value.toJsonValue().isString())
        return JsonValue::objectIn(value.toJsonValue().toString());
    return JsonValue::objectIn(value);
}

std::optional<QVariantMap> unwrapSubscriptionPayload(const QVariant &body)
{
    std::optional<QVariantMap> m = asJsonMap(body);
    if (!m)
        return std::nullopt;
    static const char *const wrappers[] = {"subscription", "data", "result", "payload"};
    static const char *const markers[] = {"expiresAt", "expires_at", "status", "plan"};
    // Each step searches the map found so far, so wrappers nested in list order are followed in
    // one pass if each holds a marker. For {"data": {"status": "active"}} the inner map replaces
    // the body; a "data" map without a marker is passed over.
    for (const char *key : wrappers) {
        const std::optional<QVariantMap> inner = asJsonMap(m->value(QLatin1String(key)));
        if (!inner)
            continue;
        for (const char *marker : markers) {
            if (inner->contains(QLatin1String(marker))) {
                m = inner;
                break;
            }
        }
    }
    return m;
}

std::optional<QDateTime> subscriptionExpiry(const QVariantMap &sub)
{
    if (auto expiry = parseFlexibleDate(presentValue(sub, "expiresAt", "expires_at")))
        return expiry;
    const std::optional<QVariantMap> plan = asJsonMap(sub.value(QStringLiteral("plan")));
    // A missing or unreadable duration counts as none.
    const qint64 days = plan ? intOrNull(presentValue(*plan, "durationDays", "duration_days")).value_or(0) : 0;
    const std::optional<QDateTime> start = parseFlexibleDate(presentValue(sub, "startsAt", "starts_at"));
    // With 30 days the product is 2,592,000,000 ms, beyond 32 bits, so days has to stay a qint64.
    // A zero or negative duration gives no expiry.
    if (start && days > 0)
        return start->addMSecs(days * 24 * 3600 * 1000);
    return std::nullopt;
}

bool isSubscriptionActive(const QVariantMap &sub)
{
    // A true flag decides alone, whatever the status or dates say; a false one decides nothing and
    // the status is read next.
    if (isBooleanTrue(sub.value(QStringLiteral("is_active"))) || isBooleanTrue(sub.value(QStringLiteral("isActive"))))
        return true;
    const QString status = lowerText(sub.value(QStringLiteral("status")));
    if (status != QLatin1String("active") && status != QLatin1String("grace_period"))
        return false;
    // An expiry equal to the current time already counts as over. Without a known expiry "active"
    // still holds, while "grace_period" does not.
    if (const std::optional<QDateTime> expiry = subscriptionExpiry(sub))
        return *expiry > Clock::instance().now();
    return status == QLatin1String("active");
}

std::optional<qint64> intOrNull(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return std::nullopt;
    bool ok = false;
    // Going through text accepts both 12 and " 12 ", while "12.5" or an empty text fails to parse
    // and gives absent.
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<qint64> planMaxDownloads(const std::optional<QVariantMap> &plan)
{
    if (!plan)
        return std::nullopt;
    return intOrNull(presentValue(*plan, "maxDownloads", "max_downloads"));
}

bool planHasDirectDownload(const std::optional<QVariantMap> &plan)
{
    if (!plan)
        return false;
    const QVariant features = plan->value(QStringLiteral("features"));
    if (featureFlagsHaveDirectDownload(features))
        return true;
    if (features.typeId() == QMetaType::QString && features.toString().contains(QLatin1String("directDownload")))
        return true;
    return slugHasDirectDownload(lowerText(plan->value(QStringLiteral("slug"))));
}

bool subscriptionHasDirectDownload(const QVariantMap &sub)
{
    // A true capability settles it; a false or missing one leaves the answer to the plan.
    if (const auto capabilities = asJsonMap(sub.value(QStringLiteral("capabilities")))) {
        if (isBooleanTrue(capabilities->value(QStringLiteral("direct_download")))
            || isBooleanTrue(capabilities->value(QStringLiteral("directDownload"))))
            return true;
    }
    return planHasDirectDownload(asJsonMap(sub.value(QStringLiteral("plan"))));
}

bool isDirectDownloadPlan(const QVariantMap &plan)
{
    if (featureFlagsHaveDirectDownload(plan.value(QStringLiteral("features"))))
        return true;
    const QString slug = lowerText(plan.value(QStringLiteral("slug")));
    // The bare slug "adm" is accepted here, while planHasDirectDownload needs one of the longer
    // forms.
    return slugHasDirectDownload(slug) || slug == QLatin1String("adm");
}

bool planAllowsStreaming(const QVariantMap &plan)
{
    // One stream or more allows streaming even on a direct-download plan. With 0 or no readable
    // count the kind of plan decides: slug "adm" gives false, slug "basic" without download flags
    // gives true.
    const qint64 streams = intOrNull(presentValue(plan, "maxConcurrentStreams", "max_concurrent_streams")).value_or(0);
    if (streams >= 1)
        return true;
    return !isDirectDownloadPlan(plan);
}

AccountSummary accountSummaryFromSubscription(const QVariant &body)
{
    AccountSummary summary;
    const std::optional<QVariantMap> sub = unwrapSubscriptionPayload(body);
    if (!sub)
        return summary;
    // A missing limit leaves downloadMax at its default "0".
    if (const auto max = planMaxDownloads(asJsonMap(sub->value(QStringLiteral("plan")))))
        summary.downloadMax = QString::number(*max);
    if (const auto expiry = subscriptionExpiry(*sub))
        summary.expiryIso = toLocalIso(*expiry);
    summary.active = isSubscriptionActive(*sub);
    return summary;
}
