#pragma once

#include <QJsonObject>
#include <QVariantMap>
#include <QString>

#include <optional>

// The rate a snapshot plays at: 1.0 for a value that is not a finite positive
// number, otherwise the value clamped to 0.1 .. 8.0.
double normalizePlaybackRate(double rate);

// A playback snapshot of a party room. Read leniently from the party record's
// "sync" object and from the channel's sync events; never written back.
struct WatchPartySyncModel
{
    QString partyId;
    qint64 positionSec = 0;
    qint64 positionMs = 0;
    bool isPlaying = false;
    // Server time (ISO 8601) at which positionMs was valid, as received.
    std::optional<QString> playbackAnchorAt;
    QString hostProfileId;
    qint64 serverTimeMs = 0;
    qint64 seq = 0;
    QString contentType = QStringLiteral("movie");
    QString contentId;
    QString status = QStringLiteral("lobby");
    double playbackRate = 1.0;

    // Throws JsonTypeError when a number field holds another JSON type.
    // Absent "position_ms" is positionSec × 1000; absent "server_time_ms" is
    // the local clock at reading time.
    static WatchPartySyncModel fromJson(const QVariantMap &json);

    // Fields to replace; an absent member keeps the current value.
    struct Changes
    {
        std::optional<bool> isPlaying{};
        std::optional<QString> playbackAnchorAt{};
        std::optional<double> playbackRate{}; // stored as given, not normalised
        std::optional<qint64> positionMs{};
        std::optional<qint64> positionSec{};
        std::optional<QString> status{};
    };
    WatchPartySyncModel copyWith(const Changes &changes) const;

    // The position projected to `nowMs` from the anchor time, at the
    // snapshot's rate; positionMs when paused or without a usable anchor.
    qint64 expectedPositionMs(qint64 nowMs) const;
    // expectedPositionMs at the local clock's now, in whole seconds.
    qint64 expectedPositionSecNow() const;
};
