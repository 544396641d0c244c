/*
 * Ties start-up and window events to background work through two QML items. One starts the
 * deep-link service when the first-frame gate is released; the other checks for unfinished profile
 * set-up on load and again on each resume, when it also checks for a pending payment. The checks
 * are static coroutines started detached, so they use nothing of the item and may outlive it.
 */
#include "app/core/widgets/root_link_wrappers.h"

#include "app/core/config/api_mode.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/deep_link_service.h"
#include "app/core/services/host_window_channel.h"
#include "app/core/services/payment_return.h"
#include "app/core/services/seams_session.h"
#include "toolkit/async.h"
#include "toolkit/router.h"

#include <QQuickWindow>
#include <QTimer>

DeepLinkAppBootstrapState::DeepLinkAppBootstrapState(QQuickItem *parent) : QQuickItem(parent) {}

void DeepLinkAppBootstrapState::componentComplete()
{
    QQuickItem::componentComplete();
    FirstFrameGate &gate = FirstFrameGate::instance();
    if (gate.released()) {
        // The zero timer runs the bootstrap in a later turn of the event loop, after this
        // component has completed. With this item as context, the call is dropped if the item is
        // destroyed first.
        QTimer::singleShot(0, this, [] { DeepLinkService::bootstrap(); });
        return;
    }
    // The lambda needs the connection's handle to disconnect itself, but the handle exists only
    // once connect() has returned. Shared ownership bridges that and keeps the handle alive after
    // this method ends.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(&gate, &FirstFrameGate::releasedChanged, this, [once] {
        if (!FirstFrameGate::instance().released())
            return;
        // Disconnected before the bootstrap, so a further change of the gate cannot start it a
        // second time.
        QObject::disconnect(*once);
        DeepLinkService::bootstrap();
    });
}

ProfileSetupResumeListenerState::ProfileSetupResumeListenerState(QQuickItem *parent) : QQuickItem(parent)
{
    connect(&m_lifecycle, &DesktopLifecycleObserver::changed, this, &ProfileSetupResumeListenerState::onLifecycle);
}

void ProfileSetupResumeListenerState::componentComplete()
{
    QQuickItem::componentComplete();
    // The window may still be null at this point; itemChange() passes on the scene's window
    // whenever it changes.
    m_lifecycle.setWindow(window());
    // The set-up is checked once without waiting for a resume. The pending payment is left to
    // onLifecycle().
    QTimer::singleShot(0, this, [] { startDetached(resumeProfileSetupIfNeeded(), QStringLiteral("resumeProfileSetupIfNeeded")); });
}

void ProfileSetupResumeListenerState::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        m_lifecycle.setWindow(value.window);
}

void ProfileSetupResumeListenerState::onLifecycle(AppLifecycleState state)
{
    if (state != AppLifecycleState::resumed)
        return;
    // Started in this order, but neither waits for the other: the set-up check may still be
    // suspended on the start-up while the payment is being asked about.
    startDetached(resumeProfileSetupIfNeeded(), QStringLiteral("resumeProfileSetupIfNeeded"));
    startDetached(checkPendingCreditPayment(), QStringLiteral("checkPendingCreditPayment"));
}

QCoro::Task<> ProfileSetupResumeListenerState::resumeProfileSetupIfNeeded()
{
    if (!useV2Api())
        co_return;
    // Awaited before the route is read, so the test below sees the screen showing after the
    // start-up, not the one at the moment of the resume.
    co_await locator().get<AppStartup>().ensure();
    if (isOnSignInFlowRoute())
        co_return;
    ProfileSetupResume *setup = findSeam<ProfileSetupResume>();
    if (!setup)
        co_return;
    if (co_await setup->needsSetup())
        co_await setup->resume();
}

bool ProfileSetupResumeListenerState::isOnSignInFlowRoute()
{
    // Matched as substrings of the lower-cased route, so entries must be lower case.
    // "/SignIn/code" matches "signin", while "/sign_in" needs the entry with the underscore.
    static const QStringList signInRoutes = {
        QStringLiteral("login"),   QStringLiteral("signin"),          QStringLiteral("sign_in"),
        QStringLiteral("onboard"), QStringLiteral("storeaccessgate"), QStringLiteral("profilechoose"),
    };
    const QString route = Router::instance().currentRoute().toLower();
    for (const QString &part : signInRoutes) {
        if (route.contains(part))
            return true;
    }
    return false;
}

QCoro::Task<> ProfileSetupResumeListenerState::checkPendingCreditPayment()
{
    if (!useV2Api())
        co_return;
    if (co_await checkStoredCreditPayment(4))
        co_await refreshAfterCreditPayment();
}
