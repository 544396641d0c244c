/*
 * Reads and writes the answer to a device sign-in, an envelope around the token data, which may in
 * turn hold a user record. The two levels differ in strictness: the envelope accepts loosely typed
 * values and skips a "data" that is not an object, while the inner record throws JsonTypeError on
 * a wrong type.
 */
#include "app/core/models/request_device_model.h"

#include "app/core/utils/record_json.h"

DeviceData DeviceData::fromJson(const QVariantMap &json)
{
    using namespace RecordJson;
    const QString record = QStringLiteral("DeviceData");
    DeviceData device;
    device.token = optText(json, QStringLiteral("token"), record);
    device.tokenId = optText(json, QStringLiteral("token_id"), record);
    device.dateExpired = optText(json, QStringLiteral("date_expired"), record);
    device.status = optText(json, QStringLiteral("status"), record);
    // A missing or null "user_data" leaves userData absent; a value of another type than an object
    // throws here.
    if (const auto user = optMap(json, QStringLiteral("user_data"), record))
        device.userData = UserLoginModel::fromJson(*user);
    return device;
}

QJsonObject DeviceData::toJson() const
{
    using RecordJson::jsonText;
    QJsonObject json{{QStringLiteral("token"), jsonText(token)},
                     {QStringLiteral("token_id"), jsonText(tokenId)},
                     {QStringLiteral("date_expired"), jsonText(dateExpired)},
                     {QStringLiteral("status"), jsonText(status)}};
    if (userData)
        json.insert(QStringLiteral("user_data"), userData->toJson());
    return json;
}

RequestDeviceModel RequestDeviceModel::fromJson(const QVariantMap &json)
{
    using namespace RecordJson;
    RequestDeviceModel answer;
    answer.status = textFormAt(json, QStringLiteral("status"));
    answer.message = textFormAt(json, QStringLiteral("message"));
    const QVariant data = json.value(QStringLiteral("data"));
    // A "data" holding a text or a list is passed over without an error, and the answer still
    // carries status and message. Once it is an object the strict reader takes over, so {"data":
    // {"token": 5}} throws out of this method.
    if (kindOf(data) == Kind::Map)
        answer.data = DeviceData::fromJson(data.toMap());
    return answer;
}

QJsonObject RequestDeviceModel::toJson() const
{
    QJsonObject json{{QStringLiteral("status"), RecordJson::jsonText(status)},
                     {QStringLiteral("message"), RecordJson::jsonText(message)}};
    if (data)
        json.insert(QStringLiteral("data"), data->toJson());
    return json;
}
