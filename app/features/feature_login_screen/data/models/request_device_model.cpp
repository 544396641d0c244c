/*
 * Maps the device sign-in answer to and from JSON on three levels: the answer, its device data and
 * the user inside that. Each fromJson() and toJson() calls the one of the next level. A missing
 * nested object is left out when written, while a missing text keeps its key.
 */
#include "app/features/feature_login_screen/data/models/request_device_model.h"

#include "app/core/utils/json_read.h"

DeviceData DeviceData::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    const QString userKey = QStringLiteral("user_data");
    DeviceData device;
    device.token = strictText(json, QStringLiteral("token"));
    device.tokenId = strictText(json, QStringLiteral("token_id"));
    device.dateExpired = strictText(json, QStringLiteral("date_expired"));
    device.status = strictText(json, QStringLiteral("status"));
    // Absent and null both leave userData unset. Anything else that is not an object, such as []
    // or "x", throws an error that names the key.
    const QJsonValue user = json.value(userKey);
    if (user.isObject())
        device.userData = UserLoginModel::fromJson(user.toObject());
    else if (!user.isUndefined() && !user.isNull())
        throw JsonRead::typeError(userKey, QStringLiteral("an object"), user);
    return device;
}

QJsonObject DeviceData::toJson() const
{
    using JsonRead::orNull;
    QJsonObject json{{QStringLiteral("token"), orNull(token)},
                     {QStringLiteral("token_id"), orNull(tokenId)},
                     {QStringLiteral("date_expired"), orNull(dateExpired)},
                     {QStringLiteral("status"), orNull(status)}};
    if (userData)
        json.insert(QStringLiteral("user_data"), userData->toJson());
    return json;
}

RequestDeviceModel RequestDeviceModel::fromJson(const QJsonObject &json)
{
    RequestDeviceModel answer;
    answer.status = JsonRead::anyText(json, QStringLiteral("status"));
    answer.message = JsonRead::anyText(json, QStringLiteral("message"));
    const QJsonValue data = json.value(QStringLiteral("data"));
    // More lenient than "user_data": a "data" of [] or a text is passed over, so status and
    // message stay readable. An object with bad fields still throws from DeviceData::fromJson().
    if (data.isObject())
        answer.data = DeviceData::fromJson(data.toObject());
    return answer;
}

QJsonObject RequestDeviceModel::toJson() const
{
    QJsonObject json{{QStringLiteral("status"), JsonRead::orNull(status)},
                     {QStringLiteral("message"), JsonRead::orNull(message)}};
    if (data)
        json.insert(QStringLiteral("data"), data->toJson());
    return json;
}
