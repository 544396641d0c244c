/*
 * Holds a playback snapshot and works out where playback should be at a later moment. fromJson
 * fills the snapshot and normalises its rate, and copyWith derives a changed one.
 * expectedPositionMs then adds the time passed since the anchor, scaled by the rate, to the stored
 * position; expectedPositionSecNow feeds it the current clock reading.
 */
#include "app/core/models/watch_party_sync_model.h"

#include "platform/clock.h"
#include "app/core/utils/flexible_date.h"
#include "app/core/utils/record_json.h"

#include <algorithm>
#include <cmath>

double normalizePlaybackRate(double rate)
{
    // The finite test must come first: NaN would pass through std::clamp unchanged. Infinity
    // becomes 1.0 rather than 8.0, while 12 becomes 8.0 and 0.05 becomes 0.1.
    if (!std::isfinite(rate) || rate <= 0.0)
        return 1.0;
    return std::clamp(rate, 0.1, 8.0);
}

WatchPartySyncModel WatchPartySyncModel::fromJson(const QVariantMap &json)
{
    using namespace RecordJson;
    const QString record = QStringLiteral("WatchPartySyncModel");
    WatchPartySyncModel sync;
    sync.partyId = textFormAt(json, QStringLiteral("party_id"), QString());
    sync.positionSec = optTruncated(json, QStringLiteral("position_sec"), record).value_or(0);
    // Needs positionSec to be read already: with only position_sec 90 sent, this becomes 90000.
    sync.positionMs = optTruncated(json, QStringLiteral("position_ms"), record).value_or(sync.positionSec * 1000);
    sync.isPlaying = flag(json, QStringLiteral("is_playing"));
    sync.playbackAnchorAt = textFormAt(json, QStringLiteral("playback_anchor_at"));
    sync.hostProfileId = textFormAt(json, QStringLiteral("host_profile_id"), QString());
    sync.serverTimeMs = optTruncated(json, QStringLiteral("server_time_ms"), record).value_or(Clock::instance().nowMs());
    sync.seq = optTruncated(json, QStringLiteral("seq"), record).value_or(0);
    sync.contentType = textFormAt(json, QStringLiteral("content_type"), QStringLiteral("movie"));
    sync.contentId = textFormAt(json, QStringLiteral("content_id"), QString());
    sync.status = textFormAt(json, QStringLiteral("status"), QStringLiteral("lobby"));
    sync.playbackRate = normalizePlaybackRate(optReal(json, QStringLiteral("playback_rate"), record).value_or(1.0));
    return sync;
}

WatchPartySyncModel WatchPartySyncModel::copyWith(const Changes &changes) const
{
    WatchPartySyncModel copy = *this;
    if (changes.isPlaying)
        copy.isPlaying = *changes.isPlaying;
    // An empty optional means "keep", so this call can replace an anchor but not clear one.
    if (changes.playbackAnchorAt)
        copy.playbackAnchorAt = changes.playbackAnchorAt;
    if (changes.playbackRate)
        copy.playbackRate = *changes.playbackRate;
    if (changes.positionMs)
        copy.positionMs = *changes.positionMs;
    if (changes.positionSec)
        copy.positionSec = *changes.positionSec;
    if (changes.status)
        copy.status = *changes.status;
    return copy;
}

qint64 WatchPartySyncModel::expectedPositionMs(qint64 nowMs) const
{
    if (!isPlaying || !playbackAnchorAt)
        return positionMs;
    const auto anchorTime = parseIsoDateTime(*playbackAnchorAt);
    if (!anchorTime)
        return positionMs;
    const qint64 anchor = anchorTime->toMSecsSinceEpoch();
    const qint64 elapsed = nowMs - anchor;
    // An anchor at or after nowMs would otherwise move the position backwards.
    if (elapsed <= 0)
        return positionMs;
    // The rate is checked again because copyWith can store zero, a negative number or NaN. For
    // example, positionMs 60000, an anchor 4000 ms ago and rate 1.5 give 60000 + 6000 = 66000.
    const double rate = playbackRate > 0.0 ? playbackRate : 1.0; // NaN is not above 0
    return positionMs + static_cast<qint64>(std::round(static_cast<double>(elapsed) * rate));
}

qint64 WatchPartySyncModel::expectedPositionSecNow() const
{
    // Integer division drops the part second, so 66999 ms gives 66.
    return expectedPositionMs(Clock::instance().nowMs()) / 1000;
}
