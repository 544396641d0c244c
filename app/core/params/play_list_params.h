#pragma once

#include "app/core/params/video_type_type.h"

#include <QString>
#include <QVariant>

// The request record of the play-list call.
struct PlayListParams
{
    QString version;        // the app's version text (not the build number)
    QVariant playlistId;    // text or number
    QVariant playlistType;  // as the caller gives it
    QString keyWord;
    QString videoIds;       // JSON text of the identifiers already loaded
    VideoTypeType videoType = VideoTypeType::both;
    QString collectionSlug; // "" when none
    int offset = 0;         // items already loaded
    int amount = 0;         // items to fetch

    // The JSON text of {"version", "playlist_id", "playlist_type", "amount",
    // "keyWord", "video_ids"}, in that order. The video type, collection slug
    // and offset are never written.
    QString toJson() const;
};
