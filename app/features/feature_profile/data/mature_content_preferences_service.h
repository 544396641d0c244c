#pragma once

#include <QString>
#include <QCoro/QCoroTask>

// The local mature-content preferences. Holds nothing itself: every call
// reads or writes the key-value store.
class MatureContentPreferencesService
{
public:
    // The request value of "mature_allowed": "1" when signed out; otherwise
    // "1" when the stored "show_mature_content" is true, 1, "1" or "true",
    // else "0".
    QString matureAllowed() const;
    // The stored "mature_content_onboarding_done" is the boolean true.
    bool onboardingDone() const;
    // Forgets the preferences (at sign-out).
    QCoro::Task<> clear();
};
