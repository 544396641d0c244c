/*
 * Decides whether a title calls for the subscription offer, shows the offer as a dialog and acts
 * on the answer. The decision and the dialog are separate calls, so the caller joins them. The
 * dialog answers with a text, which leads to the plans page, to the caller's callback or to
 * nothing.
 */
#include "app/core/widgets/premium_subscription_dialog.h"

#include "app/core/services/seams_messages.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/user_info_service.h"
#include "toolkit/router.h"

namespace {
std::optional<VideoTypeEnum> contentType(const Video &video)
{
    // The title's own class counts only when it holds a value; an empty one falls through to the
    // series.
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
    // An unknown class is treated like a free one, so no offer is made on a guess.
    if (!type || *type == VideoTypeEnum::free)
        return false;
    try {
        // The premium state is read only for a signed-in user, as the first test ends the
        // expression otherwise.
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
    // The callback itself stays here; the dialog only learns whether there is one.
    const QVariantMap properties{{QStringLiteral("title"), title},
                                 {QStringLiteral("message"), message},
                                 {QStringLiteral("watchWithAds"), bool(onWatchWithAds)}};
    const QVariant answer = co_await presenter->showDialog(PremiumSubscriptionDialog::dialogName, properties);
    // Anything but the two answers tested below, such as "later" or an empty text, closes the
    // dialog without further action.
    const QString chosen = answer.toString();
    if (chosen == PremiumSubscriptionDialog::subscribeAnswer)
        PremiumSubscriptionDialog::openPlansPage();
    else if (onWatchWithAds && chosen == PremiumSubscriptionDialog::watchWithAdsAnswer)
        onWatchWithAds();
}

void PremiumSubscriptionDialog::openPlansPage()
{
    Router &router = Router::instance();
    const QVariantMap current = router.currentEntry();
    const QString screen = current.value(QStringLiteral("screen")).toString();
    const QString name = current.value(QStringLiteral("name")).toString();
    const QString planScreen = QStringLiteral("PlanScreen");
    // The page can be recognised by its screen or by either route name; a match returns early so
    // that it is not stacked on itself.
    if (screen == planScreen || name == AppRoutes::plans || name == QLatin1Char('/') + planScreen)
        return;
    router.toNamed(AppRoutes::plans);
}
