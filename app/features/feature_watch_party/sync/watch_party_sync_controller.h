#pragma once

#include "platform/player_engine.h"
#include "toolkit/clock_timer.h"
#include "toolkit/controller_registry.h"
#include "app/core/models/watch_party_member_model.h"
#include "app/core/models/watch_party_model.h"
#include "app/core/models/watch_party_sync_model.h"
#include "app/features/feature_watch_party/data/models/watch_party_reaction_event.h"
#include "app/features/feature_watch_party/sync/watch_party_clock.h"
#include "app/features/feature_watch_party/sync/watch_party_volume_ducker.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class WatchPartySocketClient;

// Keeps one player in step with one party while the party's title plays (the
// full player page or the lobby's inline player). The controlling side (the
// host, or every member while guest controls are on) turns its own play,
// pause, seek and speed changes into channel messages; the following side
// turns the party's snapshots into player commands, aimed with the server
// clock estimate, and corrects drift by small speed changes before it ever
// seeks. It also carries the in-player party signals (whom the party waits
// for, who left the player, who talks, recent reactions) and the 60 s
// heartbeat. At most one exists, registered permanently; the registry's
// forced delete runs its close step.
class WatchPartySyncController : public QObject, public ClosableController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the party playback binding")
    Q_PROPERTY(bool isHost READ isHost CONSTANT)
    Q_PROPERTY(bool isApplyingRemote READ isApplyingRemote WRITE setApplyingRemote NOTIFY isApplyingRemoteChanged)
    Q_PROPERTY(bool aligning READ aligning NOTIFY aligningChanged)
    Q_PROPERTY(bool localBuffering READ localBuffering NOTIFY localBufferingChanged)
    Q_PROPERTY(QString waitingLabel READ waitingLabelText NOTIFY waitingLabelChanged)
    Q_PROPERTY(QVariantList members READ membersForView NOTIFY membersChanged)
    Q_PROPERTY(QVariantList reactionBursts READ reactionBurstsForView NOTIFY reactionBurstsChanged)
    Q_PROPERTY(QString speakerName READ speakerNameText NOTIFY speakerNameChanged)
    Q_PROPERTY(bool isRemoteSpeaking READ isRemoteSpeaking NOTIFY isRemoteSpeakingChanged)
    Q_PROPERTY(QString leftPlaybackName READ leftPlaybackNameText NOTIFY leftPlaybackNameChanged)
    Q_PROPERTY(bool guestControlsEnabled READ guestControlsEnabled NOTIFY guestControlsChanged)

public:
    static constexpr qint64 playPauseDebounceMs = 350;
    static constexpr qint64 seekDebounceMs = 200;
    static constexpr qint64 rateDebounceMs = 80;
    static constexpr qint64 seekThresholdMs = 2500;
    static constexpr qint64 referenceRefreshMs = 10000;
    static constexpr qint64 driftIntervalMs = 500;
    static constexpr qint64 heartbeatIntervalMs = 60000;
    static constexpr qint64 quietAfterSeekMs = 4000;
    static constexpr qint64 endMarginMs = 250;
    static constexpr qint64 leftNoticeMs = 4000;
    static constexpr qint64 burstLifetimeMs = 1600;
    static constexpr int burstLimit = 6;
    static constexpr qint64 burstRepeatMs = 300;

    // Starts at once (subscriptions, clock, role, heartbeat).
    WatchPartySyncController(const WatchPartyModel &party, PlayerEngine *player, WatchPartySocketClient *socketClient,
                             QObject *parent = nullptr);
    ~WatchPartySyncController() override;

    // The close step: timers and subscriptions end; the film's volume and the
    // party's base rate come back without waiting. Nothing is sent.
    void onClose() override;

    PlayerEngine *player() const { return m_player.data(); }
    const WatchPartyModel &initialParty() const { return m_initialParty; }
    WatchPartySocketClient *socketClient() const { return m_socketClient.data(); }
    WatchPartyClock &clock() { return m_clock; }
    WatchPartyVolumeDucker *ducker() const { return m_ducker.get(); }

    bool isHost() const { return m_isHost; }
    bool isApplyingRemote() const { return m_isApplyingRemote; }
    // The player sets it while it reopens its stream after a token renewal.
    void setApplyingRemote(bool applying);
    bool aligning() const { return m_aligning; }
    bool localBuffering() const { return m_localBuffering; }
    std::optional<QString> waitingLabel() const { return m_waitingLabel; }
    QString waitingLabelText() const { return m_waitingLabel.value_or(QString()); }
    const QList<WatchPartyMemberModel> &members() const { return m_members; }
    QVariantList membersForView() const;
    const QList<WatchPartyReactionEvent> &reactionBursts() const { return m_reactionBursts; }
    QVariantList reactionBurstsForView() const;
    std::optional<QString> speakerName() const { return m_speakerName; }
    QString speakerNameText() const { return m_speakerName.value_or(QString()); }
    bool isRemoteSpeaking() const { return m_isRemoteSpeaking; }
    std::optional<QString> leftPlaybackName() const { return m_leftPlaybackName; }
    QString leftPlaybackNameText() const { return m_leftPlaybackName.value_or(QString()); }
    std::optional<qint64> lastReactionAt() const { return m_lastReactionAt; }
    void setLastReactionAt(qint64 atMs) { m_lastReactionAt = atMs; }

    // Read live: the current party's, else the party's at attach time.
    bool guestControlsEnabled() const;
    bool canControlPlayback() const { return m_isHost || guestControlsEnabled(); }

    std::optional<WatchPartySyncModel> lastSnapshot() const { return m_lastSnapshot; }
    qint64 lastSeq() const { return m_lastSeq; }
    double appliedRate() const { return m_appliedRate; }
    double baseRate() const { return m_baseRate; }
    bool alignedOnce() const { return m_alignedOnce; }

    // After the player swapped its stream: the position is the new reference,
    // so the reopen is not taken for a seek.
    Q_INVOKABLE void rebaselinePosition();
    // The overlay's play button on a controlling side.
    QCoro::Task<> hostTogglePlayPause();
    Q_INVOKABLE void togglePlayPauseFromView();
    // The first alignment once the party's media is open in the player.
    QCoro::Task<> alignOnPlayerOpened();
    // A reaction the channel received (the session controller forwards it).
    void _acceptRemoteReaction(const QVariantMap &payload);
    // The player overlay's and its chat sheet's reactions: one within 300 ms
    // of the last is dropped silently; the rest go out without waiting.
    void sendReaction(const QString &emoji);
    // Sends one reaction; a failure is told by the snack message.
    QCoro::Task<> emitReaction(QString emoji);

    static bool isRateChangeSignificant(double from, double to);
    static double driftCorrectionRate(qint64 absoluteDriftMs, qint64 driftMs, double base);
    // The lead of a corrective seek: the seek lands where the party will be.
    qint64 _hardSeekLead(qint64 driftMs, bool playing) const;
    qint64 _clampToEnd(qint64 ms) const;
    // The snapshot's position now, by the server clock; none without one.
    std::optional<qint64> _expectedNowMs() const;

    // Steps the timers run; reachable so the peer and tests can drive them.
    void _driftTick();
    QCoro::Task<> _hardAlign();
    QCoro::Task<> _heartbeatTick();

Q_SIGNALS:
    void isApplyingRemoteChanged();
    void aligningChanged();
    void localBufferingChanged();
    void waitingLabelChanged();
    void membersChanged();
    void reactionBurstsChanged();
    void speakerNameChanged();
    void isRemoteSpeakingChanged();
    void leftPlaybackNameChanged();
    void guestControlsChanged();

private:
    void start();
    qint64 positionMs() const;
    qint64 positionSec() const { return positionMs() / 1000; }
    bool playerPlaying() const;
    bool playerBuffering() const;
    qint64 durationMs() const;
    bool durationKnown() const { return durationMs() > 0; }
    QString storedProfileId() const;

    void setAligning(bool aligning);
    void setLocalBuffering(bool buffering);
    void setMembers(QList<WatchPartyMemberModel> members);
    void setSpeaker(std::optional<QString> name, bool remote);
    void setLeftPlaybackName(std::optional<QString> name);
    void setReactionBursts(QList<WatchPartyReactionEvent> bursts);

    // Controlling side.
    void _startControlling();
    void onPlayingChanged(bool playing);
    void onPositionForSeek(qint64 positionMs);
    void onRateChanged(double rate);
    void _notePosition(qint64 ms);
    QCoro::Task<> _sendPlayPause(bool playing);
    QCoro::Task<> _sendSeek();
    QCoro::Task<> _sendRate(double rate);
    QCoro::Task<> _announceHostState();
    // The party's snapshot as the session holds it, else the last one seen.
    WatchPartySyncModel _partySnapshot() const;
    // A host's newly opened player takes the party's playback: the position
    // the snapshot gives for now (once the party has started and the clock
    // is calibrated; within 800 ms it stays) and its playing state. The host announces its player's state
    // right after, so a player left where it opened would take the whole room
    // back there.
    QCoro::Task<> _matchPartyAsHost(WatchPartySyncModel snapshot);
    void _publishLocalPlayback();
    // Following side.
    void _startFollowing();
    QCoro::Task<> _alignFollowerAtStart();
    // A 3-sample calibration when the clock has none yet.
    QCoro::Task<> _calibrateIfNeeded();
    // The hard alignment, the party's rate, the banner; aligned from then on.
    QCoro::Task<> _finishFollowerAlignment();
    void _onRemoteSyncEvent(const WatchPartySyncModel &snapshot);
    bool _isPositionJump(bool playing, std::optional<qint64> newTarget, std::optional<qint64> previousArrival,
                         std::optional<qint64> previousTarget, double rate) const;
    void _mirrorSnapshotToParty(const WatchPartySyncModel &snapshot);
    QCoro::Task<> _applyRemoteSnapshot(WatchPartySyncModel snapshot, bool jump, bool wasPlaying);
    void _applyDeferred(const WatchPartySyncModel &snapshot);
    void _onRemoteRateEvent(const WatchPartySyncModel &snapshot);
    QCoro::Task<> _applyRemoteRate(WatchPartySyncModel snapshot);
    // Runs `step` with isApplyingRemote set, cleared afterwards even on error.
    QCoro::Task<> _runSuppressed(std::function<QCoro::Task<>()> step);
    // Seen from the channel: false for a stale seq (and lastSeq updated).
    bool acceptSeq(qint64 seq);
    // Rates.
    QCoro::Task<> _setRateIfChanged(double rate);
    QCoro::Task<> _applyRate(double rate);
    QCoro::Task<> _resetRate();
    void _showPartyRate(double rate);
    QCoro::Task<> seekTo(qint64 ms);
    QCoro::Task<bool> waitForDurationChecks(int checks, qint64 pauseMs);
    // Player and members.
    void _onBufferingChanged(bool buffering);
    void onMembers(const QList<WatchPartyMemberModel> &members);
    void _resyncWithHost();
    // In-player signals.
    void _updateWaitingLabel(const QList<WatchPartyMemberModel> &members);
    void _onPlaybackLeft(const QVariantMap &payload);
    void onPttActive(const QVariantMap &payload);
    void onPttInactive(const QVariantMap &payload);
    void _addReactionBurst(const WatchPartyReactionEvent &event);

    QPointer<PlayerEngine> m_player;
    WatchPartyModel m_initialParty;
    QPointer<WatchPartySocketClient> m_socketClient;
    bool m_isHost = false;
    bool m_isApplyingRemote = false;
    bool m_aligning = false;
    bool m_localBuffering = false;
    std::optional<QString> m_waitingLabel;
    QList<WatchPartyMemberModel> m_members;
    QList<WatchPartyReactionEvent> m_reactionBursts;
    std::optional<QString> m_speakerName;
    bool m_isRemoteSpeaking = false;
    std::optional<QString> m_leftPlaybackName;
    std::optional<qint64> m_lastReactionAt;
    int m_burstCounter = 0;
    WatchPartyClock m_clock;
    QList<QMetaObject::Connection> m_channelSubscriptions;
    QList<QMetaObject::Connection> m_playerSubscriptions;
    ClockPeriodicTimer m_heartbeat;
    ClockPeriodicTimer m_driftLoop;
    ClockPeriodicTimer m_referenceRefresh;
    ClockTimer m_leftNotice;
    ClockTimer m_seekDebounce;
    ClockTimer m_rateDebounce;
    ClockTimer m_playPauseDebounce;
    std::unique_ptr<WatchPartyVolumeDucker> m_ducker;
    bool m_lastSentPlaying = false;
    bool m_bufferingNow = false;
    std::optional<WatchPartySyncModel> m_lastSnapshot;
    std::optional<WatchPartySyncModel> m_deferredSnapshot;
    qint64 m_lastSeq = 0;
    std::optional<qint64> m_lastHardSeekAt;
    std::optional<qint64> m_lastRemoteAt;
    std::optional<qint64> m_lastTargetMs;
    bool m_alignedOnce = false;
    double m_appliedRate = 1.0;
    double m_baseRate = 1.0;
    std::optional<qint64> m_refPositionMs;
    std::optional<qint64> m_refAtMs;
    std::optional<double> m_pendingRate;
    double m_lastSentRate = 1.0;
    std::optional<bool> m_pendingPlaying;
    bool m_hostAlignedOnce = false;
    // The stored profile when the controller started (empty: none).
    QString m_startProfileId;
    bool m_closed = false;
};

// The registered sync controller, or none.
WatchPartySyncController *findWatchPartySyncController();
