#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// One episode of a season as it travels in the player's route arguments.
// Every field is an optional text. Reading is strict: a value under one of
// the record's own keys that is neither text nor null throws JsonTypeError.
struct EpisoidsData
{
    std::optional<QString> title;
    std::optional<QString> quality_id;
    std::optional<QString> id;
    std::optional<QString> thumbnailUrl;
    std::optional<QString> quality_240;
    std::optional<QString> quality_360;
    std::optional<QString> quality_480;
    std::optional<QString> quality_720;
    std::optional<QString> quality_1080;
    std::optional<QString> quality_1440;
    std::optional<QString> quality_2160;
    std::optional<QString> quality_4320;

    // The thumbnail is the first of "thumbnailUrl", "thumbnail_url",
    // "thumbnail", "image", "posterUrl", "poster_url" whose text, trimmed, is
    // neither empty nor "null"; it is kept trimmed.
    static EpisoidsData fromJson(const QVariantMap &json);
    // The twelve keys, absent values as null.
    QJsonObject toJson() const;

    bool operator==(const EpisoidsData &) const = default;
};

// One season: its title and its episodes.
struct Eposiod
{
    std::optional<QString> title;
    std::optional<QList<EpisoidsData>> episoids;

    static Eposiod fromJson(const QVariantMap &json);
    // "title" always; "episoids" only when the list is present.
    QJsonObject toJson() const;

    bool operator==(const Eposiod &) const = default;
};
