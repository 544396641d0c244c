#pragma once

#include <QString>
#include <QVariant>
#include <QCoro/QCoroTask>

#include <optional>

// The signed-in user's tag, as stored.
struct UserInfoModel
{
    std::optional<QString> userTag;
};

// Reads login, premium and download-count state from the key-value store.
// Holds no state of its own; every answer is immediate.
class UserInfoService
{
public:
    // v2: the session exists. Legacy: the session, or either login flag.
    static bool isLoggedIn();
    // A "free" or "free_user" status is never premium; otherwise a readable
    // "time_out_premium" decides; otherwise "is_premium".
    static bool isPremium();
    static UserInfoModel getUserInfo();
    static int downloadedItemCount();
    // One download fewer for a user who is not premium, never below zero.
    static QCoro::Task<> decrementDownloadedItems();
};

// Whether playback may start for a profile: legacy, signed in; v2, a session
// with a selected profile and a device id (a missing device id is created).
bool hasProfileSession();

// Before a title opens: true when playback may go on; otherwise starts the
// profile set-up (session without a profile) or opens the sign-in page.
bool ensureSignedIn(bool skipCheck = false);

// Stores the ISO text of a lenient date under "time_out_premium", or removes
// the key when the value does not read as a date.
QCoro::Task<> storePremiumExpiry(QVariant value);
