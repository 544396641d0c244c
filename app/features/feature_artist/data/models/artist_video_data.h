#pragma once

#include "app/core/models/search_video.h"

#include <QJsonObject>
#include <QList>
#include <QVariantMap>

#include <optional>

// The answer of an artist's titles request: {"result": [titles], "status"}.
struct ArtistVideoData
{
    // Absent when "result" is missing or null; each element must be an object.
    std::optional<QList<SearchVideo>> result;
    std::optional<QString> status;

    static ArtistVideoData fromJson(const QVariantMap &json);
    // "result" only when the list is present, then "status" always.
    QJsonObject toJson() const;
};
