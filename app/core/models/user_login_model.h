#pragma once

#include <QJsonObject>
#include <QVariantMap>
#include <QString>

#include <optional>

// The signed-in user as the server describes it. Every field may be absent;
// reading never substitutes defaults.
struct UserLoginModel
{
    std::optional<QString> userTag;
    std::optional<QString> userStatus;     // "premium" or "free"
    std::optional<QString> fullName;
    std::optional<QString> timeOutPremium; // ISO-8601 local-time text of the premium expiry
    std::optional<QString> downloadMax;
    std::optional<QString> userAuth;       // account identity (an e-mail for Google accounts)
    std::optional<QString> pic;            // avatar URL
    std::optional<QString> accessToken;
    std::optional<QString> tokenType;      // "Bearer" in v2 answers
    std::optional<qint64> expiresIn;

    // Strict: a text field holding another JSON type, or an "expires_in" that
    // is not an integer, throws JsonTypeError. "time_out_premium" is read as a
    // flexible date; "download_max" takes the text form of any value.
    static UserLoginModel fromJson(const QVariantMap &json);
    // All ten keys, absent values as null.
    QJsonObject toJson() const;

    bool hasAccessToken() const;
    // "premium" with an expiry later than now; without a readable expiry, the
    // server generation decides (true with the v2 API).
    bool isPremiumActive() const;
    // After a payment: whether the plan became active, or was extended past
    // the expiry stored before the payment began.
    bool isActivatedSincePaymentBaseline() const;
};
