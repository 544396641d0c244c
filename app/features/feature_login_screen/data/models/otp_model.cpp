/*
 * Reads an answer's status and message, and writes both keys back even when a value is absent.
 */
#include "app/features/feature_login_screen/data/models/otp_model.h"

#include "app/core/utils/json_read.h"

OTPModel OTPModel::fromJson(const QJsonObject &json)
{
    return OTPModel{JsonRead::strictText(json, QStringLiteral("status")),
                    JsonRead::strictText(json, QStringLiteral("message"))};
}

QJsonObject OTPModel::toJson() const
{
    return QJsonObject{{QStringLiteral("status"), JsonRead::orNull(status)},
                       {QStringLiteral("message"), JsonRead::orNull(message)}};
}
