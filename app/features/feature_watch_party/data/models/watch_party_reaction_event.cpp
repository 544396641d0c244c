#include "app/features/feature_watch_party/data/models/watch_party_reaction_event.h"

#include "platform/clock.h"
#include "app/core/utils/json_read.h"

WatchPartyReactionEvent WatchPartyReactionEvent::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    WatchPartyReactionEvent reaction;
    reaction.profileId = anyText(json, QStringLiteral("profile_id"), QString());
    reaction.name = anyText(json, QStringLiteral("name"), QString());
    reaction.emoji = anyText(json, QStringLiteral("emoji"), defaultEmoji());
    reaction.serverTimeMs = truncatedInteger(json, QStringLiteral("server_time_ms")).value_or(Clock::instance().nowMs());
    reaction.id = QString::number(reaction.serverTimeMs) + QLatin1Char('_') + reaction.profileId;
    return reaction;
}
