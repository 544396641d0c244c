/*
 * Turns whatever stops playback from starting into one message and one button action, and carries
 * that action out. Exceptions enter through fromError, which reads a code and a message from an
 * HTTP body and lets fromCode pick the failure. The server's message, a time-out or a lost
 * connection can then replace that pick. Retry is the fallback throughout, so an error that
 * nothing recognises still gives a failure that can be shown.
 */
#include "app/features/feature_video_player/data/models/playback_failure.h"

#include "app/core/routes/app_routes.h"
#include "app/core/services/seams_messages.h"
#include "toolkit/router.h"

#include "platform/http_exception.h"
#include "platform/json_value.h"

#include <QStringList>
#include <stdexcept>

QString playbackFailureDefaultLabel(PlaybackFailureAction action)
{
    switch (action) {
    case PlaybackFailureAction::retry: return QStringLiteral("تلاش مجدد");
    case PlaybackFailureAction::login: return QStringLiteral("ورود به حساب");
    case PlaybackFailureAction::subscription: return QStringLiteral("خرید اشتراک");
    // Leaves the switch for the shared return below, which also gives a value outside the
    // enumerators a label.
    case PlaybackFailureAction::goBack: break;
    }
    return QStringLiteral("بازگشت");
}

QString PlaybackFailure::buttonLabel() const
{
    if (actionLabel && !actionLabel->isEmpty())
        return *actionLabel;
    return playbackFailureDefaultLabel(action);
}

PlaybackFailure PlaybackFailure::fromCode(const std::optional<QString> &code, std::optional<int> status)
{
    using A = PlaybackFailureAction;
    const QString c = code.value_or(QString());
    // A code that none of these groups knows is not dropped at once: the status decides next. An
    // unknown code with status 403 gives the subscription failure carrying that code, and with
    // status 500 the generic retry.
    if (code) {
        static const QStringList signIn = {QStringLiteral("AUTH_REQUIRED"), QStringLiteral("ACCESS_TOKEN_EXPIRED"), QStringLiteral("REFRESH_TOKEN_EXPIRED"), QStringLiteral("REFRESH_TOKEN_REUSED"), QStringLiteral("SESSION_REVOKED"), QStringLiteral("PROFILE_REQUIRED")};
        if (signIn.contains(c))
            return {QStringLiteral("برای تماشا باید وارد حساب کاربری شوید."), A::login, std::nullopt, std::nullopt};
        if (c == QLatin1String("SUBSCRIPTION_REQUIRED"))
            return {QStringLiteral("برای تماشای این محتوا اشتراک فعال لازم است."), A::subscription, std::nullopt, c};
        if (c == QLatin1String("PIN_INVALID") || c == QLatin1String("PROFILE_LOCKED"))
            return {QStringLiteral("پروفایل قفل است. ابتدا PIN را وارد کنید."), A::goBack, QStringLiteral("بازگشت"), std::nullopt};
        if (c == QLatin1String("DEVICE_LIMIT_REACHED"))
            return {QStringLiteral("این دستگاه برای پخش مجاز نیست یا سقف دستگاه‌های مجاز پر شده است."), A::goBack, QStringLiteral("بازگشت"), std::nullopt};
        if (c == QLatin1String("CONCURRENT_STREAM_LIMIT_REACHED"))
            return {QStringLiteral("سقف پخش همزمان پر شده. اگر جایی باز مانده، چند دقیقه صبر کنید یا از دستگاه دیگر خارج شوید."), A::goBack, std::nullopt, std::nullopt};
        if (c == QLatin1String("CONTENT_NOT_ALLOWED_FOR_KIDS"))
            return {QStringLiteral("این محتوا برای پروفایل کودک مجاز نیست."), A::goBack, std::nullopt, std::nullopt};
        if (c == QLatin1String("CONTENT_NOT_AVAILABLE"))
            return {QStringLiteral("فایل پخش این محتوا در دسترس نیست."), A::goBack, std::nullopt, std::nullopt};
        if (c == QLatin1String("QUALITY_NOT_ALLOWED"))
            return {QStringLiteral("کیفیت انتخاب‌شده با اشتراک شما سازگار نیست."), A::subscription, std::nullopt, c};
    }
    // An absent status equals no number, so it passes both checks and ends in the retry failure.
    if (status == 401)
        return {QStringLiteral("نشست شما منقضی شده. لطفاً دوباره وارد شوید."), A::login, std::nullopt, std::nullopt};
    if (status == 403)
        return {QStringLiteral("دسترسی به پخش این محتوا مجاز نیست. اشتراک یا ورود را بررسی کنید."), A::subscription, std::nullopt, code};
    return {QStringLiteral("امکان شروع پخش وجود ندارد. لطفاً دوباره تلاش کنید."), A::retry, std::nullopt, std::nullopt};
}

namespace {
// Reads a JSON text, number or boolean as text. Any other kind gives nothing, which lets the
// caller tell a field without a usable value from one with it and try another field.
std::optional<QString> textOf(const QVariant &value)
{
    switch (JsonValue::kindOf(value)) {
    case JsonValue::Kind::Text:
        return value.toString();
    case JsonValue::Kind::Integer:
    case JsonValue::Kind::Real:
        // 17 significant digits carry a double over without loss: 42 gives "42", while 0.1 gives
        // "0.10000000000000001".
        return QString::number(value.toDouble(), 'g', 17);
    case JsonValue::Kind::Boolean:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return std::nullopt;
    }
}

PlaybackFailure loginFailure()
{
    return PlaybackFailure{QStringLiteral("برای تماشا باید وارد حساب کاربری شوید."), PlaybackFailureAction::login,
                           std::nullopt, std::nullopt};
}

PlaybackFailure retryFailure(const QString &message)
{
    return PlaybackFailure{message, PlaybackFailureAction::retry, std::nullopt, std::nullopt};
}
} // namespace

PlaybackFailure PlaybackFailure::fromError(std::exception_ptr error)
{
    try {
        // std::rethrow_exception must not be given a null pointer. A null error skips the handlers
        // and reaches the generic failure at the end.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::logic_error &stateError) {
        const QString message = QString::fromUtf8(stateError.what());
        // The wording is all there is to go by here. Rewording such a message where it is thrown
        // can turn the sign-in failure into a retry that shows the raw text.
        if (message.contains(QStringLiteral("Profile or device not set")) || message.contains(QStringLiteral("پروفایل"))
            || message.contains(QStringLiteral("دستگاه")))
            return loginFailure();
        if (!message.isEmpty())
            return retryFailure(message);
        return retryFailure(QStringLiteral("امکان شروع پخش وجود ندارد."));
    } catch (const HttpException &httpError) {
        std::optional<QString> code;
        std::optional<QString> serverMessage;
        const QVariant body = httpError.responseData();
        if (JsonValue::kindOf(body) == JsonValue::Kind::Map) {
            const QVariantMap object = body.toMap();
            // The two spellings are tried in turn: errorCode is read only when error_code gives no
            // text.
            code = textOf(object.value(QStringLiteral("error_code")));
            if (!code)
                code = textOf(object.value(QStringLiteral("errorCode")));
            // Kept apart from the code, because it is used only when the server sent no code. An
            // empty message counts as none.
            const auto message = textOf(object.value(QStringLiteral("message")));
            if (message && !message->isEmpty())
                serverMessage = message;
        }
        const PlaybackFailure failure = fromCode(code, httpError.statusCode());
        // The server's own words are shown only when it sent no code and the status gave no better
        // action. A 500 with just a message shows that message, while a 401 keeps the sign-in text
        // and button.
        if (!code && serverMessage && failure.action == PlaybackFailureAction::retry)
            return retryFailure(*serverMessage);
        // A time-out or lost connection is checked after the server's message but before the pick
        // is returned, so it replaces even a sign-in or subscription failure with a retry.
        if (httpError.kind() == HttpErrorKind::connectionTimeout || httpError.kind() == HttpErrorKind::receiveTimeout)
            return retryFailure(QStringLiteral("اتصال به سرور زمان‌بر شد. دوباره تلاش کنید."));
        if (httpError.kind() == HttpErrorKind::connectionError)
            return retryFailure(QStringLiteral("اتصال اینترنت شما قطع شده است. در حال تلاش برای اتصال مجدد..."));
        return failure;
    } catch (...) {
    }
    // Reached by a null error and by exceptions of any other type, which the empty handler above
    // swallows.
    return retryFailure(QStringLiteral("امکان شروع پخش وجود ندارد."));
}

void PlaybackFailure::runAction() const
{
    auto &router = Router::instance();
    switch (action) {
    case PlaybackFailureAction::login:
        if (router.currentRoute() != AppRoutes::loginScreen)
            router.toNamed(AppRoutes::loginScreen);
        return;
    case PlaybackFailureAction::subscription:
        router.toNamed(AppRoutes::plans);
        return;
    case PlaybackFailureAction::retry:
    case PlaybackFailureAction::goBack:
        // Neither retrying nor going back is performed here; the message is only shown. When no
        // UserMessages is found, nothing happens.
        if (UserMessages *messages = findSeam<UserMessages>())
            messages->showTitled(QStringLiteral("خطا"), message);
        return;
    }
}
