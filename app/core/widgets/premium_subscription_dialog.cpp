#include "app/core/widgets/premium_subscription_dialog.h"

#include "app/core/services/seams.h"
#include "app/core/services/user_info_service.h"

namespace {
std::optional<VideoTypeEnum> contentType(const Video &video)
{
    if (video.video_type && video.video_type->value)
        return video.video_type->value;
    if (video.seriesVideo && video.seriesVideo->video_type)
        return video.seriesVideo->video_type->value;
    return std::nullopt;
}
} // namespace

bool needsPremiumUpsell(const Video &video)
{
    const std::optional<VideoTypeEnum> type = contentType(video);
    if (!type || *type == VideoTypeEnum::free)
        return false;
    try {
        return UserInfoService::isLoggedIn() && !UserInfoService::isPremium();
    } catch (...) {
        return false;
    }
}

QCoro::Task<> showPremiumSubscriptionDialog(QString title, QString message, std::function<void()> onWatchWithAds)
{
    DialogPresenter *presenter = findSeam<DialogPresenter>();
    if (!presenter)
        co_return;
    const QVariantMap properties{{QStringLiteral("title"), title},
                                 {QStringLiteral("message"), message},
                                 {QStringLiteral("watchWithAds"), bool(onWatchWithAds)}};
    const QVariant answer = co_await presenter->showDialog(PremiumSubscriptionDialog::dialogName, properties);
    if (onWatchWithAds && answer.toString() == PremiumSubscriptionDialog::watchWithAdsAnswer)
        onWatchWithAds();
}
