/*
 * Reads the signed-in user from a server map, writes it back under the same ten keys, and decides
 * from its fields whether premium holds. The premium checks build on each other: the payment check
 * first asks isPremiumActive, then compares the expiry with two baseline values read from the
 * key-value store. Both depend on outside state, the clock, the API mode and the store, so the
 * same record can give different answers over time.
 */
#include "app/core/models/user_login_model.h"

#include "platform/clock.h"
#include "app/core/config/api_mode.h"
#include "app/core/utils/flexible_date.h"
#include "app/core/utils/record_json.h"
#include "platform/key_value_store.h"

UserLoginModel UserLoginModel::fromJson(const QVariantMap &json)
{
    using namespace RecordJson;
    const QString record = QStringLiteral("UserLoginModel");
    UserLoginModel user;
    user.userTag = optText(json, QStringLiteral("user_tag"), record);
    user.userStatus = optText(json, QStringLiteral("user_status"), record);
    user.fullName = optText(json, QStringLiteral("full_name"), record);
    user.timeOutPremium = flexibleDateToIso(json.value(QStringLiteral("time_out_premium")));
    user.downloadMax = textFormAt(json, QStringLiteral("download_max"));
    user.userAuth = optText(json, QStringLiteral("user_auth"), record);
    user.pic = optText(json, QStringLiteral("pic"), record);
    user.accessToken = optText(json, QStringLiteral("access_token"), record);
    user.tokenType = optText(json, QStringLiteral("token_type"), record);
    user.expiresIn = optInteger(json, QStringLiteral("expires_in"), record);
    return user;
}

QJsonObject UserLoginModel::toJson() const
{
    using RecordJson::jsonText;
    return QJsonObject{
        {QStringLiteral("user_tag"), jsonText(userTag)},
        {QStringLiteral("user_status"), jsonText(userStatus)},
        {QStringLiteral("full_name"), jsonText(fullName)},
        {QStringLiteral("time_out_premium"), jsonText(timeOutPremium)},
        {QStringLiteral("download_max"), jsonText(downloadMax)},
        {QStringLiteral("user_auth"), jsonText(userAuth)},
        {QStringLiteral("pic"), jsonText(pic)},
        {QStringLiteral("access_token"), jsonText(accessToken)},
        {QStringLiteral("token_type"), jsonText(tokenType)},
        {QStringLiteral("expires_in"), RecordJson::jsonInteger(expiresIn)},
    };
}

bool UserLoginModel::hasAccessToken() const
{
    return accessToken && !accessToken->isEmpty();
}

bool UserLoginModel::isPremiumActive() const
{
    if (userStatus.value_or(QString()) != QLatin1String("premium"))
        return false;
    // Absent and unreadable expiry texts both end up as no expiry here, and the API mode then
    // decides.
    const auto expiry = parseIsoDateTime(timeOutPremium.value_or(QString()));
    if (!expiry)
        return useV2Api();
    return *expiry > Clock::instance().now();
}

bool UserLoginModel::isActivatedSincePaymentBaseline() const
{
    if (!isPremiumActive())
        return false;
    const KeyValueStore &store = KeyValueStore::instance();
    // Only a stored boolean true counts as premium before the payment; with no such value, being
    // active now is already the proof.
    const QVariant baselineActive = store.read(QStringLiteral("payment_baseline_premium_active"));
    if (baselineActive.typeId() != QMetaType::Bool || !baselineActive.toBool())
        return true;
    // Premium was active before but no expiry was stored, so an extension can't be shown.
    const QString baselineText = store.read(QStringLiteral("payment_baseline_premium_expires")).toString();
    if (baselineText.isEmpty())
        return false;
    const auto baseline = parseIsoDateTime(baselineText);
    const auto expiry = parseIsoDateTime(timeOutPremium.value_or(QString()));
    // The expiry must be strictly later: a baseline of 1 March with an expiry of 1 April gives
    // true, an unchanged 1 March gives false.
    return baseline && expiry && *expiry > *baseline;
}
