#pragma once

#include "app/core/models/watch_party_member_model.h"
#include "app/core/models/watch_party_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

class WatchPartyController;
class WatchPartySocketClient;

// What the voice needs of the party it runs in: the session's state, the
// playback sync's members and volume ducker, the room's ICE servers, and the
// party channel's floor control and voice signalling. The app's is
// `WatchPartyControllerVoiceSession` over the registered session controller;
// a test puts its own into the controller registry.
class WatchPartyVoiceSession : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~WatchPartyVoiceSession() override = default;

    // The one put into the registry, else the session controller's, else
    // nullptr. Never creates the session controller.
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
    // A voice controller was registered for the session.
    virtual void setVoiceController(QObject *) { Q_EMIT voiceControllerChanged(); }

    // A signal on the party channel; empty parts are left out.
    static void sendVoiceSignalOn(WatchPartySocketClient &socket, const QString &toProfileId, const QString &type,
                                  const QString &sdp, const QVariantMap &candidate);

protected:
    // The channel's voice signals and floor events become this session's.
    void relayChannel(WatchPartySocketClient &channel);

Q_SIGNALS:
    void currentPartyChanged();
    void syncMembersChanged();
    void voiceSignal(const QVariantMap &signal);
    void pttActive(const QVariantMap &payload);
    void pttInactive(const QVariantMap &payload);
    // The registered voice controller was replaced or went.
    void voiceControllerChanged();
};

// The voice's view of the session controller: its party and flags, its party
// channel, and the party service's ICE configuration. It lives as a child of
// the controller, made on the first lookup.
class WatchPartyControllerVoiceSession : public WatchPartyVoiceSession
{
    Q_OBJECT
public:
    explicit WatchPartyControllerVoiceSession(WatchPartyController *party);

    // The controller's session, made when it has none yet.
    static WatchPartyControllerVoiceSession *of(WatchPartyController *party);

    bool sessionActive() const override;
    std::optional<WatchPartyModel> currentParty() const override;
    void setLobbyVoiceWanted() override;
    bool isWatchPartySyncAttached() const override;
    bool hasSyncController() const override;
    QList<WatchPartyMemberModel> syncMembers() const override;
    void duck() override;
    void restore() override;
    void ensureWatchPartySyncAttached() override;
    QCoro::Task<QVariantMap> fetchIceConfig() override;
    QCoro::Task<std::optional<QVariantMap>> requestPttStart() override;
    void sendPttStop() override;
    void sendVoiceSignal(const QString &toProfileId, const QString &type, const QString &sdp,
                         const QVariantMap &candidate) override;
    void setVoiceController(QObject *voice) override;

private:
    void followSyncMembers();

    WatchPartyController *m_party;
    QMetaObject::Connection m_syncMembers;
};
