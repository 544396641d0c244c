/*
 * Reads one room member leniently: missing texts become empty, a missing role means "member", and
 * the three state flags hold only for a boolean true.
 */
#include "app/core/models/watch_party_member_model.h"

#include "app/core/utils/record_json.h"

WatchPartyMemberModel WatchPartyMemberModel::fromJson(const QVariantMap &json)
{
    using namespace RecordJson;
    WatchPartyMemberModel member;
    member.profileId = textFormAt(json, QStringLiteral("profile_id"), QString());
    member.userId = textFormAt(json, QStringLiteral("user_id"), QString());
    member.name = textFormAt(json, QStringLiteral("name"), QString());
    // Without a fallback the id stays absent, so having no avatar differs from an empty id.
    member.avatarId = textFormAt(json, QStringLiteral("avatar_id"));
    member.role = textFormAt(json, QStringLiteral("role"), QStringLiteral("member"));
    member.isOnline = flag(json, QStringLiteral("is_online"));
    member.isBuffering = flag(json, QStringLiteral("is_buffering"));
    member.isInPlayback = flag(json, QStringLiteral("is_in_playback"));
    return member;
}
