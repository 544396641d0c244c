#pragma once

#include <QString>
#include <QCoro/QCoroTask>

// Where a finished first sign-in goes.
class MatureContentNavigation
{
public:
    static inline const QString successMessage = QStringLiteral("با موفقیت وارد شدید");
    // Shown directly, with "/" + its name as route name.
    static inline const QString onboardingScreen = QStringLiteral("MatureContentOnboardingScreen");

    // v2 and signed in: the profile choice through the store access gate;
    // otherwise the mature-content question when it is due; otherwise home
    // through the gate. Both gate roads show the success message.
    static void afterSignInCompleted();
    // Signed in, and the question was never answered on this device.
    static bool needsOnboarding();
    // After a profile is chosen: when signed in, the server's preferences are
    // pulled (no time limit); then the question when it is still due (the
    // stack replaced), else home through the store access gate.
    static QCoro::Task<> afterProfileSelected();
    // Replaces every page with the mature-content question.
    static void openOnboarding();
    // Replaces every page with the profile choice page.
    static void openProfileChoose();
};
