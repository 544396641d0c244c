/*
 * Loads the profile record and refreshes the subscription in coroutines that may outlast the
 * controller. The ready hook and both public refreshes lead to _loadProfile, which syncs the
 * subscription, fetches the record, refreshes premium and only then stores the result. Exceptions
 * in these steps end as a log line and a snack. Two small adapters at the end let other code reach
 * the registered controller through the service registry.
 */
#include "app/features/feature_profile/account/feature_profile_controller.h"

#include "app/core/api/v2_auth_service.h"
#include "app/core/services/user_session_service.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_profile/data/profile_repository.h"
#include "platform/debug_log.h"
#include "app/core/services/seams_profile.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

#include <QPointer>

namespace {
QCoro::Task<> refreshPremiumOnce()
{
    if (UserSessionService *session = locator().find<UserSessionService>())
        co_await session->refreshPremium();
}
} // namespace

FeatureProfileController::FeatureProfileController(std::shared_ptr<ProfileUsecase> useCase, QObject *parent)
    : QObject(parent), m_useCase(std::move(useCase))
{
}

void FeatureProfileController::onReady()
{
    startDetached(refreshProfile(), QStringLiteral("account profile refresh"));
}

QCoro::Task<> FeatureProfileController::refreshProfile()
{
    co_await _loadProfile();
}

void FeatureProfileController::setLoading(bool loading)
{
    m_loading = loading;
    Q_EMIT profileChanged();
}

QCoro::Task<> FeatureProfileController::_loadProfile()
{
    // The pointer turns null once the controller is destroyed, so it is tested after each await
    // before a member is used.
    QPointer<FeatureProfileController> self(this);
    // The load may outlive the controller: it keeps its use case itself and
    // stops at the first await the controller did not survive.
    const std::shared_ptr<ProfileUsecase> useCase = m_useCase;
    setLoading(true);
    try {
        co_await V2AuthService::syncSubscription();
        if (!self)
            co_return;
        const DataState<ProfileModel> result = co_await useCase->getProfile();
        if (!self)
            co_return;
        if (result.isSuccess()) {
            // Premium comes before the record is stored: if this step throws, m_profile keeps its
            // earlier value.
            co_await refreshPremiumOnce();
            if (!self)
                co_return;
            const ProfileModel model = result.value();
            // A success without data leaves the earlier record in place as well.
            if (!model.data) {
                MySnackBar::showMessage(errorTitle, noUserText);
            } else {
                m_profile = model;
                Q_EMIT profileChanged();
            }
        }
    } catch (...) {
        // The controller may already be gone here, so only static texts are used.
        logWarning(QStringLiteral("[Account] profile load failed: ") + describeException(std::current_exception()));
        MySnackBar::showMessage(errorTitle, connectionErrorText);
    }
    // The early returns above happen only when the controller is gone, so a living one always gets
    // here and its loading flag is cleared.
    if (self)
        setLoading(false);
}

QCoro::Task<> FeatureProfileController::refreshSubscriptionStatus()
{
    QPointer<FeatureProfileController> self(this);
    try {
        co_await V2AuthService::syncSubscription();
        co_await refreshPremiumOnce();
        // _loadProfile is a member call and needs a living controller; what follows it uses static
        // texts alone and needs no second test.
        if (!self)
            co_return;
        co_await _loadProfile();
        MySnackBar::showMessage(subscriptionTitle, subscriptionUpdatedText);
    } catch (...) {
        logWarning(QStringLiteral("[Account] subscription refresh failed: ")
                   + describeException(std::current_exception()));
        MySnackBar::showMessage(errorTitle, subscriptionFailedText);
    }
}

namespace {
class ProfileTabRefresh : public AccountPageRefresh
{
public:
    void refresh() override
    {
        // The controller is looked up at each call and not held, so the adapter may be registered
        // before it. The signal sent reaches ProfileScreenController::rebuild.
        if (auto *profile = ControllerRegistry::instance().find<FeatureProfileController>())
            profile->notifyListeners();
    }
};

// Has the same effect as ProfileTabRefresh, offered under the other interface.
class ProfileChangedNotice : public AccountProfileNotice
{
public:
    void notifyProfileChanged() override
    {
        if (auto *profile = ControllerRegistry::instance().find<FeatureProfileController>())
            profile->notifyListeners();
    }
};
} // namespace

void registerAccountPageRefresh(ServiceRegistry &registry)
{
    registry.put<AccountPageRefresh>(std::make_shared<ProfileTabRefresh>());
    registry.put<AccountProfileNotice>(std::make_shared<ProfileChangedNotice>());
}
