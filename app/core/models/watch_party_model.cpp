/*
 * Reads a party room record into a value and answers simple questions about it. fromJson starts
 * from the party's fields, then builds the member list, and only then the two counts, because
 * their defaults come from that list; the nested playback snapshot is read by
 * WatchPartySyncModel::fromJson. The predicates look only at status, visibility and host id.
 * copyWith leaves the object untouched and returns a changed copy, so an update yields a new
 * record.
 */
#include "app/core/models/watch_party_model.h"

#include "app/core/utils/record_json.h"

#include <algorithm>

WatchPartyModel WatchPartyModel::fromJson(const QVariantMap &json)
{
    using namespace RecordJson;
    const QString record = QStringLiteral("WatchPartyModel");
    const QString membersKey = QStringLiteral("members");

    WatchPartyModel party;
    party.id = textFormAt(json, QStringLiteral("id"), QString());
    party.inviteCode = textFormAt(json, QStringLiteral("invite_code"), QString());
    party.status = textFormAt(json, QStringLiteral("status"), QStringLiteral("lobby"));
    party.visibility = textFormAt(json, QStringLiteral("visibility"), QStringLiteral("private"));
    party.contentType = textFormAt(json, QStringLiteral("content_type"), QStringLiteral("movie"));
    party.contentId = textFormAt(json, QStringLiteral("content_id"), QString());
    party.hostProfileId = textFormAt(json, QStringLiteral("host_profile_id"), QString());
    party.positionSec = optTruncated(json, QStringLiteral("position_sec"), record).value_or(0);
    party.isPlaying = flag(json, QStringLiteral("is_playing"));
    party.maxMembers = optTruncated(json, QStringLiteral("max_members"), record).value_or(10);
    party.scheduledAt = textFormAt(json, QStringLiteral("scheduled_at"));
    party.title = textFormAt(json, QStringLiteral("title"));
    party.description = textFormAt(json, QStringLiteral("description"));
    party.coverImageUrl = textFormAt(json, QStringLiteral("cover_image_url"));
    party.chatSlowModeSec = optTruncated(json, QStringLiteral("chat_slow_mode_sec"), record).value_or(0);

    // An absent list leaves members empty, and list order is kept.
    for (const QVariant &entry : optList(json, membersKey, record).value_or(QVariantList()))
        party.members.append(WatchPartyMemberModel::fromJson(requireMapElement(entry, membersKey, record)));

    const qint64 online = std::count_if(party.members.cbegin(), party.members.cend(),
                                        [](const WatchPartyMemberModel &m) { return m.isOnline; });
    // Counts sent by the server win over the list. With three members listed and two online,
    // absent counts become 3 and 2, but a sent member_count of 12 stays 12.
    party.memberCount = optTruncated(json, QStringLiteral("member_count"), record).value_or(party.members.size());
    party.onlineCount = optTruncated(json, QStringLiteral("online_count"), record).value_or(online);

    // Without a sync object the snapshot is read from an empty map, so it gets its own defaults:
    // stopped, at position 0.
    party.sync = WatchPartySyncModel::fromJson(optMap(json, QStringLiteral("sync"), record).value_or(QVariantMap()));

    party.guestControls = flag(json, QStringLiteral("guest_controls"));
    return party;
}

bool WatchPartyModel::isInProgress() const
{
    // Tests for the two idle states, so a status not known here also counts as in progress.
    return status != QLatin1String("lobby") && status != QLatin1String("ended");
}

bool WatchPartyModel::isPublic() const
{
    // "official" and any unknown visibility count as public too.
    return visibility != QLatin1String("private");
}

bool WatchPartyModel::isHostProfile(const QString &profileId) const
{
    // Without the empty check, a room with no host would match a caller with no profile id.
    return !hostProfileId.isEmpty() && hostProfileId == profileId;
}

WatchPartyModel WatchPartyModel::copyWith(const Changes &changes) const
{
    WatchPartyModel copy = *this;
    if (changes.status)
        copy.status = *changes.status;
    if (changes.positionSec)
        copy.positionSec = *changes.positionSec;
    if (changes.isPlaying)
        copy.isPlaying = *changes.isPlaying;
    if (changes.hostProfileId)
        copy.hostProfileId = *changes.hostProfileId;
    // The snapshot has its own status, position and playing flag. Changing those fields on the
    // party does not alter them here, so a caller wanting both must pass sync as well.
    if (changes.sync)
        copy.sync = *changes.sync;
    if (changes.members)
        copy.members = *changes.members;
    if (changes.memberCount)
        copy.memberCount = *changes.memberCount;
    if (changes.onlineCount)
        copy.onlineCount = *changes.onlineCount;
    return copy;
}
