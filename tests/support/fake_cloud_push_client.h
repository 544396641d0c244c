#pragma once

#include "platform/cloud_push_client.h"

#include <QStringList>

#include <optional>

// A cloud push service a test scripts: a token from the n-th request on
// (earlier requests answer none, or never answer when `tokenHangs`), topic
// requests that fail a number of times, an initial message, and the refreshed
// tokens and opened messages it is told to send.
class FakeCloudPushClient : public CloudPushClient
{
    Q_OBJECT

public:
    bool available = true;
    QString token = QStringLiteral("fake-cloud-push-token");
    // The request (1-based) that first answers the token; 0: none does.
    int tokenFromRequest = 1;
    // Requests before that one never answer (the caller's time limit ends
    // them), instead of answering none.
    bool tokenHangs = false;
    int topicFailuresLeft = 0;
    std::optional<CloudPushMessage> initialMessage;

    int tokenRequests = 0;
    QStringList topicRequests;
    bool autoInit = false;
    BackgroundHandler backgroundHandler;

    bool isAvailable() const override { return available; }
    QCoro::Task<std::optional<QString>> getToken() override;
    void setAutoInitEnabled(bool enabled) override { autoInit = enabled; }
    QCoro::Task<> subscribeToTopic(QString topic) override;
    QCoro::Task<> unsubscribeFromTopic(QString topic) override;
    QCoro::Task<> setForegroundPresentationOptions(bool, bool, bool) override { co_return; }
    QCoro::Task<std::optional<CloudPushMessage>> getInitialMessage() override;
    void setBackgroundHandler(BackgroundHandler handler) override { backgroundHandler = std::move(handler); }
    QCoro::Task<> initializeApp(CloudPushOptions) override { co_return; }

    void refreshToken(const QString &newToken) { Q_EMIT tokenRefreshed(newToken); }
    void openMessage(const CloudPushMessage &message) { Q_EMIT messageOpened(message); }

private:
    QCoro::Task<> topicRequest(QString what);
};
