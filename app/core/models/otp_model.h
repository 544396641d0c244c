#pragma once

#include <QJsonObject>
#include <QVariantMap>
#include <QString>

#include <optional>

// The answer to sending or checking a one-time code.
struct OTPModel
{
    std::optional<QString> status;  // "success" or "error"
    std::optional<QString> message;

    // Both keys must be text or null; another JSON type throws JsonTypeError.
    static OTPModel fromJson(const QVariantMap &json);
    QJsonObject toJson() const;
};
