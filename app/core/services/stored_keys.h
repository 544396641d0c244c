#pragma once

#include <QString>

// Names of the key-value store entries that several parts of the app read or
// write. The names are the stored files' own and never change.
namespace StoredKeys {
// Sign-in state of either server generation.
inline const QString logined = QStringLiteral("logined");
inline const QString userLogined = QStringLiteral("user_logined");
inline const QString authorized = QStringLiteral("Authorizedd");
inline const QString userTag = QStringLiteral("user_tag");
inline const QString userAuth = QStringLiteral("user_auth");
inline const QString fullName = QStringLiteral("fullName");
inline const QString userProfile = QStringLiteral("user_profile");

// The v2 session's plain ids and flags.
inline const QString v2ProfileId = QStringLiteral("v2_profile_id");
// The lock flag and type last seen for the stored profile, for the
// placeholder shown while the profile list cannot be loaded.
inline const QString v2ProfileLocked = QStringLiteral("v2_profile_locked");
inline const QString v2ProfileType = QStringLiteral("v2_profile_type");
inline const QString v2DeviceId = QStringLiteral("v2_device_id");
inline const QString v2UserId = QStringLiteral("v2_user_id");
inline const QString v2SessionPresent = QStringLiteral("v2_session_present");
inline const QString v2RefreshToken = QStringLiteral("v2_refresh_token");

// Plan and entitlements.
inline const QString userStatus = QStringLiteral("user_status");
inline const QString isPremium = QStringLiteral("is_premium");
inline const QString premiumUntil = QStringLiteral("time_out_premium");
inline const QString downloadMax = QStringLiteral("download_max");

// Addressing and configuration.
inline const QString activeApiBaseUrl = QStringLiteral("active_api_base_url");
inline const QString apiBaseUrl = QStringLiteral("api_base_url");
inline const QString remoteConfig = QStringLiteral("config");
inline const QString runtimeIsStoreBuild = QStringLiteral("runtime_is_store_build");

// First run.
inline const QString notFirstTime = QStringLiteral("isNotFirestTime");
} // namespace StoredKeys
