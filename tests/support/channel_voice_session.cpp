/*
 * Keeps a party whose id is fixed at construction and whose members follow the channel's signal.
 */
#include "tests/support/channel_voice_session.h"

#include "app/core/api/v2_watch_party_service.h"
#include "toolkit/service_registry.h"

ChannelVoiceSession::ChannelVoiceSession(WatchPartySocketClient &channel, const QString &partyId)
    : m_channel(channel)
{
    m_party.id = partyId;
    connect(&channel, &WatchPartySocketClient::partyMembersReceived, this,
            [this](const QList<WatchPartyMemberModel> &members) {
                // Stored before the signal goes out, so a slot that calls currentParty() sees the
                // new list.
                m_party.members = members;
                Q_EMIT currentPartyChanged();
            });
    relayChannel(channel);
}

QCoro::Task<QVariantMap> ChannelVoiceSession::fetchIceConfig()
{
    return locator().get<V2WatchPartyService>().fetchIceConfig();
}
