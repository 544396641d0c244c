#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// The arguments of the profile-completion screen. A phone sign-in carries the
// normalised phone and nothing else; a Google sign-in carries the identity,
// the display name and the account id.
struct SignInParams
{
    QString identity;    // e-mail of a non-phone sign-in; empty for a phone sign-in
    QString phone;       // normalised number of a phone sign-in; empty otherwise
    QString displayName; // the name the identity provider gave
    std::optional<QString> googleToken; // server authorisation code; absent on this platform
    QString googleId;    // Google account id (token subject)
    bool useGoogle = false;
    bool useApple = false;
};

Q_DECLARE_METATYPE(SignInParams)
