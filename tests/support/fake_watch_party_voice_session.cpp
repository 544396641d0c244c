/*
 * Gives the voice code a party session whose ICE and floor answers arrive late, fail or stay away
 * as the public fields say, with delays on the process clock.
 */
#include "tests/support/fake_watch_party_voice_session.h"

#include "platform/clock.h"

#include <stdexcept>

QCoro::Task<QVariantMap> FakeWatchPartyVoiceSession::fetchIceConfig()
{
    if (iceDelayMs > 0)
        co_await Clock::instance().delay(iceDelayMs);
    // Read after the delay, so a test can still change the outcome while the request is waiting.
    if (iceFails)
        throw std::runtime_error("ice-config unavailable");
    const QVariantMap answer = iceAnswer;
    co_return answer;
}

QCoro::Task<std::optional<QVariantMap>> FakeWatchPartyVoiceSession::requestPttStart()
{
    ++pttStarts;
    if (withholdAck) {
        // ackDelayMs plays no part here, and the attempt has already been counted in pttStarts.
        co_await Clock::instance().delay(5000);
        co_return std::nullopt;
    }
    if (ackDelayMs > 0)
        co_await Clock::instance().delay(ackDelayMs);
    const QVariantMap answer = ack;
    co_return answer;
}

void FakeWatchPartyVoiceSession::setRoom(const QString &partyId, const QStringList &ids, const QString &visibility)
{
    WatchPartyModel room;
    room.id = partyId;
    room.visibility = visibility;
    QList<WatchPartyMemberModel> list;
    for (int i = 0; i < ids.size(); ++i) {
        WatchPartyMemberModel member;
        member.profileId = ids.at(i);
        member.name = QStringLiteral("عضو ") + ids.at(i);
        member.role = i == 0 ? QStringLiteral("host") : QStringLiteral("member");
        list.append(member);
    }
    room.members = list;
    // value(0) gives an empty host id for an empty room, where at(0) would assert.
    room.hostProfileId = ids.value(0);
    // Stored twice because currentParty() and syncMembers() read separate fields.
    party = room;
    members = list;
}

QList<FakeWatchPartyVoiceSession::Sent> FakeWatchPartyVoiceSession::sentOfType(const QString &type) const
{
    QList<Sent> result;
    for (const Sent &item : sent) {
        if (item.type == type)
            result.append(item);
    }
    return result;
}
