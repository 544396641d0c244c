#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// A genre of the legacy server: its id, display name (tag) and picture.
struct Zhanner
{
    std::optional<QString> id;
    std::optional<QString> tag;
    std::optional<QString> pics;

    // "id", "tag", "pics", each read through its text form; null or absent
    // gives nothing.
    static Zhanner fromJson(const QVariantMap &json);
    // All three keys in that order, absent values as null.
    QJsonObject toJson() const;
    // A typed Zhanner as it is, or one read from a map; else nothing.
    static std::optional<Zhanner> fromVariant(const QVariant &value);

    bool operator==(const Zhanner &) const = default;
};
