#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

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

    // The plain form a route opened from outside carries (a start route's
    // JSON): "identity", "phone", "displayName", "googleId", "useGoogle",
    // "useApple". Text values only count as text, flags only as booleans.
    static SignInParams fromMap(const QVariantMap &map)
    {
        const auto text = [&map](const char *key) {
            const QVariant value = map.value(QLatin1String(key));
            return value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
        };
        const auto flag = [&map](const char *key) {
            const QVariant value = map.value(QLatin1String(key));
            return value.typeId() == QMetaType::Bool && value.toBool();
        };
        SignInParams params;
        params.identity = text("identity");
        params.phone = text("phone");
        params.displayName = text("displayName");
        params.googleId = text("googleId");
        params.useGoogle = flag("useGoogle");
        params.useApple = flag("useApple");
        return params;
    }
};

Q_DECLARE_METATYPE(SignInParams)
