/*
 * Answers from fields the test sets, and counts or logs token and topic requests before deciding
 * their outcome, so failed and hanging ones are recorded too.
 */
#include "tests/support/fake_cloud_push_client.h"

#include "platform/clock.h"

#include <stdexcept>

QCoro::Task<std::optional<QString>> FakeCloudPushClient::getToken()
{
    const int request = ++tokenRequests;
    // With tokenFromRequest at 3, requests 1 and 2 fall through and the third gets the token.
    if (tokenFromRequest > 0 && request >= tokenFromRequest) {
        const QString answer = token;
        co_return answer;
    }
    if (tokenHangs) {
        // Longer than any time limit: the caller stops waiting first.
        co_await Clock::instance().delay(24LL * 3600 * 1000);
    }
    co_return std::nullopt;
}

QCoro::Task<> FakeCloudPushClient::topicRequest(QString what)
{
    topicRequests << what;
    if (topicFailuresLeft > 0) {
        // Subscribing and unsubscribing share this count: at 2, the next two requests throw,
        // whichever kind they are.
        --topicFailuresLeft;
        throw std::runtime_error("topic request failed");
    }
    co_return;
}

QCoro::Task<> FakeCloudPushClient::subscribeToTopic(QString topic)
{
    return topicRequest(QStringLiteral("subscribe ") + topic);
}

QCoro::Task<> FakeCloudPushClient::unsubscribeFromTopic(QString topic)
{
    return topicRequest(QStringLiteral("unsubscribe ") + topic);
}

QCoro::Task<std::optional<CloudPushMessage>> FakeCloudPushClient::getInitialMessage()
{
    // Taking the message empties the field, so a second call answers none.
    std::optional<CloudPushMessage> message = std::exchange(initialMessage, std::nullopt);
    co_return message;
}
