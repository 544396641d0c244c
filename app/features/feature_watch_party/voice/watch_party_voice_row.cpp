#include "app/features/feature_watch_party/voice/watch_party_voice_row.h"

#include "app/features/feature_watch_party/voice/watch_party_voice_settings.h"
#include "platform/webrtc_port.h"
#include "toolkit/service_registry.h"

void registerWatchPartyVoiceRow(ServiceRegistry &registry)
{
    // Settings are read when the first voice starts, after the dotenv file.
    registry.putLazy<WebRtcPortFactory>(
        [] { return std::make_shared<GstWebRtcPortFactory>(WatchPartyVoiceSettings::audioSettings()); });
}
