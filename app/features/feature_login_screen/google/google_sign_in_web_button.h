#pragma once

#include "app/core/models/sign_in_params.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <exception>
#include <stdexcept>

class HttpException;

// An error of a platform's own Google sign-in component (code, message,
// details). This desktop has no such component and never raises one; the
// wording for it is kept for the day one exists.
class GooglePlatformError : public std::runtime_error
{
public:
    GooglePlatformError(QString code, QString message = QString(), QString details = QString());
    QString code;
    QString message;
    QString details;
};

// The Persian text shown for a failed Google sign-in.
QString googleSignInErrorMessage(std::exception_ptr error);
QString googleSignInErrorMessage(const GooglePlatformError &error);
// Any other error, by its text.
QString googleSignInErrorMessage(const QString &errorText);
// A failure of the backend step that is not an HTTP error, by its text.
QString googleBackendErrorText(const QString &errorText);
// A failed backend request.
QString googleBackendHttpErrorText(const HttpException &error);
// Logs the text and shows it as an error snack message.
void showGoogleSignInError(const QString &text);

// Signs in at the service with the Google id token (v2); shows its own
// errors. The legacy interface signs in at the profile completion: true at
// once.
QCoro::Task<bool> signInWithGoogleBackend(QString displayName, QString idToken);
// The backend step after the browser: the backend sign-in, the pending
// profile set-up, then through the store access gate to the profile
// completion screen. False when the backend refused.
QCoro::Task<bool> completeGoogleSignInMacos(QString name, QString email, QString idToken, QString subject);
// Replaces the page `fromId` and those above it by the profile completion
// screen with `params`; the whole stack when `fromId` is not on it.
void replaceWithProfileCompletion(int fromId, const SignInParams &params);

// The Google button of the sign-in page: a press runs the browser sign-in
// and the backend step; the button is disabled while they run.
class GoogleSignInWebButtonController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY signingInChanged)

public:
    explicit GoogleSignInWebButtonController(QObject *parent = nullptr);

    bool signingIn() const { return m_signingIn; }

    // The press: nothing while a sign-in runs.
    Q_INVOKABLE void press();
    QCoro::Task<> _handleSignIn();

    static inline const QString cancelledByUserText = QStringLiteral("لغو ورود توسط کاربر");
    static inline const QString noIdTokenText =
        QStringLiteral("توکن گوگل دریافت نشد. اپ را کامل ببندید و دوباره تلاش کنید.");
    static inline const QString genericFailureText = QStringLiteral("خطا در ورود با گوگل");

Q_SIGNALS:
    void signingInChanged();

private:
    // The browser flow, then the backend step with its tokens. The button
    // gone by the time the tokens arrive ends the flow there.
    QCoro::Task<> _signInWithMacosOAuth();
    void setSigningIn(bool signingIn);

    bool m_signingIn = false;
};
