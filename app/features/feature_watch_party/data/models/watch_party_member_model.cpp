/*
 * Turns one member object into a WatchPartyMemberModel; WatchPartyModel::fromJson calls it for
 * each entry of its member list. Absent ids and name become empty text, an absent role becomes
 * "member", and avatarId stays unset so that absence remains visible.
 */
#include "app/features/feature_watch_party/data/models/watch_party_member_model.h"

#include "app/core/utils/json_read.h"

WatchPartyMemberModel WatchPartyMemberModel::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    WatchPartyMemberModel member;
    member.profileId = anyText(json, QStringLiteral("profile_id"), QString());
    member.userId = anyText(json, QStringLiteral("user_id"), QString());
    member.name = anyText(json, QStringLiteral("name"), QString());
    member.avatarId = anyText(json, QStringLiteral("avatar_id"));
    member.role = anyText(json, QStringLiteral("role"), QStringLiteral("member"));
    member.isOnline = flag(json, QStringLiteral("is_online"));
    member.isBuffering = flag(json, QStringLiteral("is_buffering"));
    member.isInPlayback = flag(json, QStringLiteral("is_in_playback"));
    return member;
}
