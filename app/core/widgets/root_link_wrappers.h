#pragma once

#include "app/core/services/app_lifecycle.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

// The root wrapper that starts the opened-links dispatch once the first
// frame is out. It draws nothing of its own.
class DeepLinkAppBootstrapState : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DeepLinkAppBootstrapState(QQuickItem *parent = nullptr);

protected:
    void componentComplete() override;
};

// The root wrapper that, each time the app comes back to the front, resumes
// a profile set-up left unfinished and asks about a pending AI-credit
// payment. It draws nothing of its own.
class ProfileSetupResumeListenerState : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ProfileSetupResumeListenerState(QQuickItem *parent = nullptr);

    // A lifecycle change: "resumed" starts both checks, in that order.
    void onLifecycle(AppLifecycleState state);

    // v2 only: after the start-up, unless a sign-in screen is showing, the
    // set-up resumes when it is still needed.
    static QCoro::Task<> resumeProfileSetupIfNeeded();
    // The current route names a sign-in, onboarding, store gate or profile
    // choice screen (lower-cased).
    static bool isOnSignInFlowRoute();
    // v2 only: the stored AI-credit payment asked about (4 attempts) and,
    // once paid, every balance read again.
    static QCoro::Task<> checkPendingCreditPayment();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    DesktopLifecycleObserver m_lifecycle;
};
