#pragma once

#include "app/core/api/watch_party_socket_client.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_session.h"

// A party session for a voice controller over a bare party channel: another
// member of the room in the same process. Its members are the channel's
// last member list; the ICE configuration is the party service's.
class ChannelVoiceSession : public WatchPartyVoiceSession
{
    Q_OBJECT
public:
    ChannelVoiceSession(WatchPartySocketClient &channel, const QString &partyId);

    bool active = true;

    bool sessionActive() const override { return active; }
    std::optional<WatchPartyModel> currentParty() const override { return m_party; }
    void setLobbyVoiceWanted() override {}
    bool isWatchPartySyncAttached() const override { return false; }
    bool hasSyncController() const override { return false; }
    QList<WatchPartyMemberModel> syncMembers() const override { return {}; }
    void duck() override {}
    void restore() override {}
    void ensureWatchPartySyncAttached() override {}
    QCoro::Task<QVariantMap> fetchIceConfig() override;
    QCoro::Task<std::optional<QVariantMap>> requestPttStart() override { return m_channel.requestPttStart(); }
    void sendPttStop() override { m_channel.sendPttStop(); }
    void sendVoiceSignal(const QString &toProfileId, const QString &type, const QString &sdp,
                         const QVariantMap &candidate) override
    {
        sendVoiceSignalOn(m_channel, toProfileId, type, sdp, candidate);
    }

private:
    WatchPartySocketClient &m_channel;
    WatchPartyModel m_party;
};
