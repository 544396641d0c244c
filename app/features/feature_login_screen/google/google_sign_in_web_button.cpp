/*
 * Carries a press of the Google button from the browser sign-in to the profile completion screen,
 * and words failures on the way as Persian snack messages. The controller awaits the browser flow
 * for the tokens, then hands them to free functions that sign in at the backend, mark the profile
 * set-up as pending and navigate once the store gate lets them. A failed backend request is shown
 * inside that step and comes back as false; other exceptions reach the controller's handlers. The
 * controller may be deleted during an await, so it is watched through a QPointer.
 */
#include "app/features/feature_login_screen/google/google_sign_in_web_button.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/profile_setup_guard.h"
#include "app/core/services/seams_session.h"
#include "app/core/utils/store_access_gate_navigation.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_login_screen/google/google_sign_in_macos_oauth.h"
#include "platform/debug_log.h"
#include "platform/http_exception.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QPointer>
#include <QVariantList>

namespace {
const QString kGoogleMethod = QStringLiteral("google");

void showGoogleSnack(const QString &text, AlertMode mode)
{
    MySnackBar::Options options;
    options.mode = mode;
    MySnackBar::show(text, options);
}
} // namespace

// The base class is initialised before the fields, so the text for what() is built while both
// parameters still hold their values; only then are they moved.
GooglePlatformError::GooglePlatformError(QString code, QString message, QString details)
    : std::runtime_error((code + QLatin1Char(' ') + message).toStdString()), code(std::move(code)),
      message(std::move(message)), details(std::move(details))
{
}

QString googleSignInErrorMessage(const GooglePlatformError &error)
{
    // Matching runs on lower-cased text. The joined string lets a marker count whether it stands
    // in the code, the message or the details.
    const QString code = error.code.toLower();
    const QString combined = code + QLatin1Char(' ') + error.message.toLower() + QLatin1Char(' ')
                             + error.details.toLower();
    // Tested first, so a sign_in_failed error whose details name the keychain gets this text even
    // when a 10 occurs in it too.
    if (combined.contains(QLatin1String("osstatus")) || combined.contains(QLatin1String("keychain"))
        || combined.contains(QLatin1String("errsec")))
        return QStringLiteral("خطا در Keychain گوگل روی macOS. اپ را کامل ببندید و دوباره بیلد کنید.\nجزئیات: ")
               + (error.message.isEmpty() ? error.code : error.message);
    // The code must match exactly, while 10 may stand in any of the three parts: sign_in_failed
    // with the message "ApiException: 10" ends here, the same message under another code goes on
    // to the cases below.
    if (code == QLatin1String("sign_in_failed") && combined.contains(QLatin1String("10")))
        return QStringLiteral(
            "تنظیمات OAuth اندروید اشتباه است (SHA-1 یا Client ID). Firebase Console را بررسی کنید.");
    if (code == QLatin1String("sign_in_canceled") || combined.contains(QLatin1String("canceled")))
        return GoogleSignInWebButtonController::cancelledByUserText;
    if (!error.message.isEmpty())
        return QStringLiteral("خطا در ورود با گوگل: ") + error.message;
    // Reached only with an empty message. The code is the lower-cased copy, so Some_Error is shown
    // as (some_error).
    return QStringLiteral("خطا در ورود با گوگل (") + code + QLatin1Char(')');
}

QString googleSignInErrorMessage(const QString &errorText)
{
    const QString t = errorText.toLower();
    if (t.contains(QLatin1String("popup_blocked_by_browser")))
        return QStringLiteral("پاپ‌آپ مسدود شده است. لطفاً پاپ‌آپ‌ها را فعال کنید");
    if (t.contains(QLatin1String("popup_closed_by_user")))
        return GoogleSignInWebButtonController::cancelledByUserText;
    if (t.contains(QLatin1String("network_error")) || t.contains(QLatin1String("network")))
        return QStringLiteral("خطا در اتصال به شبکه");
    // The test is negative: text with neither marker leaves here with the OAuth or the generic
    // wording, and only text naming permission_denied or the People API reaches the last line. The
    // network test above wins over both, so "permission_denied: network" is worded as a network
    // failure.
    if (!t.contains(QLatin1String("permission_denied")) && !t.contains(QLatin1String("people api")))
        return t.contains(QLatin1String("oauth")) ? QStringLiteral("خطا در تنظیمات OAuth. لطفاً دوباره تلاش کنید")
                                                  : GoogleSignInWebButtonController::genericFailureText;
    return QStringLiteral("People API فعال نیست. لطفاً آن را در Google Cloud Console فعال کنید");
}

// Rethrows to recover the concrete type: a platform error is worded by its code, message and
// details, anything else by its description. The pointer must not be null, since rethrowing a null
// one is undefined; the callers here test it first.
QString googleSignInErrorMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const GooglePlatformError &platform) {
        return googleSignInErrorMessage(platform);
    } catch (...) {
        return googleSignInErrorMessage(describeException(std::current_exception()));
    }
}

QString googleBackendErrorText(const QString &errorText)
{
    if (errorText.contains(QLatin1String("LunaveoApiClient not initialized")))
        return QStringLiteral("برنامه هنوز آماده نشده. چند ثانیه صبر کنید و دوباره تلاش کنید.");
    if (!errorText.contains(QLatin1String("Blocked insecure")) && !errorText.contains(QLatin1String("disallowed host")))
        return GoogleSignInWebButtonController::genericFailureText;
    return QStringLiteral("آدرس سرور API نامعتبر است. اپ را یک‌بار ببندید و دوباره باز کنید.");
}

// The server's own message comes first, then a fixed text for connection trouble, then the
// exception's message, and the generic text last. A timeout whose answer still carries a message
// therefore shows that message.
QString googleBackendHttpErrorText(const HttpException &error)
{
    const QVariant data = error.responseData();
    if (data.typeId() == QMetaType::QVariantMap) {
        const QVariant message = data.toMap().value(QStringLiteral("message"));
        // A message may be a list with one entry per problem: ["a", "b"] becomes two lines in one
        // snack.
        if (message.typeId() == QMetaType::QVariantList) {
            QStringList lines;
            for (const QVariant &line : message.toList())
                lines << line.toString();
            return lines.join(QLatin1Char('\n'));
        }
        if (message.isValid() && !message.isNull())
            return message.toString();
    }
    switch (error.kind()) {
    case HttpErrorKind::connectionError:
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::receiveTimeout:
    case HttpErrorKind::sendTimeout:
        return QStringLiteral("اتصال به سرور برقرار نشد. اینترنت یا فیلترشکن را بررسی کنید.");
    default:
        break;
    }
    const QString own = error.message().trimmed();
    return own.isEmpty() ? GoogleSignInWebButtonController::genericFailureText : own;
}

void showGoogleSignInError(const QString &text)
{
    logWarning(QStringLiteral("GoogleSignIn: ") + text);
    showGoogleSnack(text, AlertMode::error);
}

QCoro::Task<bool> signInWithGoogleBackend(QString displayName, QString idToken)
{
    // Stands before the token test, so with the legacy interface an empty id token passes here as
    // well.
    if (!useV2Api())
        co_return true;
    if (idToken.isEmpty()) {
        showGoogleSignInError(GoogleSignInWebButtonController::noIdTokenText);
        co_return false;
    }
    QString failure;
    try {
        // The order matters: the client is set up and its base address refreshed before the
        // sign-in request goes out. The lookups stand inside the try, so an exception from them
        // also ends as an error text and false.
        LunaveoApiClient &client = locator().get<LunaveoApiClient>();
        co_await client.init();
        co_await client.refreshBaseUrl();
        co_await locator().get<V2AuthService>().signInWithGoogle(displayName, idToken);
        co_return true;
    } catch (const HttpException &error) {
        failure = googleBackendHttpErrorText(error);
    } catch (...) {
        failure = googleBackendErrorText(describeException(std::current_exception()));
    }
    showGoogleSignInError(failure);
    co_return false;
}

// The replacement is tried first to keep the pages below the given one; when the router refuses
// it, the stack is cleared so that the screen opens all the same.
void replaceWithProfileCompletion(int fromId, const SignInParams &params)
{
    const QString screen = ProfileSetupGuard::signInProfileScreen;
    const QVariant arguments = QVariant::fromValue(params);
    Router &router = Router::instance();
    if (!router.replaceWithScreen(fromId, QLatin1Char('/') + screen, screen, arguments))
        router.pushAndRemoveAll(screen, screen, arguments);
}

QCoro::Task<bool> completeGoogleSignInMacos(QString name, QString email, QString idToken, QString subject)
{
    const bool signedIn = co_await signInWithGoogleBackend(name, idToken);
    if (!signedIn)
        co_return false;
    // The mark is awaited before the gate, so it is already set while the user is still held up
    // there. Without a registered mark the flow goes on.
    if (PendingSignInMark *mark = findSeam<PendingSignInMark>())
        co_await mark->markPendingSignIn(email, kGoogleMethod, name, true);
    // The id token goes with the completion (kept in memory only): the
    // legacy interface checks it there. A completion resumed after a
    // restart has none, and the user signs in again.
    SignInParams params;
    params.identity = email;
    params.displayName = name;
    params.googleId = subject;
    params.googleToken = idToken;
    params.useGoogle = true;
    // The parameters are captured by value because the callback must not depend on this
    // coroutine's frame, which may be gone when the gate lets it run. The true returned below
    // means that the backend step succeeded, not that the completion screen is open.
    locator().get<StoreAccessGateNavigation>().runAfterGate([params] {
        // The page on top then: the sign-in page, or the gate screen.
        const RouteEntry *top = Router::instance().current();
        replaceWithProfileCompletion(top ? top->id : 0, params);
    });
    co_return true;
}

GoogleSignInWebButtonController::GoogleSignInWebButtonController(QObject *parent) : QObject(parent) {}

void GoogleSignInWebButtonController::setSigningIn(bool signingIn)
{
    if (m_signingIn == signingIn)
        return;
    m_signingIn = signingIn;
    Q_EMIT signingInChanged();
}

void GoogleSignInWebButtonController::press() { startDetached(_handleSignIn(), QStringLiteral("[Google] sign-in")); }

QCoro::Task<> GoogleSignInWebButtonController::_handleSignIn()
{
    // Nothing suspends between this test and setting the flag, so a second press on the same event
    // loop finds it set and ends at once.
    if (m_signingIn)
        co_return;
    setSigningIn(true);
    QPointer<GoogleSignInWebButtonController> self(this);
    std::exception_ptr escaped;
    try {
        co_await _signInWithMacosOAuth();
    } catch (...) {
        escaped = std::current_exception();
    }
    // The inner flow reports its own failures, so only an exception that escapes its handling
    // arrives here. Logging needs no controller and happens even when the page is gone; the snack
    // is tied to the page.
    if (escaped) {
        logWarning(QStringLiteral("Google Sign-In Error: ") + describeException(escaped));
        if (self)
            showGoogleSnack(googleSignInErrorMessage(escaped), AlertMode::error);
    }
    // Runs after success, cancellation and failure alike, because the exception was stored rather
    // than passed on; otherwise the button would stay disabled.
    if (self)
        self->setSigningIn(false);
}

QCoro::Task<> GoogleSignInWebButtonController::_signInWithMacosOAuth()
{
    QPointer<GoogleSignInWebButtonController> self(this);
    std::exception_ptr failure;
    try {
        const std::optional<GoogleOAuthTokens> tokens = co_await GoogleSignInMacosOAuth::signIn();
        // Tested before the backend step, so tokens that arrive after the page has closed start no
        // session and open no screen.
        if (!self) {
            logWarning(QStringLiteral("Google macOS OAuth error: the sign-in page closed before the tokens came"));
            co_return;
        }
        // No tokens stands for a refusal on Google's page as well as for the 300 s limit, so both
        // get the same cancellation warning.
        if (!tokens) {
            showGoogleSnack(cancelledByUserText, AlertMode::warning);
            co_return;
        }
        const GoogleOAuthTokens got = *tokens;
        // The result is not needed here: on false the error has already been shown. The awaited
        // function uses nothing of this object, so it can finish after the controller is deleted.
        co_await completeGoogleSignInMacos(got.name, got.email, got.idToken, got.subject);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logWarning(QStringLiteral("Google macOS OAuth error: ") + describeException(failure));
        if (self)
            showGoogleSnack(googleSignInErrorMessage(failure), AlertMode::error);
    }
}
