/*
 * Maps the user record to and from JSON and answers questions about its token and premium state.
 * The expiry is brought into ISO form when read, which is the form the later checks parse. The
 * payment check builds on isPremiumActive() and then compares with a baseline in the
 * KeyValueStore, which has to be stored before the payment for the comparison to mean anything.
 */
#include "app/features/feature_login_screen/data/models/user_login_model.h"

#include "platform/clock.h"
#include "app/core/services/app_startup.h"
#include "app/core/utils/flexible_date.h"
#include "app/core/utils/json_read.h"
#include "platform/key_value_store.h"

UserLoginModel UserLoginModel::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    UserLoginModel user;
    user.userTag = strictText(json, QStringLiteral("user_tag"));
    user.userStatus = strictText(json, QStringLiteral("user_status"));
    user.fullName = strictText(json, QStringLiteral("full_name"));
    user.timeOutPremium = flexibleDateToIso(json.value(QStringLiteral("time_out_premium")));
    user.downloadMax = anyText(json, QStringLiteral("download_max"));
    user.userAuth = strictText(json, QStringLiteral("user_auth"));
    user.pic = strictText(json, QStringLiteral("pic"));
    user.accessToken = strictText(json, QStringLiteral("access_token"));
    user.tokenType = strictText(json, QStringLiteral("token_type"));
    user.expiresIn = strictInteger(json, QStringLiteral("expires_in"));
    return user;
}

QJsonObject UserLoginModel::toJson() const
{
    using JsonRead::orNull;
    return QJsonObject{
        {QStringLiteral("user_tag"), orNull(userTag)},
        {QStringLiteral("user_status"), orNull(userStatus)},
        {QStringLiteral("full_name"), orNull(fullName)},
        {QStringLiteral("time_out_premium"), orNull(timeOutPremium)},
        {QStringLiteral("download_max"), orNull(downloadMax)},
        {QStringLiteral("user_auth"), orNull(userAuth)},
        {QStringLiteral("pic"), orNull(pic)},
        {QStringLiteral("access_token"), orNull(accessToken)},
        {QStringLiteral("token_type"), orNull(tokenType)},
        {QStringLiteral("expires_in"), expiresIn ? QJsonValue(*expiresIn) : QJsonValue(QJsonValue::Null)},
    };
}

bool UserLoginModel::hasAccessToken() const
{
    // An empty token counts as none.
    return accessToken && !accessToken->isEmpty();
}

bool UserLoginModel::isPremiumActive() const
{
    // The comparison is exact and case-sensitive; a missing status counts as not premium.
    if (userStatus.value_or(QString()) != QLatin1String("premium"))
        return false;
    const auto expiry = parseIsoDateTime(timeOutPremium.value_or(QString()));
    // Without a readable expiry the interface decides: premium status alone is enough with v2 on,
    // and not enough with it off.
    if (!expiry)
        return useV2Api();
    // An expiry equal to the current time has already ended.
    return *expiry > Clock::instance().now();
}

bool UserLoginModel::isActivatedSincePaymentBaseline() const
{
    if (!isPremiumActive())
        return false;
    const KeyValueStore &store = KeyValueStore::instance();
    // Only a stored boolean true means that premium was active at the baseline. With false, no
    // value or a text "true", the premium found active above counts as new.
    const QVariant baselineActive = store.read(QStringLiteral("payment_baseline_premium_active"));
    if (baselineActive.typeId() != QMetaType::Bool || !baselineActive.toBool())
        return true;
    // Premium was already active but no end date was stored, so an extension cannot be shown.
    const QString baselineText = store.read(QStringLiteral("payment_baseline_premium_expires")).toString();
    if (baselineText.isEmpty())
        return false;
    const auto baseline = parseIsoDateTime(baselineText);
    const auto expiry = parseIsoDateTime(timeOutPremium.value_or(QString()));
    // Premium that was already running must now end strictly later: a baseline of 1 March and an
    // expiry of 1 April give true, 1 March twice gives false. If either date cannot be parsed the
    // answer is false, even where isPremiumActive() accepted a missing expiry.
    return baseline && expiry && *expiry > *baseline;
}
