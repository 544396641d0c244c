#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One artist of the legacy artist script. Every value is an optional text;
// a missing or null key reads as absent, any other non-text value throws
// JsonTypeError.
struct ArtistItemData
{
    std::optional<QString> artist_id;
    std::optional<QString> artist_name;
    std::optional<QString> artist_pic;
    std::optional<QString> artist_tag;

    static ArtistItemData fromJson(const QVariantMap &json);
    // "artist_name", "artist_pic", "artist_tag", "artist_id", in that order.
    QJsonObject toJson() const;

    bool operator==(const ArtistItemData &) const = default;
};

// The answer of the artist list request: {"result": [...], "status"}.
struct ArtistModels
{
    // Absent when "result" is missing or null; each element must be an object.
    std::optional<QList<ArtistItemData>> result;
    std::optional<QString> status;

    static ArtistModels fromJson(const QVariantMap &json);
    // "result" only when the list is present, then "status" always.
    QJsonObject toJson() const;

    bool operator==(const ArtistModels &) const = default;
};
