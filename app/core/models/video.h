#pragma once

#include "platform/stored_record.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

struct EpisoidsData;

// One cast member of a title.
struct ArtistData
{
    std::optional<QString> id;
    std::optional<QString> artist_name;
    std::optional<QString> artist_pic;
    std::optional<QString> artist_tag;

    static ArtistData fromJson(const QVariantMap &json);
    QJsonObject toJson() const;

    bool operator==(const ArtistData &) const = default;
};

// One trailer of a title.
struct TrailerSources
{
    std::optional<QString> id;
    std::optional<QString> path;
    std::optional<QString> tag;
    std::optional<QString> title;

    static TrailerSources fromJson(const QVariantMap &json);
    QJsonObject toJson() const;

    bool operator==(const TrailerSources &) const = default;
};

// Access class of a title; the record store writes the position 0 to 2.
enum class VideoTypeEnum { free, premium, paid };

// The JSON word of an access class: "free", "subscribe", "monetary".
QString videoTypeEnumWord(VideoTypeEnum value);
// The access class of an exact JSON word; nullopt for any other text.
std::optional<VideoTypeEnum> videoTypeEnumFromWord(const QString &word);

// Wraps the access class, which may be unset.
struct VideoType
{
    std::optional<VideoTypeEnum> value;

    // Reads "video_type" of the title map itself (not a nested map). A value
    // that is not text throws; an unknown word, null or no key leave the
    // value unset (the title reader only calls this for a non-null value).
    static VideoType fromJson(const QVariantMap &titleJson);
    // {"video_type": word} or {"video_type": null} when unset.
    QJsonObject toJson() const;

    bool operator==(const VideoType &) const = default;
};

// The title record: a film, a series, or one episode of a series made
// playable. Every field may be absent; scalar fields are texts. Field names
// follow the record's JSON keys; `seriesVideo` is never part of the JSON.
//
// Reading is strict (see record_json.h): a value of the wrong JSON type under
// any key the reader reads throws JsonTypeError and no record is returned.
//
// A title kept in the local record store knows its box and key
// (StoredRecord); the comparison ignores them.
struct Video : StoredRecord
{
    std::optional<QString> id;                 // 0
    std::optional<QString> title;              // 1
    std::optional<QString> imdb;               // 2
    std::optional<QString> tag;                // 3
    std::optional<QString> desc;               // 4
    std::optional<QString> thumbnail_1x;       // 5
    std::optional<QString> thumbnail_2x;       // 6
    std::optional<QString> qualities_id;       // 7
    std::optional<QString> gallery_id;         // 8
    std::optional<QString> quality_1080;       // 9
    std::optional<QString> quality_1440;       // 10
    std::optional<QString> quality_2160;       // 11
    std::optional<QString> quality_240;        // 12
    std::optional<QString> quality_360;        // 13
    std::optional<QString> quality_4320;       // 14
    std::optional<QString> quality_480;        // 15
    std::optional<QString> quality_720;        // 16
    std::optional<QString> view;               // 17
    std::optional<QString> user_liked;         // 18
    std::optional<QString> user_bookmarked;    // 19
    std::optional<QStringList> tag_data;       // 20
    std::optional<QList<ArtistData>> artist_data;        // 21
    std::optional<QString> last_session_time;  // 22
    std::optional<QString> type;               // 23
    std::optional<QString> common_tag;         // 24
    std::optional<QString> subtitle;           // 25
    std::optional<QString> dubble;             // 26
    std::optional<QString> status;             // 27
    std::optional<QString> year;               // 28
    std::optional<QString> duration;           // 29
    std::optional<QList<TrailerSources>> trailer_sources; // 30
    std::optional<VideoType> video_type;       // 31
    // 32: for an episode record, the series it was built from.
    std::shared_ptr<Video> seriesVideo;

    static Video fromJson(const QVariantMap &json);
    // Every scalar and "tag_data" are written (null when absent); the lists
    // and "video_type" only when present. `seriesVideo` is never written.
    QJsonObject toJson() const;

    // Field by field, `seriesVideo` compared by value.
    bool operator==(const Video &other) const;
};

// A playable record for one episode of `series`.
Video videoFromEpisode(const EpisoidsData &episode, const Video &series);
