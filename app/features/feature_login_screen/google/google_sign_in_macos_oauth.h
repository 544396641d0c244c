#pragma once

#include "app/core/services/seams_session.h"
#include "toolkit/async.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// What a finished Google sign-in in the browser gives: the tokens of the
// token answer and the claims of the id token (not verified here: the
// backend checks the token).
struct GoogleOAuthTokens
{
    QString idToken;     // never empty
    QString accessToken; // empty when the answer has none
    QString email;
    QString name;
    QString subject;
    std::optional<QString> picture;
};

// The flow's settings, read from the dotenv file at every sign-in.
struct GoogleOAuthSettings
{
    QString clientId;
    QString redirectScheme;
    QString authorizationEndpoint;
    QString tokenEndpoint;

    // "<scheme>:/oauth2callback".
    QString redirectUri() const { return redirectScheme + QStringLiteral(":/oauth2callback"); }
    static GoogleOAuthSettings current();
};

// Google sign-in in the system browser: the authorization-code flow with
// PKCE (S256). The browser comes back on the redirect scheme; the desktop
// starts the program with that link, which reaches the running app as an
// opened link and is handed to completeCallback by the link dispatcher.
//
// One redirect wait at most exists in the app, held by the registered
// redirect step: a new wait ends the old one with `cancelledText`; without a
// step no redirect can come, and a wait fails at once with that text.
// Everything runs on the UI event loop.
class GoogleSignInMacosOAuth
{
public:
    // `length` characters of the unreserved set (66), drawn with the
    // system's secure generator.
    static QString randomUrlSafeString(int length);
    // SHA-256 of the verifier's UTF-8 bytes in base64url, without "=".
    static QString codeChallenge(const QString &verifier);

    // Ends any pending wait and starts a new one; the redirect URI, or a
    // TimeoutException after 300 s of the platform clock.
    static QCoro::Task<QUrl> awaitCallback();
    // Empties the slot; a wait still open fails with `cancelledText`.
    static void cancelPendingCallback();
    // Finishes the pending wait with `uri`, once; nothing without one.
    static void completeCallback(const QUrl &uri);
    static bool isAwaitingCallback();

    // The id token's payload as a map; empty when it is not a JSON object.
    static QVariantMap decodeJwtPayload(const QString &token);

    // The whole flow. Nothing when the user declined on Google's page or no
    // redirect came within 300 s; throws on every other failure, the
    // pending wait ended first.
    static QCoro::Task<std::optional<GoogleOAuthTokens>> signIn();

    static constexpr qint64 callbackTimeoutMs = 300 * 1000;
    static constexpr int tokenExchangeTimeoutMs = 30 * 1000;
    static inline const QString scope = QStringLiteral("openid email profile");

    static inline const QString cancelledText = QStringLiteral("ورود گوگل لغو شد");
    static inline const QString browserFailedText = QStringLiteral("مرورگر برای ورود گوگل باز نشد");
    static inline const QString badStateText = QStringLiteral("state نامعتبر در پاسخ گوگل");
    static inline const QString noCodeText = QStringLiteral("کد تأیید گوگل دریافت نشد");
    static inline const QString emptyTokenAnswerText = QStringLiteral("پاسخ خالی از سرور توکن گوگل");
    static inline const QString noIdTokenText = QStringLiteral("id_token از گوگل دریافت نشد");

private:
    // The authorization endpoint with its query, in the order Google's
    // examples give it.
    static QUrl authorizationUrl(const GoogleOAuthSettings &settings, const QString &challenge, const QString &state);
    // The code for tokens at the token endpoint, on a client of its own.
    static QCoro::Task<QJsonObject> exchangeCode(GoogleOAuthSettings settings, QString code, QString verifier);
    // The flow after the wait has started; the caller ends the wait on a
    // failure.
    static QCoro::Task<std::optional<GoogleOAuthTokens>> runFlow(GoogleOAuthSettings settings);
};

// The link dispatcher's step for the redirect, registered by the sign-in. It
// holds the app's one redirect wait, which GoogleSignInMacosOAuth's wait
// functions reach through the registry; a wait still open when the step goes
// ends as cancelled.
class GoogleSignInRedirectStep : public GoogleSignInRedirect
{
public:
    GoogleSignInRedirectStep() = default;
    ~GoogleSignInRedirectStep() override;
    GoogleSignInRedirectStep(const GoogleSignInRedirectStep &) = delete;
    GoogleSignInRedirectStep &operator=(const GoogleSignInRedirectStep &) = delete;

    bool isAwaitingCallback() const override;
    void completeCallback(const QUrl &uri) override;
    QCoro::Task<QUrl> awaitCallback();
    void cancelPendingCallback();

private:
    std::shared_ptr<detail::SharedState<QUrl>> m_pending;
};
