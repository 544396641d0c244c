/*
 * Keeps one MQTT connection for the signed-in user and turns its messages into desktop
 * notifications. start() reads the push switch and the broker settings, replaces any client that
 * does not already serve that user, and connects; each message then runs through handleMessage,
 * which filters it by preferences, tracks it and shows it. The members are shared by coroutines
 * that suspend, so m_starting keeps starts from overlapping, and a QPointer is checked after an
 * await before members are touched again. An exception while connecting leads to a delayed
 * restart, while a refused connection does not.
 */
#include "app/core/services/mqtt_notification_service.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_plans_service.h"
#include "app/core/config/push_settings.h"
#include "app/core/services/local_store.h"
#include "app/core/services/notification_tracking_service.h"
#include "app/core/services/seams_notifications.h"
#include "app/core/services/user_info_service.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/desktop_notifier.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringDecoder>

#include <cmath>

namespace {
// Falls back when the key is absent or its value is not text, so a number is never turned into a
// string. An empty string counts as text and is returned as it is, without the fallback.
QString brokerText(const QVariantMap &map, const char *key, const QString &fallback = QString())
{
    const QVariant value = map.value(QString::fromLatin1(key));
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

// No conversion takes place: the text "true" and the number 1 both read as false.
bool brokerFlag(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QString::fromLatin1(key));
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// The preference name a message type is switched by.
QString preferenceNameOf(const QString &type)
{
    if (type == QLatin1String("dubbed_added") || type == QLatin1String("subtitle_added"))
        return QStringLiteral("dubbed_subtitle");
    if (type == QLatin1String("admin_broadcast"))
        return QStringLiteral("offers");
    if (type == QLatin1String("renewal"))
        return QStringLiteral("subscription");
    return type;
}

QJsonObject presenceBody()
{
    QJsonObject body;
    const QString token = localStoreAsText(QStringLiteral("user_noti"));
    if (!token.isEmpty())
        body.insert(QStringLiteral("push_token"), token);
    body.insert(QStringLiteral("platform"), QStringLiteral("macos"));
    return body;
}

// Bytes that are not UTF-8 give the empty text.
QString decodeUtf8Strictly(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error instead of holding it
    // back for a next call. The conversion runs when the result is assigned to the QString, so
    // hasError() has to be asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

struct ShownMessage
{
    QString title;
    QString body;
    QString payload;
};

ShownMessage shownMessageOf(const QJsonObject &message)
{
    ShownMessage shown;
    const QJsonValue title = message.value(QStringLiteral("title"));
    shown.title = title.isString() ? title.toString() : QStringLiteral("Lunaveo");
    const QJsonValue body = message.value(QStringLiteral("body"));
    shown.body = body.isString() ? body.toString() : QString();
    const QJsonValue action = message.value(QStringLiteral("action"));
    // The payload carries the action object alone when there is one, otherwise the whole message,
    // in both cases as compact JSON.
    shown.payload = action.isObject()
                        ? QString::fromUtf8(QJsonDocument(action.toObject()).toJson(QJsonDocument::Compact))
                        : QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    return shown;
}

std::optional<QString> deliveryIdOf(const QJsonObject &message)
{
    const QJsonValue id = message.value(QStringLiteral("delivery_id"));
    if (id.isString())
        return id.toString();
    // Seventeen significant digits keep different doubles apart, and a whole number such as 42
    // still comes out as "42". An id of any other JSON type counts as absent.
    if (id.isDouble())
        return QString::number(id.toDouble(), 'g', 17);
    return std::nullopt;
}
} // namespace

std::optional<MqttBrokerSettings> readBrokerSettings(const QVariant &answer)
{
    if (answer.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = answer.toMap();
    MqttBrokerSettings settings;
    settings.enabled = brokerFlag(map, "enabled");
    settings.username = brokerText(map, "username");
    settings.password = brokerText(map, "password");
    settings.brokerHost = brokerText(map, "brokerHost", PushSettings::defaultBrokerHost());
    const QVariant port = map.value(QStringLiteral("brokerPort"));
    bool numeric = false;
    const double portNumber = port.toDouble(&numeric);
    const bool isNumber = port.typeId() == QMetaType::Int || port.typeId() == QMetaType::LongLong
                          || port.typeId() == QMetaType::Double || port.typeId() == QMetaType::UInt
                          || port.typeId() == QMetaType::ULongLong;
    if (isNumber && numeric && std::isfinite(portNumber))
        settings.brokerPort = int(std::trunc(portNumber));
    settings.clientId = brokerText(map, "clientId", QStringLiteral("lunaveo_client"));
    settings.topic = brokerText(map, "topic");
    settings.useTls = brokerFlag(map, "useTls");
    settings.useWebSocket = brokerFlag(map, "useWebSocket");
    // "mqtt" becomes "/mqtt" and an empty text becomes "/". The slash matters later:
    // mqttServerAddress joins host and path with nothing between them, and uri() finds the end of
    // the host by it.
    QString path = brokerText(map, "websocketPath", QStringLiteral("/mqtt"));
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    settings.websocketPath = path;
    return settings;
}

MqttServerAddress mqttServerAddress(const MqttBrokerSettings &settings)
{
    MqttServerAddress address;
    address.port = settings.brokerPort;
    address.tls = settings.useTls;
    address.webSocket = settings.useWebSocket;
    // Over WebSocket the "wss" scheme already stands for TLS, so this flag stays false there and
    // uri() uses it just for the choice between "ssl" and "tcp".
    address.secureSocket = settings.useTls && !settings.useWebSocket;
    if (settings.useWebSocket)
        address.server = (settings.useTls ? QStringLiteral("wss://") : QStringLiteral("ws://")) + settings.brokerHost
                         + settings.websocketPath;
    else
        address.server = settings.brokerHost;
    return address;
}

QString MqttServerAddress::uri() const
{
    if (webSocket) {
        // "ws(s)://host/path" with the port put after the host.
        const int schemeEnd = server.indexOf(QLatin1String("://")) + 3;
        const int pathStart = server.indexOf(QLatin1Char('/'), schemeEnd);
        const QString host = server.mid(schemeEnd, pathStart - schemeEnd);
        return server.left(schemeEnd) + host + QLatin1Char(':') + QString::number(port) + server.mid(pathStart);
    }
    return (secureSocket ? QStringLiteral("ssl://") : QStringLiteral("tcp://")) + server + QLatin1Char(':')
           + QString::number(port);
}

bool isCategoryEnabled(const std::optional<QVariantMap> &preferences, const QString &type)
{
    if (type.isEmpty() || !preferences)
        return true;
    const QVariant categories = preferences->value(QStringLiteral("categories"));
    if (categories.typeId() != QMetaType::QVariantMap)
        return true;
    const QVariantMap switches = categories.toMap();
    const QString name = preferenceNameOf(type);
    // Asked with contains() because value() gives an invalid variant for an absent name, which
    // could not be told from a switch that is there but unusable; absence has to let the message
    // through.
    if (!switches.contains(name))
        return true;
    return isBooleanTrue(switches.value(name));
}

MqttNotificationService::MqttNotificationService() = default;

MqttNotificationService::~MqttNotificationService() = default;

void MqttNotificationService::backgroundHook() { debugLog(QStringLiteral("ℹ️ MQTT background hook ran")); }

QCoro::Task<> MqttNotificationService::refreshPushEnabled()
{
    // Push counts as on when there is no preferences service, no answer, or no "pushEnabled" value
    // in it. A value that is present decides through isBooleanTrue.
    auto *preferences = locator().find<V2NotificationPreferencesService>();
    if (!preferences) {
        m_pushEnabled = true;
        co_return;
    }
    QPointer<MqttNotificationService> self(this);
    const std::optional<QVariantMap> answer = co_await preferences->fetchPreferences();
    if (!self)
        co_return;
    const QVariant push = answer ? answer->value(QStringLiteral("pushEnabled")) : QVariant();
    m_pushEnabled = !push.isValid() || push.isNull() || isBooleanTrue(push);
}

// An exception ends here as an empty result, so start() sees it as nothing to connect to and
// schedules no restart. The shared pointer keeps the API client alive across both awaits.
QCoro::Task<std::optional<MqttBrokerSettings>> MqttNotificationService::fetchBrokerSettings()
{
    try {
        std::shared_ptr<LunaveoApiClient> client = locator().getShared<LunaveoApiClient>();
        co_await client->init();
        const HttpResponse answer = co_await client->get(QStringLiteral("/users/me/mqtt-config"));
        co_return readBrokerSettings(answer.data);
    } catch (...) {
        debugLog(QStringLiteral("MQTT config fetch failed: ") + describeException(std::current_exception()));
        co_return std::nullopt;
    }
}

QCoro::Task<> MqttNotificationService::start()
{
    if (!UserInfoService::isLoggedIn() || m_starting)
        co_return;
    // Set before the first await, so a second call that arrives while this one is suspended
    // returns at once.
    m_starting = true;
    QPointer<MqttNotificationService> self(this);
    std::optional<MqttBrokerSettings> settings;
    try {
        co_await refreshPushEnabled();
        if (!self)
            co_return;
        settings = co_await fetchBrokerSettings();
        if (!self)
            co_return;
        if (settings && settings->enabled && m_pushEnabled) {
            m_lastSettings = settings;
            // The same name is not enough: a client that is gone or no longer connected is
            // replaced, even for the same user.
            const bool sameUser = m_client && m_username == settings->username && m_client->isConnected();
            if (!settings->username.isEmpty() && !sameUser) {
                co_await stop(false);
                if (!self)
                    co_return;
                // stop() has just cleared both the starting flag and the username, so they are set
                // again before connecting. Without the flag another start could run during the
                // connect.
                m_starting = true;
                m_username = settings->username;
                // False means the broker refused and connectWith has already dropped the client;
                // the listener then stays off until start() is called again. An exception goes to
                // the handler below instead.
                const bool connected = co_await connectWith(*settings);
                if (!self)
                    co_return;
                if (connected) {
                    startDetached(reportPresence(), QStringLiteral("MQTT presence"));
                    debugLog(QStringLiteral("✅ MQTT notification listener active"));
                }
            }
        }
    } catch (...) {
        if (!self)
            co_return;
        debugLog(QStringLiteral("MQTT start error: ") + describeException(std::current_exception()));
        // connectWith stores the client before it connects, so an exception can leave an
        // unconnected one behind. The restart depends on settings having been read; an error
        // before that point ends the attempt for good.
        dropClient();
        if (settings)
            scheduleRestart();
    }
    m_starting = false;
}

// Builds the client, wires its signals and waits for the connection. The settings come by value,
// so they stay in the coroutine frame while it is suspended.
QCoro::Task<bool> MqttNotificationService::connectWith(MqttBrokerSettings settings)
{
    const MqttServerAddress address = mqttServerAddress(settings);
    MqttClientSettings client;
    client.serverUri = address.uri();
    client.clientId = settings.clientId;
    client.username = settings.username;
    client.password = settings.password;
    client.topic = settings.topic;
    client.keepAliveSeconds = 60;
    // Tested on tls rather than secureSocket, so the CA file is also given for TLS over WebSocket.
    if (address.tls)
        client.caFile = PushSettings::brokerCaFile();

    auto mqtt = std::make_unique<MqttClient>(client);
    MqttClient *raw = mqtt.get();
    const QString topic = settings.topic;
    // With this object as the context, the handlers end when it is destroyed, and disconnect(this)
    // in dropClient() and stop() removes all three at once.
    QObject::connect(raw, &MqttClient::connectionLost, this,
                     [](const QString &) { debugLog(QStringLiteral("MQTT auto-reconnecting…")); });
    QObject::connect(raw, &MqttClient::subscribed, this,
                     [topic] { debugLog(QStringLiteral("MQTT connected → ") + topic); });
    // handleMessage takes its own copy of the payload, since the referenced bytes need not outlive
    // the signal. It is not awaited, so a second message can start while the first is still
    // waiting for preferences.
    QObject::connect(raw, &MqttClient::messageReceived, this, [this](const QString &, const QByteArray &payload) {
        startDetached(handleMessage(payload), QStringLiteral("MQTT message"));
    });
    // Ownership moves to the member before the await, so that dropClient() can reach the client if
    // connecting fails; raw still points at the same object.
    m_client = std::move(mqtt);

    QPointer<MqttNotificationService> self(this);
    const MqttConnectResult result = co_await raw->connectToBroker();
    if (!self)
        co_return false;
    if (!result.connected) {
        debugLog(QStringLiteral("MQTT connect failed: ") + result.status);
        dropClient();
        co_return false;
    }
    debugLog(QStringLiteral("MQTT connected → ") + topic);
    co_return true;
}

void MqttNotificationService::dropClient()
{
    if (!m_client)
        return;
    // The client lets its connection go on its own once it is gone.
    m_client->disconnect(this);
    m_client.reset();
}

void MqttNotificationService::scheduleRestart()
{
    QPointer<MqttNotificationService> self(this);
    // The pointer is a parameter so that it lives in the coroutine frame through the delay.
    // start() checks sign-in and reads the settings afresh, and if it throws after reading them it
    // comes back here, so attempts repeat with this pause between them.
    [](QPointer<MqttNotificationService> service) -> QCoro::Task<> {
        co_await Clock::instance().delay(restartDelayMs);
        if (service && !service->isStarting())
            co_await service->start();
    }(self);
}

QCoro::Task<> MqttNotificationService::stop(bool disableForegroundService)
{
    Q_UNUSED(disableForegroundService);
    m_starting = false;
    m_username.clear();
    if (!m_client)
        co_return;
    // Moved out before the await, so isListening() is false at once and a second stop() finds
    // nothing to do. The local pointer keeps the client alive until the disconnect ends and then
    // destroys it, even after an exception. No member is used after the await, so no QPointer is
    // needed.
    std::unique_ptr<MqttClient> client = std::move(m_client);
    client->disconnect(this);
    try {
        co_await client->disconnectFromBroker();
    } catch (...) {
    }
}

// Started detached once connected; a failure is dropped, because the listener works without this
// report.
QCoro::Task<> MqttNotificationService::reportPresence()
{
    try {
        std::shared_ptr<LunaveoApiClient> client = locator().getShared<LunaveoApiClient>();
        co_await client->init();
        const QJsonObject body = presenceBody();
        const HttpResponse answer = co_await client->post(QStringLiteral("/users/me/mqtt-presence"), body);
        Q_UNUSED(answer);
    } catch (...) {
    }
}

QCoro::Task<> MqttNotificationService::handleMessage(QByteArray payload)
{
    QPointer<MqttNotificationService> self(this);
    try {
        const QString text = decodeUtf8Strictly(payload);
        // The switch is read again for each message, so turning push off takes effect without a
        // reconnect.
        co_await refreshPushEnabled();
        if (!self || !m_pushEnabled)
            co_return;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        // Bytes that were not UTF-8 arrive here as empty text, which is not valid JSON, so they
        // end in the handler below and are logged. Valid JSON that is not an object is dropped
        // silently.
        if (error.error != QJsonParseError::NoError)
            throw std::runtime_error(error.errorString().toStdString());
        if (!document.isObject())
            co_return;
        const QJsonObject message = document.object();
        std::optional<QVariantMap> preferences;
        if (auto *service = locator().find<V2NotificationPreferencesService>())
            preferences = co_await service->fetchPreferences();
        if (!self)
            co_return;
        const QJsonValue type = message.value(QStringLiteral("type"));
        // A type that is missing or not text becomes the empty type, which passes. So does a
        // message when no preferences could be had.
        if (!isCategoryEnabled(preferences, type.isString() ? type.toString() : QString()))
            co_return;
        // Comes after the filters, so a message the user has switched off is not tracked as
        // received. An exception here skips the notification as well.
        if (auto *tracking = locator().find<NotificationTrackingService>())
            co_await tracking->trackReceived(deliveryIdOf(message));
        if (!self)
            co_return;
        const ShownMessage shown = shownMessageOf(message);
        debugLog(QStringLiteral("🔔 MQTT notification: ") + shown.title);
        co_await showLocalNotification(shown.title, shown.body, shown.payload);
    } catch (...) {
        debugLog(QStringLiteral("MQTT payload error: ") + describeException(std::current_exception()));
    }
}

QCoro::Task<> MqttNotificationService::showLocalNotification(QString title, QString body, QString payload)
{
    try {
        NotifierReadiness *readiness = findSeam<NotifierReadiness>();
        std::shared_ptr<DesktopNotifier> notifier =
            locator().isRegistered<DesktopNotifier>() ? locator().getShared<DesktopNotifier>() : nullptr;
        if (!readiness || !notifier)
            co_return;
        // Readiness is awaited before an id is taken, so a refusal uses up no id. The shared
        // pointer holds the notifier through this wait and through show().
        if (!co_await readiness->ensureNotifierReady(true))
            co_return;
        // Each notification its own id, so two in one second both stay.
        const int id = notifier->nextNotificationId();
        co_await notifier->show(id, title, body, payload);
        debugLog(QStringLiteral("🔔 notification shown: ") + title);
    } catch (...) {
        debugLog(QStringLiteral("⚠️ showLocalNotification failed: ") + describeException(std::current_exception()));
    }
}
