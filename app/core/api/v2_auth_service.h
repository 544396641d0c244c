#pragma once

#include "app/core/models/otp_model.h"
#include "app/core/models/user_login_model.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stdexcept>

// A sign-in answer that is not an object, or lacks what a session needs (the
// access token, the refresh token of a code sign-in, the user id). Nothing of
// it is stored.
class IncompleteSignInAnswer : public std::runtime_error
{
public:
    explicit IncompleteSignInAnswer(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// The v2 account service: sign-in (one-time code, Google), the current user,
// the subscription refresh and the entitlement keys it writes for the player,
// downloads, watch parties, the AI assistant and the account page. One
// instance lives in the service registry; it keeps no state between calls.
class V2AuthService
{
public:
    // Reads the system's machine identifier; empty when there is none.
    using MachineIdReader = std::function<QString()>;

    // `machineId` defaults to the platform's reader.
    explicit V2AuthService(MachineIdReader machineId = {});

    // POST "/auth/request-otp": "success" with "OTP sent" when the answer is
    // an object whose "success" is true, else "error" with the Persian
    // failure text. A failed request, an answer that is not JSON included,
    // throws the client's HttpException.
    QCoro::Task<OTPModel> requestOtp(QString phone);

    // POST "/auth/verify-otp" with the device object; saves the login, then
    // marks the pending profile set-up, the sign-in method and the demo phone,
    // and resyncs the catalogue channel (its failure is only logged). An
    // answer that is not an object, or lacks the access token, the refresh
    // token or the user id, throws before anything is saved.
    QCoro::Task<OTPModel> verifyOtp(QString phone, QString code);

    // POST "/auth/google" with the id token, the trimmed display name (only
    // when non-blank) and the device object, then reads the plan from
    // "/subscription" (free on any failure). An answer without an access
    // token or a user id throws before anything is saved.
    QCoro::Task<UserLoginModel> signInWithGoogle(QString displayName, QString idToken);

    // The signed-in user: renames the selected profile when a name is given
    // (PATCH, 12 s per attempt, two attempts), reads "/auth/me" (12 s) and
    // "/subscription" (8 s, entitlements written). Each of the three may fail
    // without failing the call. Throws std::logic_error without a session.
    QCoro::Task<UserLoginModel> fetchCurrentUser(QString displayName);

    // The device object of a sign-in. Resolves the device id (stored, else
    // the machine identifier, else "macos-" and a generated id) and stores a
    // new one before answering.
    QCoro::Task<QJsonObject> devicePayload();
    // {"device_id", "device_type": "tablet", "platform": "ios", "app_version",
    // "push_token" (only when non-empty)}.
    static QJsonObject buildDevicePayload(const QString &deviceId, const QString &appVersion,
                                          const QString &pushToken);

    static inline const QString otpSentMessage = QStringLiteral("OTP sent");
    static inline const QString otpFailedMessage = QStringLiteral("خطا در ارسال کد");
    static inline const QString otpVerifiedMessage = QStringLiteral("Code verified successfully");
    static inline const QString sessionExpiredMessage = QStringLiteral("جلسهٔ ورود منقضی شده. دوباره وارد شوید.");
    static constexpr qint64 profileRenameCapMs = 12000;
    static constexpr int profileRenameAttempts = 2;
    static constexpr qint64 currentUserCapMs = 12000;
    static constexpr qint64 subscriptionCapMs = 8000;

    // Reads the subscription (GET "/subscription", through the registered
    // SubscriptionSource) and writes the entitlements and the streaming
    // flag. Never fails: a failed request leaves every key as it was.
    static QCoro::Task<> syncSubscription();

    // Writes "user_status", "is_premium", "has_direct_download",
    // "time_out_premium", "download_max" and the quota counters from a
    // "/subscription" answer; no subscription in it means the free defaults.
    static QCoro::Task<> applyEntitlements(QVariant body);
    static QCoro::Task<> applyFreeEntitlements();
    // The four quota counters from the quota map, "0" where unknown.
    static QCoro::Task<> writeQuotaCounters(std::optional<QVariantMap> quota);

    // How many titles a user may download when the plan names no usable
    // maximum.
    static constexpr int defaultDownloadMax = 5;

    // The start-up check of the v2 session: nothing without a refresh token;
    // true when the access token is fresh or could be renewed; otherwise
    // whether a session is still stored (false once a refused renewal has
    // cleared it).
    static QCoro::Task<std::optional<bool>> restoreSession();

private:
    QCoro::Task<QString> resolveDeviceId();
    // The steps after a code sign-in saved its login.
    QCoro::Task<> afterPhoneSignIn(QString phone);

    MachineIdReader m_machineId;
};

// Stores "account_sign_in_method": the method trimmed and lower-cased.
QCoro::Task<> saveAccountSignInMethod(QString method);

// After a Google sign-in: the sign-in method "google", the store gate's
// resolution forgotten, and in a store build the gate's question asked again.
QCoro::Task<> markGoogleSignInGate(bool isStoreBuild);
