#pragma once

#include "app/core/utils/flexible_date.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// The answer to a playback start: the stream, the session and its token,
// skip windows, resume position, descriptive fields and an optional ad.
//
// Reading rules (JsonTypeError on a violation, see record_json.h):
// - a text field takes the text form of any non-null value ("session_id": 42
//   gives "42");
// - an integer field needs a JSON number or null; a number is truncated
//   toward zero (values beyond 64 bits are clamped);
// - an object or list source needs an object (or list) or null;
// - a flag read "exactly true" is set only by the JSON value true.

// An intro or recap window in whole seconds.
struct SkipMarker
{
    qint64 start = 0;
    qint64 end = 0;

    // An absent object counts as (0, 0).
    static SkipMarker fromJson(const std::optional<QVariantMap> &json);

    bool operator==(const SkipMarker &) const = default;
};

struct SubtitleTrackInfo
{
    std::optional<QString> language;
    std::optional<QString> url;
    std::optional<QString> label;

    static SubtitleTrackInfo fromJson(const QVariantMap &json);

    bool operator==(const SubtitleTrackInfo &) const = default;
};

struct AudioTrackInfo
{
    std::optional<QString> language;
    std::optional<QString> url;
    std::optional<QString> label;

    static AudioTrackInfo fromJson(const QVariantMap &json);

    bool operator==(const AudioTrackInfo &) const = default;
};

// The server's hint about the next episode.
struct NextEpisodeInfo
{
    std::optional<QString> contentType;  // "content_type"
    std::optional<QString> contentId;    // "content_id"

    static NextEpisodeInfo fromJson(const QVariantMap &json);

    bool operator==(const NextEpisodeInfo &) const = default;
};

// The advertising block of a manifest.
struct VideoAdConfig
{
    QString campaignId;
    QString title;
    QString provider = QStringLiteral("custom_video");
    QString placement = QStringLiteral("preroll");
    std::optional<QString> videoUrl;
    std::optional<QString> clickUrl;
    QString ctaText = QStringLiteral("مشاهده پیشنهاد");
    qint64 skipOffsetSec = 5;
    std::optional<qint64> durationSec;
    std::optional<QString> admobUnitId;
    std::optional<QString> admobAndroidUnitId;
    std::optional<QString> admobIosUnitId;
    QString admobAdType = QStringLiteral("interstitial");
    bool fallbackToAdmob = true;   // false only for the JSON value false
    std::optional<QString> fallbackAdmobUnitId;
    std::optional<QString> fallbackAdmobAndroidUnitId;
    std::optional<QString> fallbackAdmobIosUnitId;
    bool showForSubscribers = false;
    // "tracking_urls"."event", else "/video-ads/<campaign_id>/event" when the
    // answer has a campaign id (encoded as one path segment; an empty, "."
    // or ".." id gives none), else absent; relative to the v2 API base.
    std::optional<QString> eventUrl;

    static VideoAdConfig fromJson(const QVariantMap &json);
    // The 18 keys from "campaign_id" to "show_for_subscribers"; neither
    // "tracking_urls" nor the event path is written.
    QJsonObject toJson() const;

    bool operator==(const VideoAdConfig &) const = default;
};

struct PlaybackManifest
{
    QString sessionId;
    QString playbackToken;
    QString streamUrl;
    QString streamType = QStringLiteral("hls");
    std::optional<QDateTime> expiresAt;
    QStringList qualities;
    QList<SubtitleTrackInfo> subtitles;
    QList<AudioTrackInfo> audios;
    std::optional<SkipMarker> intro;   // kept only when start < end
    std::optional<SkipMarker> recap;
    std::optional<NextEpisodeInfo> nextEpisode;
    qint64 resumePositionSec = 0;
    std::optional<QString> thumbnailSpriteUrl;
    std::optional<QString> posterUrl;
    std::optional<QString> title;
    std::optional<qint64> seasonNumber;
    std::optional<qint64> episodeNumber;
    std::optional<qint64> durationSeconds;
    bool drmRequired = false;
    bool subscriptionActive = false;
    std::optional<VideoAdConfig> ad;

    // Reads the object that holds the keys; no envelope is unwrapped here.
    static PlaybackManifest fromJson(const QVariantMap &json);

    // A copy with the given replacements; an argument not given keeps the
    // current value.
    PlaybackManifest copyWith(std::optional<QDateTime> expiresAt = std::nullopt,
                              std::optional<QString> playbackToken = std::nullopt,
                              std::optional<QString> streamUrl = std::nullopt) const;

    bool operator==(const PlaybackManifest &) const = default;
};

// An ISO-8601 date with optional time, fraction and zone. With a zone
// designator ("Z", "+03:30") the result is a UTC instant, without one a
// local time. Nullopt for anything else, an invalid date included.

