/*
 * Reads a room object into a WatchPartyModel, members and sync state included, and answers simple
 * questions about it. The model is a plain value: a change is made by filling a Changes record and
 * calling copyWith, which leaves the original as it was.
 */
#include "app/features/feature_watch_party/data/models/watch_party_model.h"

#include "app/core/utils/json_read.h"

#include <algorithm>

WatchPartyModel WatchPartyModel::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    const QString membersKey = QStringLiteral("members");
    const QString syncKey = QStringLiteral("sync");

    WatchPartyModel party;
    party.id = anyText(json, QStringLiteral("id"), QString());
    party.inviteCode = anyText(json, QStringLiteral("invite_code"), QString());
    party.status = anyText(json, QStringLiteral("status"), QStringLiteral("lobby"));
    party.visibility = anyText(json, QStringLiteral("visibility"), QStringLiteral("private"));
    party.contentType = anyText(json, QStringLiteral("content_type"), QStringLiteral("movie"));
    party.contentId = anyText(json, QStringLiteral("content_id"), QString());
    party.hostProfileId = anyText(json, QStringLiteral("host_profile_id"), QString());
    party.positionSec = truncatedInteger(json, QStringLiteral("position_sec")).value_or(0);
    party.isPlaying = flag(json, QStringLiteral("is_playing"));
    party.maxMembers = truncatedInteger(json, QStringLiteral("max_members")).value_or(10);
    party.scheduledAt = anyText(json, QStringLiteral("scheduled_at"));
    party.title = anyText(json, QStringLiteral("title"));
    party.description = anyText(json, QStringLiteral("description"));
    party.coverImageUrl = anyText(json, QStringLiteral("cover_image_url"));
    party.chatSlowModeSec = truncatedInteger(json, QStringLiteral("chat_slow_mode_sec")).value_or(0);

    for (const QJsonValue &entry : list(json, membersKey))
        party.members.append(WatchPartyMemberModel::fromJson(element(entry, membersKey)));

    const qint64 online = std::count_if(party.members.cbegin(), party.members.cend(),
                                        [](const WatchPartyMemberModel &m) { return m.isOnline; });
    // The server's numbers win even when they differ from the list: 3 listed members with
    // member_count 5 give memberCount 5. Only when a number is absent does the list decide.
    party.memberCount = truncatedInteger(json, QStringLiteral("member_count")).value_or(party.members.size());
    party.onlineCount = truncatedInteger(json, QStringLiteral("online_count")).value_or(online);

    // An absent or null sync is read from an empty object, so party.sync gets that reader's own
    // fallbacks. Text, a number or a list throws a type error, and the whole room is then not
    // read.
    const QJsonValue sync = json.value(syncKey);
    if (sync.isObject())
        party.sync = WatchPartySyncModel::fromJson(sync.toObject());
    else if (sync.isUndefined() || sync.isNull())
        party.sync = WatchPartySyncModel::fromJson(QJsonObject());
    else
        throw JsonRead::typeError(syncKey, QStringLiteral("an object"), sync);

    party.guestControls = flag(json, QStringLiteral("guest_controls"));
    return party;
}

bool WatchPartyModel::isInProgress() const
{
    // Any status other than the two named counts as in progress, also one this code does not know.
    return status != QLatin1String("lobby") && status != QLatin1String("ended");
}

bool WatchPartyModel::isPublic() const
{
    return visibility != QLatin1String("private");
}

bool WatchPartyModel::isHostProfile(const QString &profileId) const
{
    // An empty host id matches nobody; without this test an empty profileId would count as host.
    return !hostProfileId.isEmpty() && hostProfileId == profileId;
}

// Only fields set in changes are overwritten; positionSec 0 or isPlaying false are set values and
// do take effect.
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
