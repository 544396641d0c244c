#include "features/feature_video_player/data/models/playback_failure.h"

#include <QStringList>

QString playbackFailureDefaultLabel(PlaybackFailureAction action)
{
    switch (action) {
    case PlaybackFailureAction::retry: return QStringLiteral("تلاش مجدد");
    case PlaybackFailureAction::login: return QStringLiteral("ورود به حساب");
    case PlaybackFailureAction::subscription: return QStringLiteral("خرید اشتراک");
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
    if (code) {
        static const QStringList signIn = {QStringLiteral("AUTH_REQUIRED"), QStringLiteral("ACCESS_TOKEN_EXPIRED"), QStringLiteral("REFRESH_TOKEN_EXPIRED"), QStringLiteral("REFRESH_TOKEN_REUSED"), QStringLiteral("SESSION_REVOKED"), QStringLiteral("PROFILE_REQUIRED")};
        if (signIn.contains(c))
            return {QStringLiteral("برای تماشا باید وارد حساب کاربری شوید."), A::login, std::nullopt, std::nullopt};
        if (c == QLatin1String("SUBSCRIPTION_REQUIRED"))
            return {QStringLiteral("برای تماشای این محتوا اشتراک فعال لازم است."), A::subscription, std::nullopt, c};
        if (c == QLatin1String("PIN_INVALID") || c == QLatin1String("PROFILE_LOCKED"))
            return {QStringLiteral("پروفایل قفل است. ابتدا PIN را وارد کنید."), A::goBack, QStringLiteral("بازگشت"), std::nullopt};
        if (c == QLatin1String("DEVICE_LIMIT_REACHED"))
            return {QStringLiteral("این دستگاه برای پخش مجاز نیست یا سقف دستگاههای مجاز پر شده است."), A::goBack, QStringLiteral("بازگشت"), std::nullopt};
        if (c == QLatin1String("CONCURRENT_STREAM_LIMIT_REACHED"))
            return {QStringLiteral("سقف پخش همزمان پر شده. اگر جایی باز مانده، چند دقیقه صبر کنید یا از دستگاه دیگر خارج شوید."), A::goBack, std::nullopt, std::nullopt};
        if (c == QLatin1String("CONTENT_NOT_ALLOWED_FOR_KIDS"))
            return {QStringLiteral("این محتوا برای پروفایل کودک مجاز نیست."), A::goBack, std::nullopt, std::nullopt};
        if (c == QLatin1String("CONTENT_NOT_AVAILABLE"))
            return {QStringLiteral("فایل پخش این محتوا در دسترس نیست."), A::goBack, std::nullopt, std::nullopt};
        if (c == QLatin1String("QUALITY_NOT_ALLOWED"))
            return {QStringLiteral("کیفیت انتخابشده با اشتراک شما سازگار نیست."), A::subscription, std::nullopt, c};
    }
    if (status == 401)
        return {QStringLiteral("نشست شما منقضی شده. لطفاً دوباره وارد شوید."), A::login, std::nullopt, std::nullopt};
    if (status == 403)
        return {QStringLiteral("دسترسی به پخش این محتوا مجاز نیست. اشتراک یا ورود را بررسی کنید."), A::subscription, std::nullopt, code};
    return {QStringLiteral("امکان شروع پخش وجود ندارد. لطفاً دوباره تلاش کنید."), A::retry, std::nullopt, std::nullopt};
}
