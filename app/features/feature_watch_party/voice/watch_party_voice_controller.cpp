/*
 * Runs push-to-talk voice between this member and one paired member of a watch party over a single
 * peer connection. ensureVoice registers one controller per party and profile; bootstrap then
 * creates the connection, captures a muted microphone and lets one side send the offer, while
 * signals from the session drive answers and candidates. Talking needs the floor granted by the
 * session before the microphone is enabled. Nearly all work is in coroutines that may outlive the
 * controller, so they hold a guarded pointer and recheck it, m_disposed and the run counters after
 * waiting. teardown ends everything and is final.
 */
#include "app/features/feature_watch_party/voice/watch_party_voice_controller.h"

#include "app/core/models/watch_party_member_model.h"
#include "app/core/resources/alert_mode.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_session.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_settings.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <stdexcept>

const QString WatchPartyVoiceController::snackTitle = QStringLiteral("واکی‌تاکی");

namespace {
const QString voiceTag = QStringLiteral("[WatchPartyVoice] ");
// Serves both as the error thrown when the capture times out and as the text micErrorText looks
// for, so the two must stay the same string.
const QString micTimeoutText =
    QStringLiteral("دسترسی به میکروفون زمان‌بر شد. در تنظیمات سیستم اجازه میکروفون را بررسی کنید.");
// An internal marker, not shown to the user: startTalking throws it and then looks for it in the
// error's description to choose the message.
const QString peerNotReady = QStringLiteral("peer_not_ready");

void voiceLog(const QString &text) { logInfo(voiceTag + text); }

QString describeCurrent() { return describeException(std::current_exception()); }

// Persian texts compare with or without their zero-width non-joiners.
QString withoutJoiners(QString text) { return text.remove(QChar(0x200C)); }

QJsonObject peerConfiguration(const QList<QVariantMap> &servers)
{
    QJsonArray list;
    for (const QVariantMap &server : servers)
        list.append(QJsonObject::fromVariantMap(server));
    QJsonObject configuration;
    configuration.insert(QStringLiteral("iceServers"), list);
    configuration.insert(QStringLiteral("sdpSemantics"), QStringLiteral("unified-plan"));
    return configuration;
}

// A missing or malformed list gives an empty result, which createPeer takes as the sign to use the
// fallback servers. Entries that are not maps are skipped one by one.
QList<QVariantMap> iceServersOf(const QVariantMap &answer)
{
    QList<QVariantMap> servers;
    for (const QVariant &entry : answer.value(QStringLiteral("ice_servers")).toList()) {
        if (entry.canConvert<QVariantMap>())
            servers.append(entry.toMap());
    }
    return servers;
}

// Waits for a shared completion and passes on its failure.
QCoro::Task<> awaitCompletion(std::shared_ptr<detail::CompletionSignal> signal)
{
    // The signal is held by value in this coroutine, so it outlives the controller whose start is
    // being awaited.
    co_await signal->next();
    if (signal->error)
        std::rethrow_exception(signal->error);
}

std::string utf8(const QString &text) { return text.toStdString(); }
}

WatchPartyVoiceController::WatchPartyVoiceController(QString partyId, QString profileId,
                                                     WatchPartyVoiceSession *session, std::unique_ptr<WebRtcPort> port,
                                                     QObject *parent)
    : QObject(parent), m_partyId(std::move(partyId)), m_profileId(std::move(profileId)), m_session(session),
      m_port(std::move(port))
{
    // A port passed in is used as it is; otherwise the registered factory makes one. Its signals
    // are connected before any peer connection exists, so no early candidate or track is missed.
    if (!m_port)
        m_port = locator().get<WebRtcPortFactory>().create();
    connect(m_port.get(), &WebRtcPort::localCandidate, this, &WatchPartyVoiceController::onLocalCandidate);
    connect(m_port.get(), &WebRtcPort::remoteTrack, this, &WatchPartyVoiceController::onRemoteTrack);
    connect(m_port.get(), &WebRtcPort::connectionStateChanged, this, &WatchPartyVoiceController::onConnectionState);
}

WatchPartyVoiceController::~WatchPartyVoiceController()
{
    // captureSilentMic returns without finishing its completion once the controller is gone, so
    // the destructor finishes both to release anyone waiting. createPeer may finish the same
    // completion again later, so finish must accept a second call.
    disconnectObservers();
    if (m_peerInit)
        m_peerInit->finish();
    if (m_micInit)
        m_micInit->finish();
}

// ---- registry ---------------------------------------------------------------

WatchPartyVoiceController *WatchPartyVoiceController::findRegistered()
{
    return ControllerRegistry::instance().find<WatchPartyVoiceController>();
}

void WatchPartyVoiceController::deleteRegistered()
{
    ControllerRegistry::instance().forceDelete<WatchPartyVoiceController>();
}

QCoro::Task<> WatchPartyVoiceController::teardownRegistered()
{
    // The pointer is guarded because the controller may be deleted by someone else while this
    // waits. A failed or late teardown is only logged, so the controller is still removed from the
    // registry afterwards.
    QPointer<WatchPartyVoiceController> registered = findRegistered();
    if (!registered)
        co_return;
    try {
        QCoro::Task<> run = registered->teardown();
        co_await withTimeout(std::move(run), teardownLimitMs);
    } catch (const TimeoutException &) {
        voiceLog(QStringLiteral("teardownRegistered timed out after 2s"));
    } catch (...) {
        voiceLog(QStringLiteral("teardownRegistered failed: ") + describeCurrent());
    }
    // Only the one torn down here: a newer one may have been registered since.
    if (registered && findRegistered() == registered)
        deleteRegistered();
}

QCoro::Task<> WatchPartyVoiceController::ensureVoice()
{
    QPointer<WatchPartyVoiceSession> session = WatchPartyVoiceSession::find();
    if (!session || !session->sessionActive())
        co_return;
    // The party and profile are copied before the first wait, so the controller is built for the
    // party that was current at the call. Public parties get no voice.
    const std::optional<WatchPartyModel> party = session->currentParty();
    const QString profileId = localStoreAsText(StoredKeys::v2ProfileId).trimmed();
    if (!party || party->id.isEmpty() || profileId.isEmpty() || party->isPublic())
        co_return;
    session->setLobbyVoiceWanted();

    QPointer<WatchPartyVoiceController> existing = findRegistered();
    // The same party and profile keep their controller and its connection; a change in either one
    // replaces it, since both are fixed at construction.
    if (existing && existing->partyId() == party->id && existing->profileId() == profileId) {
        co_await existing->ensureReady();
        // The party may have ended during the wait, and a controller that became ready after that
        // would keep the microphone and connection open.
        if (!session || !session->sessionActive())
            co_await teardownRegistered();
        co_return;
    }
    co_await teardownRegistered();
    if (!session || !session->sessionActive())
        co_return;
    // Order matters: the controller is registered and handed to the session before onInit, which
    // may already start the connection and send signals through that session.
    auto *controller = new WatchPartyVoiceController(party->id, profileId, session);
    ControllerRegistry::instance().put<WatchPartyVoiceController>(controller, true);
    QPointer<WatchPartyVoiceController> created(controller);
    session->setVoiceController(controller);
    controller->onInit();
    if (created)
        co_await created->ensureReady();
    if (!session || !session->sessionActive())
        co_await teardownRegistered();
}

// ---- hooks ------------------------------------------------------------------

void WatchPartyVoiceController::onInit()
{
    // Started without waiting; whoever needs the output later awaits ensureRenderer again and
    // checks m_rendererReady.
    ensureRenderer();
    if (!m_session)
        return;
    m_observers.append(
        connect(m_session, &WatchPartyVoiceSession::voiceSignal, this, [this](const QVariantMap &signal) {
            _handleRemoteSignal(signal);
        }));
    m_observers.append(connect(m_session, &WatchPartyVoiceSession::pttActive, this,
                               &WatchPartyVoiceController::onPttActive));
    m_observers.append(connect(m_session, &WatchPartyVoiceSession::pttInactive, this,
                               &WatchPartyVoiceController::onPttInactive));
    // One source of members is watched, matching the choice in partyMembers: the sync controller's
    // list if there is one, otherwise the current party. Each change runs bootstrap again, which
    // does nothing for parts that already exist.
    if (m_session->hasSyncController()) {
        m_observers.append(connect(m_session, &WatchPartyVoiceSession::syncMembersChanged, this, [this] {
            if (!m_disposed && m_session && m_session->isWatchPartySyncAttached())
                bootstrap();
        }));
        // The members may have been complete before the observer was connected, and then no change
        // signal would come to start the connection.
        if (m_session->isWatchPartySyncAttached() && m_session->syncMembers().size() > 1)
            bootstrap();
        return;
    }
    m_observers.append(connect(m_session, &WatchPartyVoiceSession::currentPartyChanged, this, [this] {
        if (!m_disposed && m_session && m_session->sessionActive())
            bootstrap();
    }));
    if (partyMembers().size() > 1)
        bootstrap();
}

// teardown contains no wait, so it has run to its end when this returns and its task can be
// dropped.
void WatchPartyVoiceController::onClose() { teardown(); }

void WatchPartyVoiceController::disconnectObservers()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_observers))
        disconnect(connection);
    m_observers.clear();
}

// ---- context and peer choice ------------------------------------------------

bool WatchPartyVoiceController::isVoiceContextActive() const
{
    // Either an active session or an attached sync is enough. This is the condition the coroutines
    // test again after waiting to see whether voice is still wanted.
    return m_session && (m_session->sessionActive() || m_session->isWatchPartySyncAttached());
}

QList<WatchPartyMemberModel> WatchPartyVoiceController::partyMembers() const
{
    if (!m_session)
        return {};
    // A sync controller's list is used even when it is empty; the party's own members count only
    // when there is no such controller.
    if (m_session->hasSyncController())
        return m_session->syncMembers();
    if (const std::optional<WatchPartyModel> party = m_session->currentParty())
        return party->members;
    return {};
}

// Pairs a host with the first member who is not one, and anyone else with the first host. With
// host A and guests B and C in that order, A picks B, while B and C both pick A. If the roles give
// no match, the first other member is taken; alone in the party there is no peer. A profile
// missing from the list counts as not being host.
std::optional<QString> WatchPartyVoiceController::remotePeerId() const
{
    const QList<WatchPartyMemberModel> members = partyMembers();
    const auto self = std::find_if(members.begin(), members.end(),
                                   [this](const WatchPartyMemberModel &m) { return m.profileId == m_profileId; });
    const bool selfIsHost = self != members.end() && self->role == QStringLiteral("host");
    for (const WatchPartyMemberModel &member : members) {
        if (member.profileId == m_profileId)
            continue;
        if ((member.role == QStringLiteral("host")) != selfIsHost)
            return member.profileId;
    }
    for (const WatchPartyMemberModel &member : members) {
        if (member.profileId != m_profileId)
            return member.profileId;
    }
    return std::nullopt;
}

// Both sides compare the same two ids, so exactly one of a pair offers and their offers do not
// collide. Without a peer nobody offers.
bool WatchPartyVoiceController::isOfferer() const
{
    const std::optional<QString> peer = remotePeerId();
    // QString orders by UTF-16 code unit, a proper prefix first: "10" < "9".
    return peer && m_profileId < *peer;
}

// ---- readiness --------------------------------------------------------------

QCoro::Task<> WatchPartyVoiceController::ensureReady()
{
    QPointer<WatchPartyVoiceController> self(this);
    if (m_disposed || !isVoiceContextActive())
        co_return;
    // The output comes first so that a track arriving early has somewhere to play. The member
    // count is read again afterwards, as people may have left during the wait.
    co_await ensureRenderer();
    if (!self || m_disposed || partyMembers().size() <= 1)
        co_return;
    co_await bootstrap();
}

// Can be called at any time and repeatedly: each step returns early if its part exists. Failures
// are logged and not passed on, so a caller that depends on the result must check
// m_hasPeerConnection and m_hasLocalStream itself, as startTalking does.
QCoro::Task<> WatchPartyVoiceController::bootstrap()
{
    QPointer<WatchPartyVoiceController> self(this);
    if (m_disposed || !isVoiceContextActive() || partyMembers().size() <= 1)
        co_return;
    const std::optional<QString> peer = remotePeerId();
    if (!peer)
        co_return;
    // The connection belongs to one member. When the pairing moves to another, the old connection
    // is closed before a new one is made.
    if (m_lastPeerId && *m_lastPeerId != *peer && m_hasPeerConnection)
        resetPeer();
    try {
        co_await ensurePeer();
        if (!self)
            co_return;
        // The microphone is added before the offer, so that the offer already describes the audio
        // and enabling it later needs no new negotiation.
        co_await ensureSilentMic();
        if (!self)
            co_return;
        if (!m_offerSent && isOfferer())
            co_await createAndSendOffer();
    } catch (...) {
        if (self)
            voiceLog(QStringLiteral("bootstrap failed: ") + describeCurrent());
        co_return;
    }
    if (self)
        m_lastPeerId = peer;
}

void WatchPartyVoiceController::resetPeer()
{
    m_offerSent = false;
    m_lastPeerId.reset();
    m_pendingCandidates.clear();
    m_localCandidates.clear();
    // Ends the resend loop of the old offer, which would otherwise repeat it over a connection
    // that is gone.
    ++m_offerResendRun;
    try {
        m_port->closePeerConnection();
    } catch (...) {
    }
    m_hasPeerConnection = false;
    if (m_rendererReady)
        m_port->unbindRemoteOutput();
    setRemoteAudioReady(false);
}

QCoro::Task<> WatchPartyVoiceController::ensurePeer()
{
    if (m_disposed || !isVoiceContextActive() || m_hasPeerConnection)
        co_return;
    // A second caller joins the creation under way rather than starting another connection.
    // Returning does not promise a connection: the start may have ended quietly because the party
    // was over, so callers check m_hasPeerConnection.
    if (m_peerInitInProgress && m_peerInit) {
        co_await awaitCompletion(m_peerInit);
        co_return;
    }
    co_await createPeer();
}

QCoro::Task<> WatchPartyVoiceController::createPeer()
{
    QPointer<WatchPartyVoiceController> self(this);
    m_peerInitInProgress = true;
    setConnecting(true);
    auto completion = std::make_shared<detail::CompletionSignal>();
    m_peerInit = completion;
    // The failure is kept until the end so that waiters are released and the flags are cleared
    // before it is thrown on.
    std::exception_ptr failure;
    try {
        // The desktop has no audio session to prepare before the connection.
        QList<QVariantMap> servers;
        if (!m_disposed && isVoiceContextActive()) {
            // A failed or slow fetch is no reason to give up: the servers stay empty and the
            // fallback list is used.
            try {
                QCoro::Task<QVariantMap> fetch = m_session->fetchIceConfig();
                const QVariantMap answer = co_await withTimeout(std::move(fetch), iceConfigLimitMs);
                servers = iceServersOf(answer);
            } catch (...) {
                if (self)
                    voiceLog(QStringLiteral("ice-config fetch failed, using fallback: ") + describeCurrent());
            }
        }
        if (self && !m_disposed && isVoiceContextActive()) {
            if (servers.isEmpty())
                servers = fallbackIceServers();
            const QJsonObject configuration = peerConfiguration(servers);
            co_await m_port->createPeerConnection(configuration);
            if (self) {
                // teardown may have run while the connection was being created. It could not close
                // what did not exist yet, so the new connection is closed here and not counted as
                // present.
                if (m_disposed || !isVoiceContextActive()) {
                    try {
                        m_port->closePeerConnection();
                    } catch (...) {
                    }
                } else {
                    m_hasPeerConnection = true;
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Uses the local pointer, since the controller may be gone; waiters then get the same failure
    // as the caller that started the work.
    completion->finish(failure);
    if (!self)
        co_return;
    m_peerInitInProgress = false;
    setConnecting(false);
    if (failure) {
        voiceLog(QStringLiteral("peer bootstrap failed: ") + describeException(failure));
        std::rethrow_exception(failure);
    }
}

// Builds one server entry for each configured host, all on the same fallback port.
QList<QVariantMap> WatchPartyVoiceController::fallbackIceServers() const
{
    QList<QVariantMap> servers;
    for (const QString &host : WatchPartyVoiceSettings::stunHosts()) {
        QVariantMap server;
        server.insert(QStringLiteral("urls"), QStringLiteral("stun:%1:%2").arg(host).arg(
                                                  WatchPartyVoiceSettings::fallbackStunPort));
        servers.append(server);
    }
    return servers;
}

// ---- microphone -------------------------------------------------------------

QCoro::Task<> WatchPartyVoiceController::ensureSilentMic()
{
    // The stream is captured once and then kept muted between turns, so a later press does not
    // wait for the device again.
    if (m_hasLocalStream) {
        if (!m_isMicReady) {
            m_isMicReady = true;
            Q_EMIT stateChanged();
        }
        co_return;
    }
    if (m_micInitInProgress && m_micInit) {
        co_await awaitCompletion(m_micInit);
        co_return;
    }
    co_await captureSilentMic();
}

// The caller that starts the capture gets no exception on failure and must look at
// m_hasLocalStream; callers that joined through ensureSilentMic get the failure from the
// completion.
QCoro::Task<> WatchPartyVoiceController::captureSilentMic()
{
    QPointer<WatchPartyVoiceController> self(this);
    m_micInitInProgress = true;
    auto completion = std::make_shared<detail::CompletionSignal>();
    m_micInit = completion;
    bool captured = false;
    try {
        // The connection has to exist before the capture, because addLocalAudio puts the track
        // into it.
        co_await ensurePeer();
        if (!self)
            co_return;
        // The desktop asks no permission before the capture.
        try {
            QCoro::Task<> capture = m_port->captureMicrophone();
            co_await withTimeout(std::move(capture), micCaptureLimitMs);
        } catch (const TimeoutException &) {
            throw std::runtime_error(utf8(micTimeoutText));
        }
        if (!self)
            co_return;
        captured = true;
        m_hasLocalStream = true;
        // Muted before it joins the connection, so no sound goes out until the floor is granted.
        m_port->setMicrophoneEnabled(false);
        m_port->addLocalAudio();
        m_isMicReady = true;
        Q_EMIT stateChanged();
        completion->finish();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self) {
            voiceLog(QStringLiteral("silent mic failed: ") + describeException(failure));
            // A stream kept without its tracks in the connection would let the
            // next press talk with nothing sent: capture again next time.
            if (captured) {
                m_port->stopMicrophone();
                m_hasLocalStream = false;
            }
            m_isMicReady = false;
            Q_EMIT stateChanged();
        }
        // Finished even if the controller is gone, so that nobody stays waiting for this capture.
        completion->finish(failure);
    }
    if (self)
        m_micInitInProgress = false;
}

// ---- signalling -------------------------------------------------------------

QCoro::Task<> WatchPartyVoiceController::createAndSendOffer()
{
    // A second offer while one is being made would disturb the first one's negotiation, so it is
    // dropped.
    if (!m_hasPeerConnection || m_makingOffer)
        co_return;
    co_await sendOffer(false);
}

QCoro::Task<> WatchPartyVoiceController::sendOffer(bool iceRestart)
{
    QPointer<WatchPartyVoiceController> self(this);
    m_makingOffer = true;
    // The list holds the candidates that belong to the current offer, for repeating them with it.
    // It is emptied before the local description is set, since setting it is what starts new
    // candidates coming.
    m_localCandidates.clear();
    // Taking a new number stops the loop of any earlier offer. It is compared again after the
    // waits, because resetPeer or teardown may have moved on in the meantime.
    const int run = ++m_offerResendRun;
    std::exception_ptr failure;
    try {
        const WebRtcPort::Description offer = co_await m_port->createOffer(iceRestart);
        if (self) {
            co_await m_port->setLocalDescription(offer);
            if (self) {
                const QString peer = remotePeerId().value_or(QString());
                m_session->sendVoiceSignal(peer, QStringLiteral("offer"), offer.sdp, {});
                m_offerSent = true;
                if (!peer.isEmpty() && run == m_offerResendRun)
                    resendUnansweredOffer(self, run, peer, offer.sdp);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before the failure is thrown on; if it stayed set, no further offer or ICE restart
    // would be possible.
    if (self)
        m_makingOffer = false;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> WatchPartyVoiceController::resendUnansweredOffer(QPointer<WatchPartyVoiceController> self, int run,
                                                              QString peer, QString sdp)
{
    qint64 waitMs = offerResendFirstMs;
    while (true) {
        co_await Clock::instance().delay(waitMs);
        // The wait doubles after each round up to offerResendLongestMs, so a first wait of w is
        // followed by 2w and 4w until the limit is reached.
        waitMs = std::min(waitMs * 2, offerResendLongestMs);
        if (!self || self->m_offerResendRun != run || self->m_disposed || !self->m_hasPeerConnection
            || !self->m_session || !self->isVoiceContextActive())
            co_return;
        // Once an answer is applied or the offer is rolled back, the state is no longer
        // haveLocalOffer and the loop ends. It also ends when the pairing has moved to someone
        // else.
        if (self->m_port->signalingState() != WebRtcPort::SignalingState::haveLocalOffer
            || self->remotePeerId() != peer)
            co_return;
        voiceLog(QStringLiteral("offer unanswered, sent again"));
        self->m_session->sendVoiceSignal(peer, QStringLiteral("offer"), sdp, {});
        // A member who missed the offer has probably missed its candidates too, so they are
        // repeated after it.
        for (const QVariantMap &candidate : std::as_const(self->m_localCandidates))
            self->sendCandidate(peer, candidate);
    }
}

QCoro::Task<> WatchPartyVoiceController::_handleRemoteSignal(QVariantMap signal)
{
    if (m_disposed || !isVoiceContextActive())
        co_return;
    // The sender's own signals and those addressed to someone else are dropped. An empty sender or
    // recipient is let through.
    const QString from = signal.value(QStringLiteral("from_profile_id")).toString();
    const QString to = signal.value(QStringLiteral("to_profile_id")).toString();
    if (!from.isEmpty() && from == m_profileId)
        co_return;
    if (!to.isEmpty() && to != m_profileId)
        co_return;
    // The one connection runs to the paired member; another member's offer
    // would take it over and strand both sides.
    const std::optional<QString> peer = remotePeerId();
    if (!from.isEmpty() && from != peer) {
        voiceLog(QStringLiteral("signal from a member other than the paired one dropped"));
        co_return;
    }
    QPointer<WatchPartyVoiceController> self(this);
    try {
        // The connection and the muted microphone come before the signal is applied, so an answer
        // made from an offer already includes the local audio. Both steps log their own failures,
        // hence the silent return.
        co_await ensurePeer();
        if (!self)
            co_return;
        co_await ensureSilentMic();
    } catch (...) {
        co_return;
    }
    if (!self || !m_hasPeerConnection)
        co_return;
    try {
        co_await applyRemoteSignal(signal);
    } catch (...) {
        if (self)
            voiceLog(QStringLiteral("signal error: ") + describeCurrent());
    }
}

QCoro::Task<> WatchPartyVoiceController::applyRemoteSignal(QVariantMap signal)
{
    QPointer<WatchPartyVoiceController> self(this);
    const QString type = signal.value(QStringLiteral("type")).toString();
    const QString sdp = signal.value(QStringLiteral("sdp")).toString();
    if (type == QStringLiteral("offer")) {
        if (sdp.isEmpty())
            co_return;
        // A remote offer cannot be applied while a local one is open, so the local one is
        // withdrawn and the incoming offer wins.
        co_await rollbackLocalOffer();
        if (!self)
            co_return;
        WebRtcPort::Description offer{QStringLiteral("offer"), sdp};
        co_await m_port->setRemoteDescription(offer);
        if (!self)
            co_return;
        // Candidates that arrived before the remote description can be added from here on, and not
        // earlier.
        flushPendingCandidates();
        const WebRtcPort::Description answer = co_await m_port->createAnswer();
        if (!self)
            co_return;
        co_await m_port->setLocalDescription(answer);
        if (!self)
            co_return;
        m_session->sendVoiceSignal(signal.value(QStringLiteral("from_profile_id")).toString(),
                                   QStringLiteral("answer"), answer.sdp, {});
        // Picks up tracks the new description brought, in case no track event delivered them.
        syncReceivers();
    } else if (type == QStringLiteral("answer")) {
        if (sdp.isEmpty())
            co_return;
        WebRtcPort::Description answer{QStringLiteral("answer"), sdp};
        co_await m_port->setRemoteDescription(answer);
        if (!self)
            co_return;
        flushPendingCandidates();
        syncReceivers();
    } else if (type == QStringLiteral("ice")) {
        const QVariant candidate = signal.value(QStringLiteral("candidate"));
        // A signal without a candidate map is ignored.
        if (candidate.typeId() != QMetaType::QVariantMap)
            co_return;
        const QVariantMap map = candidate.toMap();
        // A candidate cannot be added before the remote description is set. It is kept in order
        // and added by flushPendingCandidates once an offer or answer has been applied.
        if (!m_port->hasRemoteDescription()) {
            m_pendingCandidates.append(map);
            co_return;
        }
        m_port->addRemoteCandidate(WebRtcPort::Candidate{map.value(QStringLiteral("candidate")).toString(),
                                                         map.value(QStringLiteral("sdpMid")).toString(),
                                                         map.value(QStringLiteral("sdpMLineIndex")).toInt()});
    }
}

QCoro::Task<> WatchPartyVoiceController::rollbackLocalOffer()
{
    if (m_port->signalingState() != WebRtcPort::SignalingState::haveLocalOffer)
        co_return;
    QPointer<WatchPartyVoiceController> self(this);
    try {
        WebRtcPort::Description rollback{QStringLiteral("rollback"), QString()};
        co_await m_port->setLocalDescription(rollback);
        // With the offer withdrawn, a later bootstrap may send a new one. If the rollback fails
        // this is left alone and the remote offer is still tried.
        if (self)
            m_offerSent = false;
    } catch (...) {
        if (self)
            voiceLog(QStringLiteral("rollback failed: ") + describeCurrent());
    }
}

void WatchPartyVoiceController::flushPendingCandidates()
{
    if (!m_hasPeerConnection || m_pendingCandidates.isEmpty())
        return;
    // The list is taken out first, so each candidate is tried once. A bad one is logged and the
    // rest are still added.
    const QList<QVariantMap> pending = std::exchange(m_pendingCandidates, {});
    for (const QVariantMap &map : pending) {
        try {
            m_port->addRemoteCandidate(WebRtcPort::Candidate{map.value(QStringLiteral("candidate")).toString(),
                                                             map.value(QStringLiteral("sdpMid")).toString(),
                                                             map.value(QStringLiteral("sdpMLineIndex")).toInt()});
        } catch (...) {
            voiceLog(QStringLiteral("pending ice error: ") + describeCurrent());
        }
    }
}

void WatchPartyVoiceController::onLocalCandidate(const WebRtcPort::Candidate &candidate)
{
    if (m_disposed || !m_session)
        return;
    QVariantMap map;
    map.insert(QStringLiteral("candidate"), candidate.candidate);
    map.insert(QStringLiteral("sdpMid"), candidate.sdpMid);
    map.insert(QStringLiteral("sdpMLineIndex"), candidate.sdpMLineIndex);
    // Kept as well as sent, so that resendUnansweredOffer can repeat it.
    m_localCandidates.append(map);
    sendCandidate(remotePeerId().value_or(QString()), map);
}

void WatchPartyVoiceController::sendCandidate(const QString &to, const QVariantMap &candidate)
{
    m_session->sendVoiceSignal(to, QStringLiteral("ice"), QString(), candidate);
}

void WatchPartyVoiceController::onConnectionState(const QString &state)
{
    if (m_disposed)
        return;
    voiceLog(QStringLiteral("pc state ") + state);
    if (state == QStringLiteral("connected")) {
        setRemoteAudioReady(true);
        setConnecting(false);
        syncReceivers();
        rebindRemoteAudio();
    } else if (state == QStringLiteral("failed")) {
        // A failed connection does not recover by itself, so it gets an ICE restart. A
        // disconnected one can come back on its own and only loses the connecting mark.
        setConnecting(false);
        restartIce();
    } else if (state == QStringLiteral("disconnected")) {
        setConnecting(false);
    }
}

QCoro::Task<> WatchPartyVoiceController::restartIce()
{
    // Only the offering side restarts, otherwise both would send offers at once. It calls
    // sendOffer directly because the m_offerSent check in bootstrap would hold back a second
    // offer.
    if (m_disposed || !m_hasPeerConnection || m_makingOffer || !isOfferer())
        co_return;
    QPointer<WatchPartyVoiceController> self(this);
    try {
        co_await sendOffer(true);
    } catch (...) {
        if (self)
            voiceLog(QStringLiteral("ice restart failed: ") + describeCurrent());
    }
}

// ---- remote audio -----------------------------------------------------------

void WatchPartyVoiceController::onRemoteTrack(const QString &trackId, const QString &kind)
{
    if (m_disposed || !isVoiceContextActive())
        return;
    voiceLog(QStringLiteral("remote track ") + kind);
    if (kind != QStringLiteral("audio"))
        return;
    // The stack hands over tracks without streams.
    adoptRemoteTrack(trackId);
}

void WatchPartyVoiceController::adoptRemoteTrack(const QString &trackId)
{
    try {
        m_port->setRemoteVolume(1.0);
    } catch (...) {
    }
    if (!m_remoteStream)
        m_remoteStream = RemoteStream{QStringLiteral("watchparty-remote"), {}};
    // The same track can come from the track event and again from syncReceivers, so it is listed
    // once.
    if (!m_remoteStream->trackIds.contains(trackId))
        m_remoteStream->trackIds.append(trackId);
    attachRemoteStream();
}

void WatchPartyVoiceController::attachRemoteStream()
{
    if (m_disposed || !isVoiceContextActive())
        return;
    QPointer<WatchPartyVoiceController> self(this);
    // teardown raises the generation, which lets the coroutine below notice that its start belongs
    // to an ended run.
    const int generation = m_generation;
    // The pointer and generation are parameters, not captures: parameters are copied into the
    // coroutine, while captures would die with this temporary lambda at the end of the statement,
    // before the coroutine resumes.
    [](QPointer<WatchPartyVoiceController> controller, int started) -> QCoro::Task<> {
        co_await controller->ensureRenderer();
        if (controller && !controller->m_disposed && controller->m_generation == started
            && controller->isVoiceContextActive() && controller->m_rendererReady && controller->m_remoteStream)
            controller->m_port->bindRemoteOutput();
    }(self, generation);
    if (!self)
        return;
    try {
        m_port->setRemoteVolume(1.0);
    } catch (...) {
    }
    setRemoteAudioReady(true);
}

// Adopts the audio tracks the connection already has. Repeating it is harmless to the track list,
// so it is called after each description, on connecting and during a remote turn.
QCoro::Task<> WatchPartyVoiceController::syncReceivers()
{
    if (!m_hasPeerConnection)
        co_return;
    try {
        for (const WebRtcPort::Receiver &receiver : m_port->receivers()) {
            if (receiver.kind == QStringLiteral("audio"))
                adoptRemoteTrack(receiver.trackId);
        }
    } catch (...) {
        voiceLog(QStringLiteral("sync receivers failed: ") + describeCurrent());
    }
}

void WatchPartyVoiceController::rebindRemoteAudio()
{
    if (m_disposed || !isVoiceContextActive())
        return;
    rebindRemoteAudioAfterRenderer();
}

QCoro::Task<> WatchPartyVoiceController::rebindRemoteAudioAfterRenderer()
{
    QPointer<WatchPartyVoiceController> self(this);
    co_await ensureRenderer();
    // Everything is checked again after the wait, since output and stream may be gone. Without a
    // stream there is nothing to bind; adopting a track later binds it.
    if (!self || m_disposed || !isVoiceContextActive() || !m_rendererReady || !m_remoteStream)
        co_return;
    m_port->bindRemoteOutput();
    try {
        m_port->setRemoteVolume(1.0);
    } catch (...) {
    }
}

// Does not throw when preparing fails, and m_rendererReady stays false. Callers must test that
// flag, and the next call tries again.
QCoro::Task<> WatchPartyVoiceController::ensureRenderer()
{
    if (!m_rendererReady)
        co_await initRenderer();
}

QCoro::Task<> WatchPartyVoiceController::initRenderer()
{
    QPointer<WatchPartyVoiceController> self(this);
    const int started = m_generation;
    try {
        co_await m_port->prepareRemoteOutput();
    } catch (...) {
        if (self)
            voiceLog(QStringLiteral("renderer init failed: ") + describeCurrent());
        co_return;
    }
    if (!self)
        co_return;
    // teardown has already disposed of the output by now, so one that became ready afterwards is
    // disposed of here instead of being marked ready.
    if (m_disposed || m_generation != started) {
        try {
            m_port->disposeRemoteOutput();
        } catch (...) {
        }
        co_return;
    }
    m_rendererReady = true;
}

bool WatchPartyVoiceController::remoteSyncMayGoOn() const
{
    return !m_disposed && m_session && (m_session->sessionActive() || m_session->isWatchPartySyncAttached());
}

QCoro::Task<> WatchPartyVoiceController::syncRemotePttAudio()
{
    if (m_disposed || !isVoiceContextActive())
        co_return;
    QPointer<WatchPartyVoiceController> self(this);
    try {
        co_await ensureReady();
        // The remote track may show up some time after the turn begins, so it is looked for four
        // times with growing pauses of 250, 500, 750 and 1000 ms, 2.5 seconds in all.
        for (int i = 0; i < 4; ++i) {
            if (!self || !remoteSyncMayGoOn())
                co_return;
            co_await Clock::instance().delay((i + 1) * 250);
            if (!self || !remoteSyncMayGoOn())
                co_return;
            co_await syncReceivers();
            if (!self)
                co_return;
            rebindRemoteAudio();
        }
    } catch (...) {
        if (self)
            voiceLog(QStringLiteral("remote ptt audio sync failed: ") + describeCurrent());
    }
}

// ---- floor control ----------------------------------------------------------

QCoro::Task<> WatchPartyVoiceController::startTalking()
{
    if (m_isTalking)
        co_return;
    // Blocks only while the speaker's name is known. The busy answer below sets the talking flag
    // without a name, so this check lets another press ask for the floor again.
    if (m_isRemoteTalking && m_remoteSpeakerName) {
        showSnack(QStringLiteral("نفر دیگر در حال صحبت است."));
        co_return;
    }
    if (m_session) {
        const std::optional<WatchPartyModel> party = m_session->currentParty();
        if (party && party->isPublic()) {
            showSnack(QStringLiteral("چت صوتی فقط در اتاق خصوصی فعال است. اتاق را خصوصی بسازید."));
            co_return;
        }
    }
    QPointer<WatchPartyVoiceController> self(this);
    // Reset before the first wait. releaseTalk may set it while this coroutine is suspended, and
    // it is read before the floor is requested and again after the answer.
    m_releasedDuringStart = false;
    setConnecting(true);
    try {
        co_await bootstrap();
        if (!self)
            co_return;
        co_await ensureRenderer();
        if (!self)
            co_return;
        co_await ensureSilentMic();
        if (!self)
            co_return;
        // bootstrap swallows its failures and the capture does not throw to its starter, so the
        // two results are checked explicitly.
        if (!m_hasLocalStream)
            throw std::runtime_error("Microphone permission denied");
        if (!m_hasPeerConnection)
            throw std::runtime_error(utf8(peerNotReady));
    } catch (...) {
        if (!self)
            co_return;
        setConnecting(false);
        const QString error = describeCurrent();
        showSnack(error.contains(peerNotReady)
                      ? QStringLiteral("اتصال صدا هنوز برقرار نشده. صبر کنید هر دو نفر در اتاق باشند و دوباره امتحان کنید.")
                      : micErrorText(error));
        co_return;
    }
    // Released before the floor was requested, so there is nothing to give back.
    if (m_releasedDuringStart || m_disposed) {
        setConnecting(false);
        co_return;
    }
    QPointer<WatchPartyVoiceSession> session = m_session;
    if (!session) {
        setConnecting(false);
        co_return;
    }
    const std::optional<QVariantMap> answer = co_await session->requestPttStart();
    if (!self)
        co_return;
    // Only a real boolean true counts as granted; no answer, or an "ok" of another type such as
    // the text "true", is a refusal.
    const bool granted = answer && answer->value(QStringLiteral("ok")).typeId() == QMetaType::Bool
                         && answer->value(QStringLiteral("ok")).toBool();
    // The button was let go while the request was under way. A floor granted in that time must be
    // returned, or the others would stay blocked by someone who is not talking.
    if (m_releasedDuringStart || m_disposed) {
        setConnecting(false);
        if (granted && m_session)
            m_session->sendPttStop();
        co_return;
    }
    if (granted) {
        m_isTalking = true;
        // Set directly rather than through setConnecting, so that talking and no longer connecting
        // reach the views in one signal.
        m_isConnecting = false;
        Q_EMIT stateChanged();
        // The first moment at which sound is sent: after the grant, never before. The film is
        // lowered through the session afterwards.
        m_port->setMicrophoneEnabled(true);
        startMicLevelPolling();
        if (m_session)
            m_session->duck();
        co_return;
    }
    setConnecting(false);
    const QString error = answer ? answer->value(QStringLiteral("error")).toString() : QString();
    if (error == QStringLiteral("VOICE_FLOOR_BUSY")) {
        showSnack(QStringLiteral("نفر دیگر در حال صحبت است."));
        // The request shows that somebody holds the floor although no pttActive was seen, so the
        // views turn busy until pttInactive clears it.
        m_isRemoteTalking = true;
        Q_EMIT stateChanged();
    } else if (error == QStringLiteral("VOICE_NOT_AVAILABLE")) {
        showSnack(QStringLiteral("چت صوتی فقط در اتاق خصوصی فعال است."));
    } else {
        showSnack(QStringLiteral("ارتباط صدا برقرار نشد. دوباره تلاش کنید."));
    }
}

QString WatchPartyVoiceController::micErrorText(const QString &error)
{
    if (error.contains(QStringLiteral("NotAllowedError")))
        return QStringLiteral("دسترسی میکروفون رد شد. در System Settings → Privacy → Microphone اپ Lunaveo را فعال کنید.");
    // Compared without joiners on both sides, so a text that lost them on its way through the
    // exception still matches.
    if (withoutJoiners(error).contains(withoutJoiners(micTimeoutText)))
        return micTimeoutText;
    return QStringLiteral("خطا در فعال‌سازی میکروفون");
}

void WatchPartyVoiceController::releaseTalk()
{
    // While connecting there is no turn to stop. The flag tells the waiting startTalking to give
    // up, and to return the floor if it is granted meanwhile.
    if (m_isConnecting) {
        m_releasedDuringStart = true;
        setConnecting(false);
        stopMicLevelPolling();
        return;
    }
    stopTalking(true);
}

// sendStop is false when the session reported the end of the turn itself, so that the end is not
// sent back. The call does nothing if no turn is running.
QCoro::Task<> WatchPartyVoiceController::stopTalking(bool sendStop)
{
    if (!m_isTalking)
        co_return;
    // Cleared first so that a second call returns at once and the views change without waiting for
    // the rest.
    m_isTalking = false;
    Q_EMIT stateChanged();
    stopMicLevelPolling();
    if (m_hasLocalStream)
        m_port->setMicrophoneEnabled(false);
    if (sendStop && m_session)
        m_session->sendPttStop();
    // The film stays lowered while another member is still talking; onPttInactive brings it back
    // later.
    if (!m_isRemoteTalking && m_session)
        m_session->restore();
}

void WatchPartyVoiceController::onPttActive(const QVariantMap &payload)
{
    if (m_disposed)
        return;
    // One's own turn is reported too and must not be shown as a remote one.
    if (payload.value(QStringLiteral("profile_id")).toString() == m_profileId)
        return;
    const QVariant name = payload.value(QStringLiteral("name"));
    m_remoteSpeakerName = name.isValid() && !name.isNull() ? name.toString() : QStringLiteral("کاربر");
    m_isRemoteTalking = true;
    Q_EMIT stateChanged();
    syncRemotePttAudio();
}

void WatchPartyVoiceController::onPttInactive(const QVariantMap &payload)
{
    if (m_disposed)
        return;
    // The turn was ended from outside, so the microphone is muted here although the button may
    // still be held.
    if (payload.value(QStringLiteral("profile_id")).toString() == m_profileId && m_isTalking)
        stopTalking(false);
    m_remoteSpeakerName.reset();
    m_isRemoteTalking = false;
    Q_EMIT stateChanged();
    if (m_session)
        m_session->restore();
}

// ---- microphone level -------------------------------------------------------

void WatchPartyVoiceController::startMicLevelPolling()
{
    m_audioSenderFound = false;
    m_micPolling = true;
    // The new number ends an older loop. Without it, stopping and starting again within one poll
    // interval would leave two loops running.
    runMicLevelPoll(this, ++m_micPollRun);
}

QCoro::Task<> WatchPartyVoiceController::runMicLevelPoll(QPointer<WatchPartyVoiceController> self, int run)
{
    while (true) {
        co_await Clock::instance().delay(micLevelPollMs);
        if (!self || !self->m_micPolling || self->m_micPollRun != run)
            co_return;
        self->pollMicLevel();
    }
}

void WatchPartyVoiceController::pollMicLevel()
{
    if (!m_isTalking) {
        setMicLevel(0);
        return;
    }
    try {
        // Until the connection has an audio sender there is no level to read, so the last value
        // stays; once found, it is not looked up again during this turn.
        if (!m_audioSenderFound) {
            if (!m_port->hasAudioSender())
                return;
            m_audioSenderFound = true;
        }
        const std::optional<double> level = m_port->microphoneLevel();
        // Averaging with the previous value smooths the rings: from 0.4, a raw 0.2 normalises to
        // 0.84 and gives 0.62. With no reading the level fades instead, for example from 0.5 to
        // 0.41.
        if (level)
            setMicLevel(0.5 * m_micLevel + 0.5 * normalizeMicLevel(*level));
        else
            setMicLevel(0.82 * m_micLevel);
    } catch (...) {
        voiceLog(QStringLiteral("mic level poll failed: ") + describeCurrent());
        setMicLevel(0.82 * m_micLevel);
    }
}

double WatchPartyVoiceController::normalizeMicLevel(double x)
{
    // Written as a negation so that NaN ends up as 0 along with zero and negative values.
    if (!(x > 0))
        return 0;
    // Speech gives small raw levels, so they are scaled up: 0.1 becomes 0.42 and 0.3 is capped at
    // 1. A raw 0.005 gives 0.021, which is below 0.04 and is treated as silence.
    const double v = std::clamp(x * 4.2, 0.0, 1.0);
    return v < 0.04 ? 0 : v;
}

void WatchPartyVoiceController::stopMicLevelPolling()
{
    // Either change ends the loop at its next wake-up, and the level drops to 0 at once.
    m_micPolling = false;
    ++m_micPollRun;
    setMicLevel(0);
}

// ---- teardown ---------------------------------------------------------------

QCoro::Task<> WatchPartyVoiceController::teardown()
{
    if (m_disposed)
        co_return;
    // Set before anything else, as the coroutines test it after their waits and must not build up
    // again what is taken down below. It is not reset, so a controller cannot be used again.
    m_disposed = true;
    ++m_generation;
    disconnectObservers();
    stopMicLevelPolling();
    // The flags are written directly, not through the setters, so the views get one signal with
    // the whole end state.
    m_isTalking = false;
    m_isConnecting = false;
    m_isRemoteAudioReady = false;
    m_isMicReady = false;
    m_isRemoteTalking = false;
    m_remoteSpeakerName.reset();
    Q_EMIT stateChanged();
    if (m_session) {
        try {
            // Sent whether or not a turn was running, so that a floor granted just now is not left
            // held. An exception here must not stop the rest of the cleanup.
            m_session->sendPttStop();
        } catch (...) {
        }
    }
    if (m_rendererReady)
        m_port->unbindRemoteOutput();
    try {
        m_port->setRemoteVolume(0);
    } catch (...) {
    }
    m_remoteStream.reset();
    if (m_hasLocalStream) {
        m_port->setMicrophoneEnabled(false);
        m_port->stopMicrophone();
    }
    m_hasLocalStream = false;
    m_audioSenderFound = false;
    m_pendingCandidates.clear();
    m_localCandidates.clear();
    ++m_offerResendRun;
    m_peerInitInProgress = false;
    m_micInitInProgress = false;
    // Releases coroutines waiting for a start that no longer matters; finishing without an error
    // means they go on to their own checks rather than report a failure.
    if (m_peerInit)
        m_peerInit->finish();
    if (m_micInit)
        m_micInit->finish();
    try {
        m_port->closePeerConnection();
    } catch (...) {
    }
    m_hasPeerConnection = false;
    try {
        m_port->unbindRemoteOutput();
        m_port->disposeRemoteOutput();
    } catch (...) {
    }
    m_rendererReady = false;
}

// ---- small setters ----------------------------------------------------------

void WatchPartyVoiceController::showSnack(const QString &text) const
{
    MySnackBar::showMessage(snackTitle, text, AlertMode::info);
}

void WatchPartyVoiceController::setRemoteAudioReady(bool ready)
{
    // These setters emit only on a real change, so callers can repeat a value without causing the
    // views to update.
    if (m_isRemoteAudioReady == ready)
        return;
    m_isRemoteAudioReady = ready;
    Q_EMIT stateChanged();
}

void WatchPartyVoiceController::setConnecting(bool connecting)
{
    if (m_isConnecting == connecting)
        return;
    m_isConnecting = connecting;
    Q_EMIT stateChanged();
}

void WatchPartyVoiceController::setMicLevel(double level)
{
    // qFuzzyCompare does not work against 0, which is the usual resting level, so both sides are
    // shifted by 1 first.
    if (qFuzzyCompare(m_micLevel + 1, level + 1))
        return;
    m_micLevel = level;
    Q_EMIT micLevelChanged();
}
