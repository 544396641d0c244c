/*
 * Reads the server's answer for a playback session into a PlaybackManifest, with its tracks, skip
 * markers, next episode and optional ad. PlaybackManifest::fromJson first pulls out the nested
 * objects, then fills the record, passing each nested object to the reader of its own type. Texts
 * are taken from a value's text form, whereas numbers, lists and nested objects are strict, and a
 * wrong type there throws out of the whole read. copyWith later yields a manifest with a new
 * address, token or expiry and everything else unchanged.
 */
#include "app/core/models/playback_manifest.h"
#include "app/core/api/api_path.h"

#include "app/core/utils/record_json.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <cmath>
#include <limits>

using namespace RecordJson;

namespace {
// Record names passed to the strict readers along with the key.
const QString kManifest = QStringLiteral("PlaybackManifest");
const QString kAd = QStringLiteral("VideoAdConfig");

std::optional<QString> text(const QVariantMap &json, const char *key)
{
    return textFormAt(json, QString::fromLatin1(key));
}

// A JSON number cut toward zero; absent or null give nothing, another type
// throws.
std::optional<qint64> whole(const QVariantMap &json, const char *key, const QString &record)
{
    return optTruncated(json, QString::fromLatin1(key), record);
}

// Requires a real JSON boolean: 1 or the text "true" counts as false.
bool exactlyTrue(const QVariantMap &json, const char *key)
{
    const QVariant v = json.value(QString::fromLatin1(key));
    return kindOf(v) == Kind::Boolean && v.toBool();
}

// Drops empty and reversed ranges, so a marker that is present in the manifest has start < end. 0
// to 90 is kept; 30 to 30 is not.
std::optional<SkipMarker> keptMarker(const SkipMarker &m)
{
    if (m.start < m.end)
        return m;
    return std::nullopt;
}

// Track needs a static fromJson taking a map. An absent list gives an empty one, but a single
// element that is not an object throws and fails the manifest.
template<typename Track>
QList<Track> tracks(const QVariantMap &json, const char *key)
{
    const QString k = QString::fromLatin1(key);
    QList<Track> out;
    if (const auto list = optList(json, k, kManifest)) {
        for (const QVariant &element : *list)
            out.append(Track::fromJson(requireMapElement(element, k, kManifest)));
    }
    return out;
}
}


// A missing bound reads as 0. An object with only "end" 90 therefore runs from 0 to 90, while one
// with only "start" 30 becomes 30 to 0, which keptMarker then drops.
SkipMarker SkipMarker::fromJson(const std::optional<QVariantMap> &json)
{
    SkipMarker m;
    if (!json)
        return m;
    static const QString record = QStringLiteral("SkipMarker");
    m.start = whole(*json, "start", record).value_or(0);
    m.end = whole(*json, "end", record).value_or(0);
    return m;
}

SubtitleTrackInfo SubtitleTrackInfo::fromJson(const QVariantMap &json)
{
    return {text(json, "language"), text(json, "url"), text(json, "label")};
}

AudioTrackInfo AudioTrackInfo::fromJson(const QVariantMap &json)
{
    return {text(json, "language"), text(json, "url"), text(json, "label")};
}

NextEpisodeInfo NextEpisodeInfo::fromJson(const QVariantMap &json)
{
    return {text(json, "content_type"), text(json, "content_id")};
}

// ---- VideoAdConfig

VideoAdConfig VideoAdConfig::fromJson(const QVariantMap &json)
{
    VideoAdConfig ad;
    // Kept as an optional beside the plain field, because the event address below must tell a
    // missing id from an empty one.
    const auto campaign = text(json, "campaign_id");
    ad.campaignId = campaign.value_or(QString());
    ad.title = text(json, "title").value_or(QString());
    // From here on, value_or(ad.x) keeps the default the struct declares when the key is absent or
    // null.
    ad.provider = text(json, "provider").value_or(ad.provider);
    ad.placement = text(json, "placement").value_or(ad.placement);
    ad.videoUrl = text(json, "video_url");
    ad.clickUrl = text(json, "click_url");
    ad.ctaText = text(json, "cta_text").value_or(ad.ctaText);
    ad.skipOffsetSec = whole(json, "skip_offset_sec", kAd).value_or(ad.skipOffsetSec);
    ad.durationSec = whole(json, "duration_sec", kAd);
    ad.admobUnitId = text(json, "admob_unit_id");
    ad.admobAndroidUnitId = text(json, "admob_android_unit_id");
    ad.admobIosUnitId = text(json, "admob_ios_unit_id");
    ad.admobAdType = text(json, "admob_ad_type").value_or(ad.admobAdType);
    const QVariant fallback = json.value(QStringLiteral("fallback_to_admob"));
    // Stays on unless the JSON holds a real false, so an absent key, null or 0 leaves the fallback
    // enabled. show_for_subscribers works the other way and needs a real true.
    ad.fallbackToAdmob = !(kindOf(fallback) == Kind::Boolean && !fallback.toBool());
    ad.fallbackAdmobUnitId = text(json, "fallback_admob_unit_id");
    ad.fallbackAdmobAndroidUnitId = text(json, "fallback_admob_android_unit_id");
    ad.fallbackAdmobIosUnitId = text(json, "fallback_admob_ios_unit_id");
    ad.showForSubscribers = exactlyTrue(json, "show_for_subscribers");

    const auto tracking = optMap(json, QStringLiteral("tracking_urls"), kAd);
    // An address given by the server takes precedence; the one built from the campaign id is used
    // only when this leaves eventUrl unset.
    if (tracking)
        ad.eventUrl = text(*tracking, "event");
    // The campaign id is one segment of the address, whatever it holds; an
    // id that cannot be one ("", "." or "..") gives no event address.
    if (!ad.eventUrl && campaign)
        ad.eventUrl = tryApiPath({QStringLiteral("video-ads"), *campaign, QStringLiteral("event")});
    return ad;
}


// eventUrl is not written. Reading the result back builds the address from campaign_id, even where
// the server had sent its own.
QJsonObject VideoAdConfig::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("campaign_id"), campaignId);
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("provider"), provider);
    o.insert(QStringLiteral("placement"), placement);
    o.insert(QStringLiteral("video_url"), jsonText(videoUrl));
    o.insert(QStringLiteral("click_url"), jsonText(clickUrl));
    o.insert(QStringLiteral("cta_text"), ctaText);
    o.insert(QStringLiteral("skip_offset_sec"), skipOffsetSec);
    o.insert(QStringLiteral("duration_sec"), jsonInteger(durationSec));
    o.insert(QStringLiteral("admob_unit_id"), jsonText(admobUnitId));
    o.insert(QStringLiteral("admob_android_unit_id"), jsonText(admobAndroidUnitId));
    o.insert(QStringLiteral("admob_ios_unit_id"), jsonText(admobIosUnitId));
    o.insert(QStringLiteral("admob_ad_type"), admobAdType);
    o.insert(QStringLiteral("fallback_to_admob"), fallbackToAdmob);
    o.insert(QStringLiteral("fallback_admob_unit_id"), jsonText(fallbackAdmobUnitId));
    o.insert(QStringLiteral("fallback_admob_android_unit_id"), jsonText(fallbackAdmobAndroidUnitId));
    o.insert(QStringLiteral("fallback_admob_ios_unit_id"), jsonText(fallbackAdmobIosUnitId));
    o.insert(QStringLiteral("show_for_subscribers"), showForSubscribers);
    return o;
}

// ---- PlaybackManifest

PlaybackManifest PlaybackManifest::fromJson(const QVariantMap &json)
{
    PlaybackManifest p;
    // A missing stream becomes an empty map, so the reads from it below fall back to their
    // defaults without a separate test.
    const QVariantMap stream = optMap(json, QStringLiteral("stream"), kManifest).value_or(QVariantMap());
    const auto intro = optMap(json, QStringLiteral("intro"), kManifest);
    const auto recap = optMap(json, QStringLiteral("recap"), kManifest);
    const auto next = optMap(json, QStringLiteral("next_episode"), kManifest);
    const auto subscription = optMap(json, QStringLiteral("user_subscription_status"), kManifest);
    const auto ad = optMap(json, QStringLiteral("ad"), kManifest);

    const QString expires = text(stream, "expires_at").value_or(QString());
    // An empty or missing expiry leaves expiresAt unset instead of passing an empty text to the
    // parser.
    if (!expires.isEmpty())
        p.expiresAt = parseIsoDateTime(expires);

    const SkipMarker introMarker = SkipMarker::fromJson(intro);
    const SkipMarker recapMarker = SkipMarker::fromJson(recap);

    p.sessionId = text(json, "session_id").value_or(QString());
    p.playbackToken = text(json, "playback_token").value_or(QString());
    p.streamUrl = text(stream, "url").value_or(QString());
    p.streamType = text(stream, "type").value_or(QStringLiteral("hls"));

    if (const auto list = optList(json, QStringLiteral("qualities"), kManifest)) {
        // Elements may be of any type, and a null one is kept as the text "null", so the list has
        // as many entries as the JSON, in the same order.
        for (const QVariant &q : *list)
            p.qualities.append(textForm(q).value_or(QStringLiteral("null")));
    }
    p.subtitles = tracks<SubtitleTrackInfo>(json, "subtitles");
    p.audios = tracks<AudioTrackInfo>(json, "audios");

    // Markers that are absent, empty or reversed all end up unset, so users of the manifest have
    // one case to test.
    p.intro = keptMarker(introMarker);
    p.recap = keptMarker(recapMarker);

    if (next)
        p.nextEpisode = NextEpisodeInfo::fromJson(*next);
    // Without a resume position playback starts at 0, whereas the season, episode and duration
    // below stay unset when not given.
    p.resumePositionSec = whole(json, "resume_position_sec", kManifest).value_or(0);
    p.thumbnailSpriteUrl = text(json, "thumbnail_sprite_url");
    p.posterUrl = text(json, "poster_url");
    p.title = text(json, "title");
    p.seasonNumber = whole(json, "season_number", kManifest);
    p.episodeNumber = whole(json, "episode_number", kManifest);
    p.durationSeconds = whole(json, "duration_seconds", kManifest);
    p.drmRequired = exactlyTrue(json, "drm_required");
    // Without a status object the subscription counts as inactive.
    p.subscriptionActive = subscription && exactlyTrue(*subscription, "is_active");

    if (ad)
        p.ad = VideoAdConfig::fromJson(*ad);
    return p;
}


// An absent argument means "keep the old value", so this cannot clear an expiry. A present but
// empty text does replace the old one. The original manifest is left untouched.
PlaybackManifest PlaybackManifest::copyWith(std::optional<QDateTime> newExpiresAt,
                                            std::optional<QString> newPlaybackToken,
                                            std::optional<QString> newStreamUrl) const
{
    PlaybackManifest p = *this;
    if (newExpiresAt)
        p.expiresAt = newExpiresAt;
    if (newPlaybackToken)
        p.playbackToken = *newPlaybackToken;
    if (newStreamUrl)
        p.streamUrl = *newStreamUrl;
    return p;
}
