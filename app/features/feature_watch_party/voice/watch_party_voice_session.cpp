#include "app/features/feature_watch_party/voice/watch_party_voice_session.h"

#include "toolkit/controller_registry.h"

WatchPartyVoiceSession *WatchPartyVoiceSession::find()
{
    return ControllerRegistry::instance().find<WatchPartyVoiceSession>();
}
