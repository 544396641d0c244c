/*
 * Turns the dotenv values for the push-to-talk voice into a host list and the audio settings of
 * the WebRTC port.
 */
#include "app/features/feature_watch_party/voice/watch_party_voice_settings.h"

#include "app/core/security/network_security_policy.h"
#include "platform/dotenv.h"

namespace WatchPartyVoiceSettings {

QStringList stunHosts()
{
    QStringList hosts;
    const QString configured = envValue(fallbackStunHostsKey).value_or(fallbackStunHosts);
    for (const QString &host : configured.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops only parts with no characters at all, so blank ones are caught
        // here: "a,, ,b " gives a and b.
        if (!host.trimmed().isEmpty())
            hosts.append(host.trimmed());
    }
    return hosts;
}

WebRtcAudioSettings audioSettings()
{
    WebRtcAudioSettings settings;
    const QString source = envValue(audioSourceKey).value_or(QString()).trimmed();
    const QString sink = envValue(audioSinkKey).value_or(QString()).trimmed();
    // An unset or blank key leaves the element that WebRtcAudioSettings starts with.
    if (!source.isEmpty())
        settings.sourceElement = source;
    if (!sink.isEmpty())
        settings.sinkElement = sink;
    if (NetworkSecurityPolicy::isLocalMode())
        settings.localAddress = QStringLiteral("127.0.0.1");
    return settings;
}
}
