#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// The answer of the IP location lookup. Only `country` (a two-letter code)
// is used by the app. Reading is strict: every key must be text or null.
struct LocationModel
{
    std::optional<QString> ip;
    std::optional<QString> hostname;
    std::optional<QString> city;
    std::optional<QString> region;
    std::optional<QString> country;
    std::optional<QString> loc;
    std::optional<QString> org;
    std::optional<QString> postal;
    std::optional<QString> timezone;
    std::optional<QString> readme;

    static LocationModel fromJson(const QVariantMap &json);
    QJsonObject toJson() const;

    bool operator==(const LocationModel &) const = default;
};
