/*
 * Answers the cloud push calls without any service: the two topic calls throw, while the others
 * complete at once.
 */
#include "platform/cloud_push_client.h"

#include <stdexcept>

QCoro::Task<std::optional<QString>> DesktopCloudPushStandIn::getToken() { co_return std::nullopt; }

QCoro::Task<> DesktopCloudPushStandIn::subscribeToTopic(QString)
{
    // The co_return below is never reached, but it makes this a coroutine, so the exception
    // surfaces when the task is awaited.
    throw std::runtime_error("cloud push is not available on this platform");
    co_return;
}

QCoro::Task<> DesktopCloudPushStandIn::unsubscribeFromTopic(QString)
{
    throw std::runtime_error("cloud push is not available on this platform");
    co_return;
}

QCoro::Task<> DesktopCloudPushStandIn::setForegroundPresentationOptions(bool, bool, bool) { co_return; }

QCoro::Task<std::optional<CloudPushMessage>> DesktopCloudPushStandIn::getInitialMessage() { co_return std::nullopt; }

QCoro::Task<> DesktopCloudPushStandIn::initializeApp(CloudPushOptions) { co_return; }
