#pragma once

#include "app/core/models/watch_party_member_model.h"
#include "app/core/models/watch_party_sync_model.h"

#include <QJsonObject>
#include <QVariantMap>
#include <QList>
#include <QString>

#include <optional>

// One party room as the server describes it. Read leniently from REST answers
// and channel events; never written back (outgoing payloads are built field
// by field). Records are replaced as a whole; compare them by `id`.
struct WatchPartyModel
{
    QString id;
    QString inviteCode;
    QString status = QStringLiteral("lobby");       // "lobby", "playing", "paused", "ended"
    QString visibility = QStringLiteral("private"); // "private", "public", "official"
    QString contentType = QStringLiteral("movie");
    QString contentId;
    QString hostProfileId;
    qint64 positionSec = 0;
    bool isPlaying = false;
    qint64 maxMembers = 10;
    std::optional<QString> scheduledAt; // as received
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> coverImageUrl;
    qint64 chatSlowModeSec = 0;
    qint64 memberCount = 0;
    qint64 onlineCount = 0;
    QList<WatchPartyMemberModel> members;
    WatchPartySyncModel sync;
    bool guestControls = false;

    // Throws JsonTypeError for a number field holding another type, a
    // "members" value that is not a list of objects, or a "sync" value that is
    // neither an object nor null. Absent counts are derived from `members`.
    static WatchPartyModel fromJson(const QVariantMap &json);

    bool isInProgress() const;
    bool isPublic() const;
    // True when `profileId` is the room's host (a non-empty host id).
    bool isHostProfile(const QString &profileId) const;

    // Fields to replace; an absent member keeps the current value. Counts are
    // not recomputed when only `members` is given.
    struct Changes
    {
        std::optional<QString> status{};
        std::optional<qint64> positionSec{};
        std::optional<bool> isPlaying{};
        std::optional<QString> hostProfileId{};
        std::optional<WatchPartySyncModel> sync{};
        std::optional<QList<WatchPartyMemberModel>> members{};
        std::optional<qint64> memberCount{};
        std::optional<qint64> onlineCount{};
    };
    WatchPartyModel copyWith(const Changes &changes) const;
};
