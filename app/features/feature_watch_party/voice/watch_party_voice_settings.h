#pragma once

#include "platform/webrtc_port.h"

#include <QString>
#include <QStringList>

// Settings of the push-to-talk voice. Each value is read from the dotenv file
// under its key; the defaults are the deployment's.
namespace WatchPartyVoiceSettings {

// The two STUN servers used when the service names no ICE servers (port
// 19302). Comma-separated.
inline const QString fallbackStunHostsKey = QStringLiteral("VOICE_FALLBACK_STUN_HOSTS");
inline const QString fallbackStunHosts = QStringLiteral("stun1.orvanta.test,stun2.orvanta.test");
inline constexpr int fallbackStunPort = 19302;

// The GStreamer elements the microphone is read from and the remote voice is
// played on.
inline const QString audioSourceKey = QStringLiteral("VOICE_AUDIO_SOURCE");
inline const QString audioSinkKey = QStringLiteral("VOICE_AUDIO_SINK");

// The fallback STUN hosts, as set.
QStringList stunHosts();
// The audio elements, and in local mode the loopback address the ICE agent
// offers (it leaves loopback out of its own host candidates).
WebRtcAudioSettings audioSettings();
}
