/*
 * Turns one chat message object into a WatchPartyChatMessage; id, profile id, name and body each
 * fall back to empty text, so a reader need not handle unset fields.
 */
#include "app/features/feature_watch_party/data/models/watch_party_chat_message.h"

#include "app/core/utils/json_read.h"

WatchPartyChatMessage WatchPartyChatMessage::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    WatchPartyChatMessage message;
    message.id = anyText(json, QStringLiteral("id"), QString());
    message.profileId = anyText(json, QStringLiteral("profile_id"), QString());
    message.name = anyText(json, QStringLiteral("name"), QString());
    message.body = anyText(json, QStringLiteral("body"), QString());
    return message;
}
