/*
 * Runs an MQTT connection over Paho's asynchronous C library and offers it as coroutines and Qt
 * signals. connectToBroker() makes a session, which creates the handle and starts the connect;
 * Paho's callbacks post their outcome to the event loop, where a successful connect leads to a
 * subscribe and the subscribe's outcome wakes the waiting coroutine. Later messages and losses
 * take the same route and end as signals of the client. Session state is changed on the event
 * loop, so it needs no lock. Closing asks Paho to disconnect, then destroys the handle, wakes the
 * waiter and lets the session delete itself.
 */
#include "platform/mqtt_client.h"

#include <MQTTAsync.h>

#include <QMetaObject>
#include <QTimer>

#include <coroutine>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace {
// How long a disconnect may take before the handle is destroyed anyway.
constexpr int disconnectCapMs = 2000;

// Runs once per process however many clients are made; the MqttClient constructor calls it, so it
// precedes the first handle.
void initPahoOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        MQTTAsync_init_options options = MQTTAsync_init_options_initializer;
        // Qt's network layer initialises OpenSSL.
        options.do_openssl_init = 0;
        MQTTAsync_global_init(&options);
    });
}

// Resumes one coroutine once something the library does has finished.
struct OneShotWait
{
    std::coroutine_handle<> waiter;
    bool done = false;

    void finish()
    {
        if (done)
            return;
        // Set before resuming: the coroutine runs inside this call and may lead back to finish(),
        // which must then do nothing.
        done = true;
        if (waiter)
            std::exchange(waiter, {}).resume();
    }
    // Keeps the wait alive while the coroutine is suspended on it.
    struct Awaiter
    {
        std::shared_ptr<OneShotWait> wait;
        bool await_ready() const noexcept { return wait->done; }
        void await_suspend(std::coroutine_handle<> handle) { wait->waiter = handle; }
        void await_resume() const noexcept {}
    };
};

// The outcome of a connect.
struct ConnectWait : OneShotWait
{
    MqttConnectResult result;
    // Set when no connection could be made, which connectToBroker() throws; left empty, `result`
    // is the answer, a refusal included.
    std::optional<QString> error;
};

using DisconnectWait = OneShotWait;

QString textOf(const char *text) { return text ? QString::fromUtf8(text) : QString(); }
} // namespace

// One Paho handle and what its callbacks reach. It lives on the event loop's
// thread until the handle is destroyed, so a callback always has it to post
// to; it outlives its client when the client goes first.
class PahoSession : public QObject
{
public:
    PahoSession(MqttClient *client, MqttClientSettings settings)
        : m_client(client), m_settings(std::move(settings))
    {
    }

    ~PahoSession() override { destroyHandle(); }

    std::shared_ptr<ConnectWait> connect()
    {
        m_connectWait = std::make_shared<ConnectWait>();
        const QByteArray uri = m_settings.serverUri.toUtf8();
        const QByteArray clientId = m_settings.clientId.toUtf8();
        int rc = MQTTAsync_create(&m_handle, uri.constData(), clientId.constData(), MQTTCLIENT_PERSISTENCE_NONE,
                                  nullptr);
        if (rc != MQTTASYNC_SUCCESS) {
            m_handle = nullptr;
            failConnect(QStringLiteral("cannot create a client for %1 (code %2)").arg(m_settings.serverUri).arg(rc));
            return m_connectWait;
        }
        MQTTAsync_setCallbacks(m_handle, this, &PahoSession::onConnectionLost, &PahoSession::onMessage, nullptr);
        MQTTAsync_setConnected(m_handle, this, &PahoSession::onConnected);

        m_username = m_settings.username.toUtf8();
        m_password = m_settings.password.toUtf8();
        m_caFile = m_settings.caFile.toUtf8();

        MQTTAsync_connectOptions options = MQTTAsync_connectOptions_initializer;
        options.MQTTVersion = MQTTVERSION_3_1;
        options.cleansession = 1;
        options.keepAliveInterval = m_settings.keepAliveSeconds;
        options.connectTimeout = m_settings.connectTimeoutSeconds;
        // After a loss Paho reconnects by itself, with a delay that grows from 1 to at most 30
        // seconds.
        options.automaticReconnect = 1;
        options.minRetryInterval = 1;
        options.maxRetryInterval = 30;
        if (!m_username.isEmpty())
            options.username = m_username.constData();
        if (!m_password.isEmpty())
            options.password = m_password.constData();
        options.onSuccess = &PahoSession::onConnectSuccess;
        options.onFailure = &PahoSession::onConnectFailure;
        options.context = this;

        MQTTAsync_SSLOptions ssl = MQTTAsync_SSLOptions_initializer;
        const bool secure = m_settings.serverUri.startsWith(QLatin1String("ssl://"))
                            || m_settings.serverUri.startsWith(QLatin1String("wss://"));
        if (secure) {
            ssl.enableServerCertAuth = 1;
            ssl.verify = 1;
            // With a CA file of its own the connection trusts that file alone: the default store
            // is switched off.
            if (!m_caFile.isEmpty()) {
                ssl.trustStore = m_caFile.constData();
                ssl.disableDefaultTrustStore = 1;
            }
            options.ssl = &ssl;
        }

        rc = MQTTAsync_connect(m_handle, &options);
        if (rc != MQTTASYNC_SUCCESS)
            failConnect(QStringLiteral("connect refused by the client library (code %1)").arg(rc));
        return m_connectWait;
    }

    // Lets the connection go and destroys the handle once the library is done
    // with it (or the cap passed); then the session deletes itself.
    std::shared_ptr<DisconnectWait> close()
    {
        // Cleared first, so events already posted reach no client any more.
        m_client = nullptr;
        if (m_closeWait)
            return m_closeWait;
        // Exists before the connect's waiter is woken: connectToBroker() then resumes inside
        // finish() and calls close() again, which finds this wait and returns.
        m_closeWait = std::make_shared<DisconnectWait>();
        if (m_connectWait && !m_connectWait->done) {
            m_connectWait->error = QStringLiteral("closed before the connection was made");
            m_connectWait->finish();
        }
        if (!m_handle) {
            finishClose();
            return m_closeWait;
        }
        MQTTAsync_disconnectOptions options = MQTTAsync_disconnectOptions_initializer;
        // 1000 ms, half the cap, so the library can report its own time-out before the timer below
        // steps in.
        options.timeout = disconnectCapMs / 2;
        options.onSuccess = &PahoSession::onDisconnected;
        options.onFailure = &PahoSession::onDisconnectFailed;
        options.context = this;
        if (MQTTAsync_disconnect(m_handle, &options) != MQTTASYNC_SUCCESS) {
            // Not connected: there is nothing to wait for.
            QMetaObject::invokeMethod(this, [this] { finishClose(); }, Qt::QueuedConnection);
        } else {
            // Whichever comes first, this timer or a disconnect callback, closes the session;
            // m_closed makes the other a no-op.
            QTimer::singleShot(disconnectCapMs, this, [this] { finishClose(); });
        }
        return m_closeWait;
    }

    bool isConnected() const { return m_handle && MQTTAsync_isConnected(m_handle); }

private:
    // Posts the wake-up, so connect() returns its wait before the coroutine goes on. The lambda
    // holds its own reference to the wait.
    void failConnect(const QString &message)
    {
        m_connectWait->error = message;
        QMetaObject::invokeMethod(this, [wait = m_connectWait] { wait->finish(); }, Qt::QueuedConnection);
    }

    void finishClose()
    {
        if (m_closed)
            return;
        m_closed = true;
        // The handle goes before the waiter is woken, so a reconnecting client creates its next
        // handle after the old one is destroyed.
        destroyHandle();
        if (m_closeWait)
            m_closeWait->finish();
        // Deferred, because finishing a wait can close the session from inside one of its own
        // methods.
        deleteLater();
    }

    void destroyHandle()
    {
        if (m_handle)
            MQTTAsync_destroy(&m_handle);
        m_handle = nullptr;
    }

    // --- on the event loop ---

    void connectedOnLoop()
    {
        // The first connect reaches here twice, from onConnectSuccess and from onConnected; the
        // flags let one subscribe through. After a loss m_subscribed is false again, so a
        // reconnection subscribes anew, as a clean session keeps no subscription.
        if (m_closeWait || m_subscribing || m_subscribed)
            return;
        m_subscribing = true;
        const QByteArray topic = m_settings.topic.toUtf8();
        MQTTAsync_responseOptions response = MQTTAsync_responseOptions_initializer;
        response.onSuccess = &PahoSession::onSubscribed;
        response.onFailure = &PahoSession::onSubscribeFailed;
        response.context = this;
        // An immediate refusal brings no callback, so the outcome is reported here.
        if (MQTTAsync_subscribe(m_handle, topic.constData(), 1, &response) != MQTTASYNC_SUCCESS)
            subscribeFinished(false, QStringLiteral("subscribe refused by the client library"));
    }

    void subscribeFinished(bool ok, const QString &error)
    {
        m_subscribing = false;
        m_subscribed = ok;
        // While the first connect waits, the outcome goes to it and the method returns;
        // subscribed() is emitted for later subscriptions.
        if (m_connectWait && !m_connectWait->done) {
            if (ok)
                m_connectWait->result.connected = true;
            else
                m_connectWait->error = QStringLiteral("subscribe failed: ") + error;
            m_connectWait->finish();
            return;
        }
        if (ok && m_client)
            Q_EMIT m_client->subscribed();
    }

    void connectFailedOnLoop(int code, const QString &message)
    {
        // A failure that arrives after the wait was answered, for example by close(), changes
        // nothing.
        if (!m_connectWait || m_connectWait->done)
            return;
        // A positive code is the broker's CONNACK return code: a refusal.
        if (code > 0) {
            // Code 5 gives an answer with returnCode 5 and "not authorised"; code -1 without a
            // message gives the error "connection failed (code -1)".
            m_connectWait->result.connected = false;
            m_connectWait->result.returnCode = code;
            m_connectWait->result.status = MqttClient::connackStatusText(code);
        } else {
            m_connectWait->error = message.isEmpty() ? QStringLiteral("connection failed (code %1)").arg(code)
                                                     : QStringLiteral("%1 (code %2)").arg(message).arg(code);
        }
        m_connectWait->finish();
    }

    // --- on Paho's threads: copy, then post ---

    static void onConnectSuccess(void *context, MQTTAsync_successData *)
    {
        auto *self = static_cast<PahoSession *>(context);
        QMetaObject::invokeMethod(self, [self] { self->connectedOnLoop(); }, Qt::QueuedConnection);
    }
    static void onConnected(void *context, char *)
    {
        auto *self = static_cast<PahoSession *>(context);
        QMetaObject::invokeMethod(self, [self] { self->connectedOnLoop(); }, Qt::QueuedConnection);
    }
    static void onConnectFailure(void *context, MQTTAsync_failureData *failure)
    {
        auto *self = static_cast<PahoSession *>(context);
        // Without failure data the code is Paho's general failure, which is negative and so counts
        // as an error, not a refusal.
        const int code = failure ? failure->code : MQTTASYNC_FAILURE;
        const QString message = failure ? textOf(failure->message) : QString();
        QMetaObject::invokeMethod(
            self, [self, code, message] { self->connectFailedOnLoop(code, message); }, Qt::QueuedConnection);
    }
    static void onSubscribed(void *context, MQTTAsync_successData *)
    {
        auto *self = static_cast<PahoSession *>(context);
        QMetaObject::invokeMethod(self, [self] { self->subscribeFinished(true, QString()); }, Qt::QueuedConnection);
    }
    static void onSubscribeFailed(void *context, MQTTAsync_failureData *failure)
    {
        auto *self = static_cast<PahoSession *>(context);
        const QString message = failure ? textOf(failure->message) : QString();
        QMetaObject::invokeMethod(
            self, [self, message] { self->subscribeFinished(false, message); }, Qt::QueuedConnection);
    }
    static void onConnectionLost(void *context, char *cause)
    {
        auto *self = static_cast<PahoSession *>(context);
        const QString reason = textOf(cause);
        // The queued lambda works on the copy, since the text is released here.
        MQTTAsync_free(cause);
        QMetaObject::invokeMethod(
            self,
            [self, reason] {
                self->m_subscribed = false;
                if (self->m_client && !self->m_closeWait)
                    Q_EMIT self->m_client->connectionLost(reason);
            },
            Qt::QueuedConnection);
    }
    static int onMessage(void *context, char *topicName, int topicLength, MQTTAsync_message *message)
    {
        auto *self = static_cast<PahoSession *>(context);
        // Paho gives a length of 0 when the topic has no embedded null character; the text then
        // ends at its terminator.
        const QString topic = topicLength > 0 ? QString::fromUtf8(topicName, topicLength) : textOf(topicName);
        const QByteArray payload(static_cast<const char *>(message->payload), message->payloadlen);
        MQTTAsync_freeMessage(&message);
        MQTTAsync_free(topicName);
        QMetaObject::invokeMethod(
            self,
            [self, topic, payload] {
                if (self->m_client && !self->m_closeWait)
                    Q_EMIT self->m_client->messageReceived(topic, payload);
            },
            Qt::QueuedConnection);
        // 1 tells Paho the message was taken; with 0 it would deliver it again, though it is freed
        // above.
        return 1;
    }
    static void onDisconnected(void *context, MQTTAsync_successData *)
    {
        auto *self = static_cast<PahoSession *>(context);
        QMetaObject::invokeMethod(self, [self] { self->finishClose(); }, Qt::QueuedConnection);
    }
    static void onDisconnectFailed(void *context, MQTTAsync_failureData *)
    {
        auto *self = static_cast<PahoSession *>(context);
        QMetaObject::invokeMethod(self, [self] { self->finishClose(); }, Qt::QueuedConnection);
    }

    // Null once close() ran or the client is destroyed; the signals check it.
    QPointer<MqttClient> m_client;
    MqttClientSettings m_settings;
    MQTTAsync m_handle = nullptr;
    // Paho keeps pointers to these while it connects.
    QByteArray m_username;
    QByteArray m_password;
    QByteArray m_caFile;
    std::shared_ptr<ConnectWait> m_connectWait;
    // Non-null from the first close() on, and so also the mark that the session is closing.
    std::shared_ptr<DisconnectWait> m_closeWait;
    // True from the subscribe call until its outcome.
    bool m_subscribing = false;
    bool m_subscribed = false;
    bool m_closed = false;
};

MqttClient::MqttClient(MqttClientSettings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings))
{
    initPahoOnce();
}

MqttClient::~MqttClient()
{
    // Not awaited: the session has no parent, so it lives on to finish its disconnect and delete
    // itself.
    if (m_session)
        m_session->close();
}

QCoro::Task<MqttConnectResult> MqttClient::connectToBroker()
{
    if (m_session) {
        OneShotWait::Awaiter closing{m_session->close()};
        co_await closing;
    }
    m_session = new PahoSession(this, m_settings);
    // A copy of its own, because disconnectFromBroker() may clear m_session during the await.
    QPointer<PahoSession> session = m_session;
    std::shared_ptr<ConnectWait> wait = session->connect();
    // Awaiters are named: GCC 12 destroys a temporary made inside a co_await
    // expression twice, which here would drop the wait's last reference
    // while the session still uses it.
    OneShotWait::Awaiter connected{wait};
    co_await connected;
    if (wait->error || !wait->result.connected) {
        // Paho would retry a failed first connection by itself: let it go.
        if (session)
            session->close();
        if (wait->error)
            throw MqttConnectError(wait->error->toStdString());
    }
    const MqttConnectResult result = wait->result;
    co_return result;
}

QCoro::Task<> MqttClient::disconnectFromBroker()
{
    if (!m_session)
        co_return;
    OneShotWait::Awaiter closed{m_session->close()};
    // Cleared before the await, so isConnected() is false at once and a new connect does not wait
    // for this session.
    m_session = nullptr;
    co_await closed;
}

bool MqttClient::isConnected() const { return m_session && m_session->isConnected(); }

// Codes outside 1 to 5 keep their number in the text: 7 gives "refused (code 7)".
QString MqttClient::connackStatusText(int returnCode)
{
    switch (returnCode) {
    case 1:
        return QStringLiteral("unacceptable protocol version");
    case 2:
        return QStringLiteral("identifier rejected");
    case 3:
        return QStringLiteral("server unavailable");
    case 4:
        return QStringLiteral("bad user name or password");
    case 5:
        return QStringLiteral("not authorised");
    default:
        return QStringLiteral("refused (code %1)").arg(returnCode);
    }
}
