#pragma once

#include "app/core/models/user_login_model.h"

#include <QJsonObject>
#include <QVariantMap>
#include <QString>

#include <optional>

// The data of a television or box sign-in.
struct DeviceData
{
    std::optional<QString> token;
    std::optional<QString> tokenId;
    std::optional<QString> dateExpired;
    std::optional<QString> status; // "confirmed" after a v2 pairing
    std::optional<UserLoginModel> userData;

    // The four text keys must be text or null; a non-null "user_data" must be
    // a user object. Anything else throws JsonTypeError.
    static DeviceData fromJson(const QVariantMap &json);
    // The four text keys always (null when absent), "user_data" when present.
    QJsonObject toJson() const;
};

// The answer to linking a television or box.
struct RequestDeviceModel
{
    std::optional<QString> status;  // "success" or "error"
    std::optional<QString> message;
    std::optional<DeviceData> data;

    // status and message take the text form of any value; data is read only
    // when "data" is an object.
    static RequestDeviceModel fromJson(const QVariantMap &json);
    // status and message always (null when absent), data when present.
    QJsonObject toJson() const;
};
