#pragma once

class ServiceRegistry;

// The push-to-talk voice's services: the WebRTC stack its controllers make
// their ports with (GStreamer's, with the audio elements and the loopback
// address the settings give), and the party session's voice steps.
void registerWatchPartyVoiceRow(ServiceRegistry &registry);
