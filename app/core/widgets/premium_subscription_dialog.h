#pragma once

#include "app/core/models/video.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <functional>

namespace PremiumSubscriptionDialog {
// The QML type the dialog presenter shows.
inline const QString dialogName = QStringLiteral("PremiumSubscriptionDialog");
inline const QString defaultTitle = QStringLiteral("اشتراک ویژه");
inline const QString defaultMessage = QStringLiteral("با خرید اشتراک، فیلم‌ها و سریال‌ها را بدون تبلیغات تماشا کنید.");
// The answer of the watch-with-ad button.
inline const QString watchWithAdsAnswer = QStringLiteral("watch_with_ads");
// The answer of "خرید اشتراک".
inline const QString subscribeAnswer = QStringLiteral("subscribe");
// The answer of "بعداً".
inline const QString laterAnswer = QStringLiteral("later");

// "خرید اشتراک": the plans page, unless it is the current page already
// (opened by its route "/plans" or pushed directly as "/PlanScreen").
void openPlansPage();
}

// Whether a title calls for the subscription offer: its access class (or,
// when it has none, its series' class) is known and not free, a user is
// signed in and that user is not premium. A failure while reading the
// sign-in or premium state answers false.
bool needsPremiumUpsell(const Video &video);

// Shows the subscription dialog through the registered DialogPresenter and
// completes when it has closed, after running what was chosen (a tap on the
// barrier runs nothing); without a presenter it shows nothing and
// completes at once. `onWatchWithAds`, when given, offers watching after a
// short ad and runs when the user picks it.
QCoro::Task<> showPremiumSubscriptionDialog(QString title = PremiumSubscriptionDialog::defaultTitle,
                                            QString message = PremiumSubscriptionDialog::defaultMessage,
                                            std::function<void()> onWatchWithAds = {});
