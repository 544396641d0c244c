/*
 * Switches the shell's tabs behind a login gate and keeps the cached configuration. selectTab runs
 * the gate first, then the account refresh, and changes its state last, so a refusal leaves no
 * trace in it.
 */
#include "app/features/feature_home/presentation/bottom_app_bar_controller.h"

#include "app/core/routes/app_routes.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_profile.h"
#include "app/core/services/user_info_service.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

namespace {
constexpr int profileTab = 3;
constexpr int settingsTab = 7;
} // namespace

BottomAppBarController::BottomAppBarController(QObject *parent)
    : QObject(parent), isLoggedInTest([] { return UserInfoService::isLoggedIn(); })
{
    // Nothing can be connected to bannerChanged yet, so views created later read config directly.
    reloadConfig();
}

void BottomAppBarController::setIsCompact(bool compact)
{
    if (m_isCompact == compact)
        return;
    m_isCompact = compact;
    Q_EMIT isCompactChanged();
}

QVariantMap BottomAppBarController::configMap() const
{
    return config ? config->toJson().toVariantMap() : QVariantMap();
}

bool BottomAppBarController::requireLogin(const QString &message)
{
    // An empty test function counts as signed out; calling it would throw std::bad_function_call.
    if (isLoggedInTest && isLoggedInTest())
        return true;
    if (UserMessages *messages = findSeam<UserMessages>())
        messages->showMessage(QStringLiteral("خطا"), message);
    Router::instance().toNamed(AppRoutes::loginScreen);
    return false;
}

void BottomAppBarController::selectTab(int tab)
{
    if (tab == profileTab || tab == settingsTab) {
        const QString message = tab == settingsTab ? settingsLoginMessage() : sectionLoginMessage();
        if (!requireLogin(message))
            return;
    }
    if (tab == profileTab) {
        if (AccountPageRefresh *account = locator().find<AccountPageRefresh>())
            account->refresh();
    }
    m_selectedTab = tab;
    // Follows the tab assignment, so a listener of isCompactChanged already reads the new tab.
    setIsCompact(false);
    // Emitted even when the same tab is chosen again.
    Q_EMIT selectedTabChanged();
    Q_EMIT updated();
}

void BottomAppBarController::reloadConfig()
{
    config = loadCachedConfig();
    Q_EMIT bannerChanged();
}
