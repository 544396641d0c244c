#pragma once

#include "app/features/feature_watch_party/voice/watch_party_voice_session.h"

#include <QStringList>

// A party session for the voice controller: a room with members, the floor
// acknowledgement a test chooses, and a record of what went out on the
// channel and to the ducker.
class FakeWatchPartyVoiceSession : public WatchPartyVoiceSession
{
    Q_OBJECT
public:
    using WatchPartyVoiceSession::WatchPartyVoiceSession;

    struct Sent
    {
        QString to;
        QString type;
        QString sdp;
        QVariantMap candidate;
    };

    bool active = true;
    std::optional<WatchPartyModel> party;
    bool lobbyVoiceWanted = false;
    bool syncController = false;
    bool syncAttached = false;
    QList<WatchPartyMemberModel> members;

    // The ICE answer, its delay (ms of the process clock) and failure.
    QVariantMap iceAnswer;
    qint64 iceDelayMs = 0;
    bool iceFails = false;

    // The acknowledgement: answered after `ackDelayMs`; none after 5 s when
    // withheld, as the channel does.
    QVariantMap ack{{QStringLiteral("ok"), true}};
    qint64 ackDelayMs = 0;
    bool withholdAck = false;

    QList<Sent> sent;
    int pttStarts = 0;
    int pttStops = 0;
    // "duck" and "restore" in order.
    QStringList ducker;

    bool sessionActive() const override { return active; }
    std::optional<WatchPartyModel> currentParty() const override { return party; }
    void setLobbyVoiceWanted() override { lobbyVoiceWanted = true; }
    bool isWatchPartySyncAttached() const override { return syncAttached; }
    bool hasSyncController() const override { return syncController; }
    QList<WatchPartyMemberModel> syncMembers() const override { return members; }
    void duck() override { ducker.append(QStringLiteral("duck")); }
    void restore() override { ducker.append(QStringLiteral("restore")); }
    void ensureWatchPartySyncAttached() override {}

    QCoro::Task<QVariantMap> fetchIceConfig() override;
    QCoro::Task<std::optional<QVariantMap>> requestPttStart() override;
    void sendPttStop() override { ++pttStops; }
    void sendVoiceSignal(const QString &toProfileId, const QString &type, const QString &sdp,
                         const QVariantMap &candidate) override
    {
        sent.append(Sent{toProfileId, type, sdp, candidate});
    }

    // A private room of `ids`; the first is the host.
    void setRoom(const QString &partyId, const QStringList &ids, const QString &visibility = QStringLiteral("private"));
    QList<Sent> sentOfType(const QString &type) const;
};
