/*
 * Reads one chat message leniently: each field takes the text form of its value and is empty when
 * the key is missing, so no field is optional.
 */
#include "app/core/models/watch_party_chat_message.h"

#include "app/core/utils/record_json.h"

WatchPartyChatMessage WatchPartyChatMessage::fromJson(const QVariantMap &json)
{
    using namespace RecordJson;
    WatchPartyChatMessage message;
    message.id = textFormAt(json, QStringLiteral("id"), QString());
    message.profileId = textFormAt(json, QStringLiteral("profile_id"), QString());
    message.name = textFormAt(json, QStringLiteral("name"), QString());
    message.body = textFormAt(json, QStringLiteral("body"), QString());
    return message;
}
