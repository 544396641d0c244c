#pragma once

#include "app/core/models/video.h"
#include "app/core/params/video_type_type.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The titles of one play list, from the play-list script or a v2
// collection.
struct PlayListModel
{
    std::optional<QString> status;
    std::optional<QString> code;
    std::optional<QString> message;
    std::optional<QList<Video>> data;

    // The script's record: the three texts must be texts (a numeric "code"
    // throws JsonTypeError); "data", when present, a list of titles.
    static PlayListModel fromJson(const QVariantMap &json);
    // "status", "code", "message" always; "data" only when present.
    QJsonObject toJson() const;

    // A v2 collection answer: elements without an object "content" are
    // skipped, the kind filter applied, then the first `count` kept; status
    // "success", code "200".
    static PlayListModel fromCollectionJson(const QVariantMap &json, int count, VideoTypeType videoType);

    bool operator==(const PlayListModel &) const = default;
};

// The script's body as an object: an object, or text holding one; anything
// else throws "Invalid playlist response".
QVariantMap coercePlaylistResponse(const QVariant &body);
