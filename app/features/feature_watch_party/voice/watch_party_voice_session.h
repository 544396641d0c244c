#pragma once

#include "app/core/models/watch_party_member_model.h"
#include "app/core/models/watch_party_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

// What the voice needs of the party it runs in: the session's state, the
// playback sync's members and volume ducker, the room's ICE servers, and the
// party channel's floor control and voice signalling. The party session puts
// its implementation into the controller registry while it exists; the voice
// controller and the push-to-talk views find it there.
class WatchPartyVoiceSession : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~WatchPartyVoiceSession() override = default;

    // The registered session, or nullptr.
    static WatchPartyVoiceSession *find();

    virtual bool sessionActive() const = 0;
    virtual std::optional<WatchPartyModel> currentParty() const = 0;
    // Sets the session's wish for voice in the lobby.
    virtual void setLobbyVoiceWanted() = 0;
    // Party playback is open and its sync controller registered.
    virtual bool isWatchPartySyncAttached() const = 0;
    virtual bool hasSyncController() const = 0;
    // The sync controller's member list.
    virtual QList<WatchPartyMemberModel> syncMembers() const = 0;
    // The sync controller's volume ducker; nothing without one.
    virtual void duck() = 0;
    virtual void restore() = 0;
    // Starts the party playback attach when the player shows the party's
    // title without a sync controller.
    virtual void ensureWatchPartySyncAttached() = 0;

    // {"ice_servers": [...]}; throws on failure.
    virtual QCoro::Task<QVariantMap> fetchIceConfig() = 0;

    // The acknowledgement of "voice:ptt_start", or none after 5 s.
    virtual QCoro::Task<std::optional<QVariantMap>> requestPttStart() = 0;
    virtual void sendPttStop() = 0;
    // `toProfileId` empty: to the others of the room.
    virtual void sendVoiceSignal(const QString &toProfileId, const QString &type, const QString &sdp,
                                 const QVariantMap &candidate) = 0;

Q_SIGNALS:
    void currentPartyChanged();
    void syncMembersChanged();
    void voiceSignal(const QVariantMap &signal);
    void pttActive(const QVariantMap &payload);
    void pttInactive(const QVariantMap &payload);
};
