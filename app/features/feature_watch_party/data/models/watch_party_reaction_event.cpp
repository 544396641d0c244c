/*
 * Reads one emoji reaction from a map, with empty text or the default emoji for absent fields, and
 * derives its id.
 */
#include "app/features/feature_watch_party/data/models/watch_party_reaction_event.h"

#include "platform/clock.h"
#include "app/core/utils/record_json.h"

WatchPartyReactionEvent WatchPartyReactionEvent::fromJson(const QVariantMap &json)
{
    using namespace RecordJson;
    const QString record = QStringLiteral("WatchPartyReactionEvent");
    WatchPartyReactionEvent reaction;
    reaction.profileId = textFormAt(json, QStringLiteral("profile_id"), QString());
    reaction.name = textFormAt(json, QStringLiteral("name"), QString());
    reaction.emoji = textFormAt(json, QStringLiteral("emoji"), defaultEmoji());
    reaction.serverTimeMs = optTruncated(json, QStringLiteral("server_time_ms"), record).value_or(Clock::instance().nowMs());
    // Time 1700 and profile "p1" give "1700_p1", so two reactions of one profile in the same
    // millisecond share an id.
    reaction.id = QString::number(reaction.serverTimeMs) + QLatin1Char('_') + reaction.profileId;
    return reaction;
}
