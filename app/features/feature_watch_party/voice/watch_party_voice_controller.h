#pragma once

#include "platform/webrtc_port.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class WatchPartyVoiceSession;
struct WatchPartyMemberModel;

// Push-to-talk voice in a private party room: one peer connection to one
// other member carries the audio, its offers, answers and candidates travel
// over the party channel, and the server hands out the floor one member at a
// time. One instance per party and profile lives in the controller registry,
// permanently, until it is torn down.
class WatchPartyVoiceController : public QObject, public ClosableController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("found in the controller registry")
    Q_PROPERTY(bool isTalking READ isTalking NOTIFY stateChanged)
    Q_PROPERTY(bool isRemoteAudioReady READ isRemoteAudioReady NOTIFY stateChanged)
    Q_PROPERTY(bool isMicReady READ isMicReady NOTIFY stateChanged)
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY stateChanged)
    Q_PROPERTY(QString remoteSpeakerName READ remoteSpeakerName NOTIFY stateChanged)
    Q_PROPERTY(bool isRemoteTalking READ isRemoteTalking NOTIFY stateChanged)
    Q_PROPERTY(double micLevel READ micLevel NOTIFY micLevelChanged)

public:
    // The title of the voice's snack messages.
    static const QString snackTitle;
    // The capture of the microphone gives up after this long.
    static constexpr qint64 micCaptureLimitMs = 20000;
    static constexpr qint64 iceConfigLimitMs = 8000;
    static constexpr qint64 teardownLimitMs = 2000;
    static constexpr qint64 micLevelPollMs = 70;
    // An offer still unanswered goes again after this long, the wait doubling
    // up to the longest.
    static constexpr qint64 offerResendFirstMs = 3000;
    static constexpr qint64 offerResendLongestMs = 30000;

    // Without `port` the registry's WebRtcPortFactory makes one.
    WatchPartyVoiceController(QString partyId, QString profileId, WatchPartyVoiceSession *session,
                              std::unique_ptr<WebRtcPort> port = nullptr, QObject *parent = nullptr);
    ~WatchPartyVoiceController() override;

    // Starts or reuses the voice of the current private party; nothing unless
    // the session is active. Never fails.
    static QCoro::Task<> ensureVoice();
    static WatchPartyVoiceController *findRegistered();
    // Removes the registered controller at once (its close hook runs).
    static void deleteRegistered();
    // Tears the registered controller down and removes it, within 2 s.
    static QCoro::Task<> teardownRegistered();

    // The init hook: runs once the controller is registered.
    void onInit();
    // The close hook.
    void onClose() override;

    QString partyId() const { return m_partyId; }
    QString profileId() const { return m_profileId; }
    WebRtcPort *port() const { return m_port.get(); }

    bool isTalking() const { return m_isTalking; }
    bool isRemoteAudioReady() const { return m_isRemoteAudioReady; }
    bool isMicReady() const { return m_isMicReady; }
    bool isConnecting() const { return m_isConnecting; }
    QString remoteSpeakerName() const { return m_remoteSpeakerName.value_or(QString()); }
    bool hasRemoteSpeaker() const { return m_remoteSpeakerName.has_value(); }
    bool isRemoteTalking() const { return m_isRemoteTalking; }
    double micLevel() const { return m_micLevel; }
    bool isDisposed() const { return m_disposed; }
    int generation() const { return m_generation; }

    bool isVoiceContextActive() const;
    QList<WatchPartyMemberModel> partyMembers() const;
    std::optional<QString> remotePeerId() const;
    bool isOfferer() const;

    QCoro::Task<> ensureReady();
    QCoro::Task<> bootstrap();
    QCoro::Task<> startTalking();
    Q_INVOKABLE void releaseTalk();
    QCoro::Task<> stopTalking(bool sendStop);
    QCoro::Task<> teardown();
    QCoro::Task<> _handleRemoteSignal(QVariantMap signal);
    // Binds the remote audio to the output again (the sink after its first
    // frame; the connection when it connects).
    Q_INVOKABLE void rebindRemoteAudio();

    void onPttActive(const QVariantMap &payload);
    void onPttInactive(const QVariantMap &payload);

    // 0 for nothing or near silence; a small level already counts as loud.
    static double normalizeMicLevel(double x);
    // The message shown for a microphone that would not start.
    static QString micErrorText(const QString &error);

Q_SIGNALS:
    void stateChanged();
    void micLevelChanged();

private:
    QCoro::Task<> ensurePeer();
    QCoro::Task<> createPeer();
    QCoro::Task<> ensureSilentMic();
    QCoro::Task<> captureSilentMic();
    QCoro::Task<> createAndSendOffer();
    // Makes an offer, sets it locally and sends it to the peer.
    QCoro::Task<> sendOffer(bool iceRestart);
    // The other member's voice may not listen yet when an offer goes out (it
    // starts with its lobby): the offer and its candidates go again until an
    // answer comes, the connection is replaced or the peer changes.
    static QCoro::Task<> resendUnansweredOffer(QPointer<WatchPartyVoiceController> self, int run, QString peer,
                                               QString sdp);
    void sendCandidate(const QString &to, const QVariantMap &candidate);
    QCoro::Task<> applyRemoteSignal(QVariantMap signal);
    QCoro::Task<> rollbackLocalOffer();
    void flushPendingCandidates();
    void resetPeer();
    void onLocalCandidate(const WebRtcPort::Candidate &candidate);
    void onConnectionState(const QString &state);
    QCoro::Task<> restartIce();
    void onRemoteTrack(const QString &trackId, const QString &kind);
    void adoptRemoteTrack(const QString &trackId);
    void attachRemoteStream();
    QCoro::Task<> syncReceivers();
    QCoro::Task<> rebindRemoteAudioAfterRenderer();
    QCoro::Task<> ensureRenderer();
    QCoro::Task<> initRenderer();
    QCoro::Task<> syncRemotePttAudio();
    bool remoteSyncMayGoOn() const;
    void startMicLevelPolling();
    static QCoro::Task<> runMicLevelPoll(QPointer<WatchPartyVoiceController> self, int run);
    void pollMicLevel();
    void stopMicLevelPolling();
    void showSnack(const QString &text) const;
    void setRemoteAudioReady(bool ready);
    void setConnecting(bool connecting);
    void setMicLevel(double level);
    void disconnectObservers();
    QList<QVariantMap> fallbackIceServers() const;

    struct RemoteStream
    {
        QString label;
        QStringList trackIds;
    };

    QString m_partyId;
    QString m_profileId;
    QPointer<WatchPartyVoiceSession> m_session;
    std::unique_ptr<WebRtcPort> m_port;

    bool m_isTalking = false;
    bool m_isRemoteAudioReady = false;
    bool m_isMicReady = false;
    bool m_isConnecting = false;
    std::optional<QString> m_remoteSpeakerName;
    bool m_isRemoteTalking = false;
    double m_micLevel = 0;

    bool m_rendererReady = false;
    bool m_hasPeerConnection = false;
    bool m_hasLocalStream = false;
    std::optional<RemoteStream> m_remoteStream;
    bool m_audioSenderFound = false;
    // The running level poll; a new poll or a stop ends the old one.
    int m_micPollRun = 0;
    bool m_micPolling = false;
    QList<QMetaObject::Connection> m_observers;

    bool m_peerInitInProgress = false;
    bool m_micInitInProgress = false;
    bool m_makingOffer = false;
    bool m_offerSent = false;
    bool m_releasedDuringStart = false;
    bool m_disposed = false;
    std::optional<QString> m_lastPeerId;
    int m_generation = 0;
    QList<QVariantMap> m_pendingCandidates;
    // This side's candidates since its last offer, sent again with it.
    QList<QVariantMap> m_localCandidates;
    int m_offerResendRun = 0;
    std::shared_ptr<detail::CompletionSignal> m_peerInit;
    std::shared_ptr<detail::CompletionSignal> m_micInit;
};
