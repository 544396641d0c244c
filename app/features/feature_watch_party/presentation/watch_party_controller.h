#pragma once

#include "app/core/api/watch_party_socket_client.h"
#include "app/core/models/watch_party_chat_message.h"
#include "app/core/models/playback_manifest.h"
#include "app/core/models/watch_party_model.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;
class WatchPartySyncController;
Q_MOC_INCLUDE("app/features/feature_watch_party/sync/watch_party_sync_controller.h")

// The profile's watch-party minutes: -1 as the limit is unlimited, 0 not in
// the plan.
struct WatchPartyQuota
{
    bool canStart = false;
    QString label;
    qint64 limit = 0;
    qint64 remaining = 0;
};

// From the stored "watch_party_minutes_remaining" and
// "watch_party_minutes_limit" (text that is no whole number counts as 0).
WatchPartyQuota readWatchPartyQuota();

// The one session controller of the watch party, for the whole run: the room
// the current profile is in, its REST calls, the party channel and the live
// view of the room (members, chat, playback snapshot) kept in step with it.
// The profile of every operation is the stored "v2_profile_id", read again at
// each use. Asynchronous work of an older session (`sessionGeneration`) is
// dropped.
class WatchPartyController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasParty READ hasParty NOTIFY currentPartyChanged)
    Q_PROPERTY(QString quotaLabel READ quotaLabel NOTIFY quotaChanged)
    Q_PROPERTY(bool quotaCanStart READ quotaCanStart NOTIFY quotaChanged)
    Q_PROPERTY(QString chatInput READ chatInput WRITE setChatInput NOTIFY chatInputChanged)
    Q_PROPERTY(QStringList recentReactions READ recentReactions NOTIFY recentReactionsChanged)
    Q_PROPERTY(qint64 lastPositionSec READ lastPositionSec NOTIFY lastPositionSecChanged)
    Q_PROPERTY(bool lastIsPlaying READ lastIsPlaying NOTIFY lastIsPlayingChanged)
    Q_PROPERTY(QString inlineError READ inlineErrorText NOTIFY inlineErrorChanged)
    Q_PROPERTY(bool inlinePreparing READ inlinePreparing NOTIFY inlinePreparingChanged)
    Q_PROPERTY(bool playbackReady READ playbackReady NOTIFY playbackReadyChanged)
    // The inline player's arguments are stored: the embedded player may open.
    Q_PROPERTY(bool hasInlineArgs READ hasInlineArgs NOTIFY inlineArgsChanged)
    // The player page the inline panel embeds (a QML file), empty without one.
    Q_PROPERTY(QString inlinePlayerView READ inlinePlayerView NOTIFY inlineArgsChanged)
    // Counts the times the embedded player had to be made again: a full
    // player page took its engine and has closed since.
    Q_PROPERTY(int inlinePlayerGeneration READ inlinePlayerGeneration NOTIFY inlinePlayerGenerationChanged)
    Q_PROPERTY(WatchPartySyncController *syncController READ syncController NOTIFY syncControllerChanged)
    // The push-to-talk voice of the current private party, or null.
    Q_PROPERTY(QObject *voiceController READ voiceController NOTIFY voiceControllerChanged)

public:
    // No default argument: Qt 6.4 makes a default-constructible QML
    // singleton with its constructor and never calls create(), so QML would
    // read a second controller of its own beside the registry's.
    explicit WatchPartyController(QObject *parent);
    ~WatchPartyController() override;

    static WatchPartyController *create(QQmlEngine *, QJSEngine *);

    // Limits of the room operations.
    static constexpr qint64 createTimeoutMs = 15000;
    static constexpr qint64 joinTimeoutMs = 30000;
    static constexpr qint64 leaveBeforeSwitchStepMs = 6000;
    static constexpr int recentReactionLimit = 12;

    WatchPartySocketClient &socket() { return m_socket; }

    bool isLoading() const { return m_isLoading; }
    // A screen that started an operation and is gone before its end drops
    // the busy state it would otherwise leave behind.
    void clearLoading() { setLoading(false); }
    bool hasParty() const { return m_currentParty.has_value(); }
    const std::optional<WatchPartyModel> &currentParty() const { return m_currentParty; }
    WatchPartyQuota quota() const { return m_quota; }
    QString quotaLabel() const { return m_quota.label; }
    bool quotaCanStart() const { return m_quota.canStart; }
    QString chatInput() const { return m_chatInput; }
    void setChatInput(const QString &text);
    QStringList recentReactions() const { return m_recentReactions; }
    const QList<WatchPartyChatMessage> &chatMessages() const { return m_chatMessages; }
    qint64 lastPositionSec() const { return m_lastPositionSec; }
    bool lastIsPlaying() const { return m_lastIsPlaying; }
    std::optional<QString> playbackPartyId() const { return m_playbackPartyId; }
    bool playbackReady() const { return m_playbackReady; }
    bool sessionActive() const { return m_sessionActive; }
    int sessionGeneration() const { return m_sessionGeneration; }
    bool lobbyVoiceWanted() const { return m_lobbyVoiceWanted; }
    // Set by the voice when it starts for the party.
    void setLobbyVoiceWanted() { m_lobbyVoiceWanted = true; }
    QObject *voiceController() const { return m_voiceController; }
    // The voice's registered controller, or none; it clears itself when that
    // controller goes.
    void setVoiceController(QObject *voice);
    bool streamsBound() const { return m_streamsBound; }
    // The lobby's inline player: its stored arguments (the player reads
    // them while the session is active), what it shows while preparing or
    // after a failure, and whether it is bound to playback sync.
    const std::optional<QVariantMap> &inlineArgs() const { return m_inlineArgs; }
    bool hasInlineArgs() const { return m_inlineArgs.has_value(); }
    QString inlinePlayerView() const;
    std::optional<QString> inlineError() const { return m_inlineError; }
    QString inlineErrorText() const { return m_inlineError.value_or(QString()); }
    bool inlinePreparing() const { return m_inlinePreparing; }
    bool inlineAttached() const { return m_inlineAttached; }
    int inlinePlayerGeneration() const { return m_inlinePlayerGeneration; }
    // A full player page closed while the lobby's inline playback goes on:
    // it had taken the embedded player's engine (one engine plays at a
    // time), so the lobby's panel needs a new player, bound and aligned
    // again. The panel hears of it once the closing page is gone.
    void inlinePlayerReleased();
    std::optional<QString> lastInlineKey() const { return m_lastInlineKey; }
    std::optional<QString> manifestPrefetchKey() const { return m_manifestPrefetchKey; }
    void clearPlaybackPartyId();

    // Room operations; none of them throws unless said so.
    QCoro::Task<std::optional<WatchPartyModel>> createParty(QString contentId, QString contentType,
                                                            QString visibility);
    QCoro::Task<std::optional<WatchPartyModel>> joinParty(QString inviteCode, bool surfaceErrors = true);
    QCoro::Task<std::optional<WatchPartyModel>> joinPartyById(QString partyId);
    void adoptParty(const WatchPartyModel &party);
    // A failed request passes to the caller before anything local changes.
    QCoro::Task<> leaveParty();
    QCoro::Task<> endLobbySession(int generation);
    QCoro::Task<> refreshQuota();
    std::optional<QString> takeLastError();
    bool isHost() const;
    void markPlaybackReady();
    void setPlaybackPartyId(const QString &partyId);
    qint64 currentPlaybackSecond() const;
    // What the sync controller writes back: its party copy and the playback
    // the lobby shows.
    void replaceCurrentParty(std::optional<WatchPartyModel> party) { setCurrentParty(std::move(party)); }
    void setLastKnownPlayback(qint64 second, bool playing) { setLastPosition(second, playing); }
    // The registered sync controller, or none.
    WatchPartySyncController *syncController() const;
    // The binding tells when it registered or removed one.
    void notifySyncControllerChanged() { Q_EMIT syncControllerChanged(); }

    // The live channel. ensureJoined: one join per party id at a time; a
    // failure passes to the caller.
    QCoro::Task<> ensureJoined(WatchPartyModel party);
    void bindSocketStreams();
    QCoro::Task<> resumeLobbySession();
    // A failure passes to the caller.
    QCoro::Task<> loadActiveParty();
    QCoro::Task<> refreshParty();
    QCoro::Task<> loadChatHistory();
    QCoro::Task<> startPartyAsHost();
    QCoro::Task<> setGuestControls();
    QCoro::Task<bool> kickMember(QString targetProfileId, bool ban = false);
    QCoro::Task<bool> reportMessage(QString messageId);
    QCoro::Task<> sendReaction(QString emoji);
    // The snack of a reaction that could not be sent.
    static void showReactionSendFailed();

    // The inline playback of the room's title (the lobby and the watch page).
    // One manifest request per content key; a failure leaves the key only
    // while it is still its own.
    void prefetchManifest();
    QCoro::Task<> prepareInlinePlayback(bool force = false);
    // Once per inline key; the host's automatic start once per lobby visit.
    QCoro::Task<> ensureInlinePlayback();
    // The inline player's retry button.
    Q_INVOKABLE void retryInlinePlayback();
    // Binds the embedded player to playback sync once it exists (40 rounds
    // 60 ms apart, ending with the session); false when it did not come.
    QCoro::Task<bool> attachInlinePlayer();
    void showWatchPartyQuotaExhausted();
    Q_INVOKABLE void openPlansPage();
    // The lobby's chat and invite.
    // Sends the trimmed chat input (nothing when blank) and clears it.
    Q_INVOKABLE void sendMessage();
    // Without a share sheet here the invite text goes to the clipboard.
    Q_INVOKABLE void shareInvite();
    // The public link origin, "/app/party/" and the code in capitals.
    static QString partyInviteLink(const QString &code);
    static QString inviteShareText(const QString &code);
    static QString lobbyStatusLabel(const WatchPartyModel &party);
    // Minutes (not capped at 99) and seconds, two digits each at least.
    static QString formatPartyClock(qint64 seconds);

Q_SIGNALS:
    void isLoadingChanged();
    void currentPartyChanged();
    void quotaChanged();
    void chatInputChanged();
    void chatMessagesChanged();
    void recentReactionsChanged();
    void lastPositionSecChanged();
    void lastIsPlayingChanged();
    void playbackPartyIdChanged();
    void playbackReadyChanged();
    void syncControllerChanged();
    void inlineErrorChanged();
    void inlinePreparingChanged();
    void inlineArgsChanged();
    void inlinePlayerGenerationChanged();
    void voiceControllerChanged();

private:
    struct JoinFlight;
    struct ManifestFlight;

    void setLoading(bool loading);
    void setInlineError(std::optional<QString> error);
    void setInlinePreparing(bool preparing);
    void setInlineArgs(std::optional<QVariantMap> arguments);
    // The party's id, status and whether it is in progress; none without one.
    std::optional<QString> inlineKey() const;
    QString contentKey() const;
    QVariantMap inlineArgumentsFor(const WatchPartyModel &party) const;
    // Closes the player page that shows this party's playback and the
    // party's routes, from the top.
    void closePartyScreens();
    void setCurrentParty(std::optional<WatchPartyModel> party);
    void setLastPosition(qint64 second, std::optional<bool> playing = std::nullopt);
    void setChatMessages(QList<WatchPartyChatMessage> messages);
    void setRecentReactions(QStringList reactions);
    void recordError(const QString &message, bool surface);
    void beginSession();
    void resetPlaybackState();
    void updateLastKnownPlayback();
    void cancelSocketSubscriptions();
    // What a room leaves behind locally (chat, reactions, playback state,
    // the channel's subscriptions); the session and the socket stay.
    void dropRoomState();
    void resetForNewParty();
    QCoro::Task<> leaveLocally();
    QCoro::Task<> leaveActiveBeforeSwitch();
    void applyJoinedParty(const WatchPartyModel &party);
    void connectLiveInBackground(const WatchPartyModel &party);
    QCoro::Task<> connectAndJoin(WatchPartyModel party, QString profileId);
    QCoro::Task<> runJoinFlight(std::shared_ptr<JoinFlight> flight, WatchPartyModel party, QString profileId);
    void markSelfInLobby(const QString &profileId);
    bool isJoinedTo(const QString &partyId) const;
    // The handlers of the channel's events.
    void onMembers(const QList<WatchPartyMemberModel> &members);
    void _applySyncSnapshot(const WatchPartySyncModel &sync);
    void onChat(const WatchPartyChatMessage &message);
    void _forwardReactionToSync(const QVariantMap &reaction);
    void onKicked(const QVariantMap &payload);
    void onEnded(const std::optional<QVariantMap> &payload);
    // Closes the party's routes from the top, then leaves locally.
    void endFromChannel();
    QCoro::Task<std::optional<WatchPartyModel>> runRoomCall(QString what, std::function<QCoro::Task<WatchPartyModel>()> call,
                                                            qint64 limitMs);

    WatchPartySocketClient m_socket;
    bool m_isLoading = false;
    std::optional<WatchPartyModel> m_currentParty;
    WatchPartyQuota m_quota;
    std::optional<QString> m_playbackPartyId;
    bool m_playbackReady = false;
    QList<WatchPartyChatMessage> m_chatMessages;
    QStringList m_recentReactions;
    QString m_chatInput;
    QList<QMetaObject::Connection> m_subscriptions;
    bool m_streamsBound = false;
    bool m_lobbyVoiceWanted = false;
    QPointer<QObject> m_voiceController;
    QMetaObject::Connection m_voiceGone;
    bool m_sessionActive = false;
    int m_sessionGeneration = 0;
    std::shared_ptr<JoinFlight> m_joinInFlight;
    std::optional<QString> m_lastError;
    bool m_autoStartRequested = false;
    qint64 m_lastPositionSec = 0;
    bool m_lastIsPlaying = false;
    std::optional<QVariantMap> m_inlineArgs;
    std::optional<QString> m_inlineError;
    bool m_inlinePreparing = false;
    bool m_enteringInline = false;
    bool m_inlineAttached = false;
    int m_inlinePlayerGeneration = 0;
    std::optional<QString> m_lastInlineKey;
    std::shared_ptr<ManifestFlight> m_manifestPrefetch;
    std::optional<QString> m_manifestPrefetchKey;
};

// The registered controller, made and registered (permanent) when missing.
WatchPartyController *ensureWatchPartyController();
// The registered controller, or none; never makes one.
WatchPartyController *findWatchPartyController();
