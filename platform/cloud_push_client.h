#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// A message of the cloud push service: its key/value data ("action",
// "notification_id", "broadcast_scope", ...).
struct CloudPushMessage
{
    QVariantMap data;
};

// How the cloud push client is set up. Every value is a setting of the build.
struct CloudPushOptions
{
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString storageBucket;
    QString androidClientId;
    QString iosClientId;
    QString bundleId;
};

// The cloud push service as the app uses it: the device's token, topics, and
// the messages the user opened. Calls that fail throw std::runtime_error.
class CloudPushClient : public QObject
{
    Q_OBJECT

public:
    using BackgroundHandler = std::function<QCoro::Task<>(CloudPushMessage)>;

    explicit CloudPushClient(QObject *parent = nullptr) : QObject(parent) {}

    // Whether this platform has the service at all.
    virtual bool isAvailable() const = 0;
    // The device's token; none while there is none. Callers put their own
    // time limit on it.
    virtual QCoro::Task<std::optional<QString>> getToken() = 0;
    virtual void setAutoInitEnabled(bool enabled) = 0;
    virtual QCoro::Task<> subscribeToTopic(QString topic) = 0;
    virtual QCoro::Task<> unsubscribeFromTopic(QString topic) = 0;
    virtual QCoro::Task<> setForegroundPresentationOptions(bool alert, bool badge, bool sound) = 0;
    // The message whose tap launched the app, once.
    virtual QCoro::Task<std::optional<CloudPushMessage>> getInitialMessage() = 0;
    // The handler for messages that arrive while the app is in the
    // background.
    virtual void setBackgroundHandler(BackgroundHandler handler) = 0;
    // Sets the client up with `options`; reuses a client already set up
    // with the same key and bucket, refuses one set up with others.
    virtual QCoro::Task<> initializeApp(CloudPushOptions options) = 0;

Q_SIGNALS:
    void tokenRefreshed(const QString &token);
    // A message the user opened while the app ran.
    void messageOpened(const CloudPushMessage &message);
};

// This desktop has no cloud push: the stand-in says so, yields no token,
// refuses topics and never delivers a message. Its options are ignored.
class DesktopCloudPushStandIn : public CloudPushClient
{
    Q_OBJECT

public:
    using CloudPushClient::CloudPushClient;

    bool isAvailable() const override { return false; }
    QCoro::Task<std::optional<QString>> getToken() override;
    void setAutoInitEnabled(bool) override {}
    QCoro::Task<> subscribeToTopic(QString topic) override;
    QCoro::Task<> unsubscribeFromTopic(QString topic) override;
    QCoro::Task<> setForegroundPresentationOptions(bool, bool, bool) override;
    QCoro::Task<std::optional<CloudPushMessage>> getInitialMessage() override;
    void setBackgroundHandler(BackgroundHandler) override {}
    QCoro::Task<> initializeApp(CloudPushOptions) override;
};
