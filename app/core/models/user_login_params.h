#pragma once

#include <QString>

#include <optional>

// The request of the log-in operation. The legacy log-in sends each field
// under the form key given beside it; in v2 only fullName is used (the new
// name of the active profile).
struct UserLoginParams
{
    QString fullName;     // "full_name"
    QString userAuth;     // "user_auth": e-mail for Google, empty for a phone sign-in
    QString googleId;     // "google_id"
    QString googleToken;  // "google_token"
    QString signInMethod; // "sign_in_method": "google", "apple" or "phone_number"
    QString userTag;      // "user_tag"
    std::optional<QString> profilePic;        // picked image file path, multipart part "pic"
    std::optional<QString> notificationToken; // "notification_token"
};
