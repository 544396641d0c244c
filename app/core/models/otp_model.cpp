/*
 * Reads and writes the two-text answer of the one-time code calls, passing the record name to the
 * strict reader and writing both keys even when a text is absent.
 */
#include "app/core/models/otp_model.h"

#include "app/core/utils/record_json.h"

OTPModel OTPModel::fromJson(const QVariantMap &json)
{
    const QString record = QStringLiteral("OTPModel");
    return OTPModel{RecordJson::optText(json, QStringLiteral("status"), record),
                    RecordJson::optText(json, QStringLiteral("message"), record)};
}

QJsonObject OTPModel::toJson() const
{
    return QJsonObject{{QStringLiteral("status"), RecordJson::jsonText(status)},
                       {QStringLiteral("message"), RecordJson::jsonText(message)}};
}
