#pragma once

// The seams of the session, the sign-in and the first screen.
// What a seam is, and findSeam: seams.h.

#include "app/core/services/seams.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

struct UserLoginModel;
struct UserLoginParams;
template<typename T>
class DataState;

// Whether a v2 session exists.
class SessionPresence
{
public:
    static constexpr const char *seamName = "SessionPresence";
    virtual ~SessionPresence() = default;
    virtual bool hasSession() const = 0;
};

// The v2 session at start: true live, false expired, nothing when none is
// stored. Registered with the core services.
class SessionRestore
{
public:
    static constexpr const char *seamName = "SessionRestore";
    virtual ~SessionRestore() = default;
    virtual QCoro::Task<std::optional<bool>> restoreSession() = 0;
    virtual bool hasSession() const = 0;
    virtual QCoro::Task<> clearProfilePin() = 0;
};

// The subscription answer ("/subscription"), as decoded JSON.
class SubscriptionSource
{
public:
    static constexpr const char *seamName = "SubscriptionSource";
    virtual ~SubscriptionSource() = default;
    virtual QCoro::Task<QVariant> fetchSubscription() = 0;
};

// The answer of the mandatory update check at start.
struct StartupUpdateGate
{
    bool blockHome = false;
    // The update record the blocking dialog shows; invalid when none.
    QVariant update;
};

// The mandatory update check and its blocking dialog.
class UpdateGate
{
public:
    static constexpr const char *seamName = "UpdateGate";
    virtual ~UpdateGate() = default;
    virtual QCoro::Task<StartupUpdateGate> startupGate() = 0;
    // True when the dialog keeps the user from going on.
    virtual QCoro::Task<bool> showForceUpdateDialog(QVariant update) = 0;
};

// The store builds' catalogue question and the road to home through it.
class StoreAccessGate
{
public:
    static constexpr const char *seamName = "StoreAccessGate";
    virtual ~StoreAccessGate() = default;
    virtual QCoro::Task<> ensureStoreAccessResolved() = 0;
    virtual void goHome(bool replaceAll) = 0;
};

// A store build's catalogue question answered as the full catalogue (after a
// phone sign-in).
class StoreAccessFullResolution
{
public:
    static constexpr const char *seamName = "StoreAccessFullResolution";
    virtual ~StoreAccessFullResolution() = default;
    virtual QCoro::Task<> resolveStoreAccessAsFull() = 0;
};

// An unfinished first-login profile set-up, resumed at start or on return.
class ProfileSetupResume
{
public:
    static constexpr const char *seamName = "ProfileSetupResume";
    virtual ~ProfileSetupResume() = default;
    virtual QCoro::Task<bool> needsSetup() = 0;
    virtual QCoro::Task<> resume() = 0;
};

// The mature-content preferences pulled from the server, and their first
// question.
class MatureContentPull
{
public:
    static constexpr const char *seamName = "MatureContentPull";
    virtual ~MatureContentPull() = default;
    virtual QCoro::Task<> pullFromServer() = 0;
    virtual bool needsOnboarding() = 0;
    // Replaces the stack with the question.
    virtual void openOnboarding() = 0;
};

// The profiles of the account, for the check of the stored profile; each
// entry a map with "id", "isLocked" and the rest of the profile.
class ProfileCheck
{
public:
    static constexpr const char *seamName = "ProfileCheck";
    virtual ~ProfileCheck() = default;
    virtual QCoro::Task<QVariantList> fetchProfiles() = 0;
};

// The PIN page of a locked profile; replaces the stack.
class ProfilePinPage
{
public:
    static constexpr const char *seamName = "ProfilePinPage";
    virtual ~ProfilePinPage() = default;
    virtual void open(QVariantMap profile) = 0;
};

// The first-login profile set-up learns of a finished sign-in: who signed in
// and how, so the set-up can finish the account later.
class PendingSignInMark
{
public:
    static constexpr const char *seamName = "PendingSignInMark";
    virtual ~PendingSignInMark() = default;
    virtual QCoro::Task<> markPendingSignIn(QString identity, QString method, std::optional<QString> displayName,
                                            bool useGoogle) = 0;
};

// A phone sign-in with the demo phone number switches the account to the
// demo catalogue.
class DemoPhoneMark
{
public:
    static constexpr const char *seamName = "DemoPhoneMark";
    virtual ~DemoPhoneMark() = default;
    virtual QCoro::Task<> markRobotUserForDemoPhone(QString phone) = 0;
};

// The legacy profile read by the first-login profile completion: the
// account's legacy profiles (each the map of one record: "full_name",
// "last_name", "pic", the mature-content fields, ...) or the failure's
// message, and the mature-content fields of one applied locally without
// marking them for upload. Absent: the completion prefills nothing.
class LegacySignInProfile
{
public:
    static constexpr const char *seamName = "LegacySignInProfile";
    virtual ~LegacySignInProfile() = default;
    virtual QCoro::Task<DataState<QVariantList>> getProfile(QString userAuth) = 0;
    virtual QCoro::Task<> applyFromProfile(QVariantMap profile) = 0;
};

// The legacy account read again (the sign-in use case's login), for the
// plans' subscription check outside the v2 interface. Filled by the plans
// row from the sign-in use case; absent, the legacy check reports no answer.
class LegacyAccountLogin
{
public:
    static constexpr const char *seamName = "LegacyAccountLogin";
    virtual ~LegacyAccountLogin() = default;
    virtual QCoro::Task<DataState<UserLoginModel>> login(UserLoginParams params) = 0;
};

// The link dispatcher's Google step: the sign-in flow waiting for its
// browser redirect. Filled by the sign-in; absent, no redirect is awaited
// and such links go on to the next step.
class GoogleSignInRedirect
{
public:
    static constexpr const char *seamName = "GoogleSignInRedirect";
    virtual ~GoogleSignInRedirect() = default;
    // A redirect wait is pending and not finished.
    virtual bool isAwaitingCallback() const = 0;
    // Finishes the pending wait with `uri`, once; nothing without one.
    virtual void completeCallback(const QUrl &uri) = 0;
};
