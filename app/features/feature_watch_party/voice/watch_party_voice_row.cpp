#include "app/features/feature_watch_party/voice/watch_party_voice_row.h"

#include "app/core/services/seams_watch_party.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_controller.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_settings.h"
#include "platform/webrtc_port.h"
#include "toolkit/service_registry.h"

namespace {
// The party session's voice steps: the registered voice controller.
class RegisteredWatchPartyVoice : public WatchPartyVoice
{
public:
    QCoro::Task<> ensureVoice() override { return WatchPartyVoiceController::ensureVoice(); }
    QCoro::Task<> teardownRegistered() override { return WatchPartyVoiceController::teardownRegistered(); }
};
}

void registerWatchPartyVoiceRow(ServiceRegistry &registry)
{
    // Settings are read when the first voice starts, after the dotenv file.
    registry.putLazy<WebRtcPortFactory>(
        [] { return std::make_shared<GstWebRtcPortFactory>(WatchPartyVoiceSettings::audioSettings()); });
    registry.put<WatchPartyVoice>(std::make_shared<RegisteredWatchPartyVoice>());
}
