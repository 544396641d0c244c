/*
 * Brings up the app shell in one coroutine launched by the constructor, then serves its back
 * action and shortcut pages. The coroutine waits for the app start-up, finds the home and tab
 * controllers, applies a tab asked for by the route and announces readiness; only after a
 * successful start-up does it refresh push, load the home, open a stored title and queue a last
 * step for profile setup, onboarding and the review prompt. Navigation can arrive before the
 * controllers exist, so a requested tab waits in `m_linkedTab` until the lookup is done.
 */
#include "app/features/feature_home/presentation/home_screen_controller.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/review/review_prompt_service.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/local_store.h"
#include "app/core/services/mature_content_navigation.h"
#include "app/core/services/seams_genres.h"
#include "app/core/services/seams_notifications.h"
#include "app/core/services/seams_session.h"
#include "app/core/services/user_info_service.h"
#include "app/core/utils/constants.h"
#include "app/features/feature_home/presentation/bottom_app_bar_controller.h"
#include "app/features/feature_home/presentation/home_navigation_rules.h"
#include "app/features/feature_home/presentation/home_page_controller.h"
#include "app/core/services/global_controllers.h"
#include "platform/clock.h"
#include "toolkit/router.h"

#include "platform/debug_log.h"
#include <QTimer>

namespace {
const QString videoOpenKey = QStringLiteral("video_open");
}

HomeScreenController::HomeScreenController(QObject *parent) : PageController(parent), m_useV2(useV2Api())
{
    // The task is not awaited: the coroutine runs up to its first suspension here and resumes from
    // the event loop after the constructor has returned.
    start();
}

QCoro::Task<> HomeScreenController::start()
{
    // The shell may be destroyed while this coroutine is suspended, so `self` is tested after the
    // awaits before any member is touched.
    QPointer<HomeScreenController> self(this);
    bool succeeded = true;
    try {
        co_await locator().get<AppStartup>().ensure();
    } catch (const std::exception &error) {
        logWarning(QStringLiteral("[Home] the start-up failed: ") + QString::fromUtf8(error.what()));
        succeeded = false;
    }
    if (!self)
        co_return;
    // Also reached after a failed start-up: the shell still becomes ready with whatever
    // controllers exist, and only the later steps are skipped.
    lookupControllers();
    selectLinkedTab();
    m_ready = true;
    Q_EMIT readyChanged();
    if (!succeeded)
        co_return;

    // The steps use parts that a failed start-up may have left out; a
    // failing step is logged and the shell stays.
    try {
        if (PushChannelRefresh *push = findSeam<PushChannelRefresh>()) {
            if (UserInfoService::isLoggedIn())
                push->refreshForUser();
            else
                push->refreshForGuest();
        }
        if (m_home)
            m_home->startRefreshAll();
        // Comes last because it suspends; the home load is already under way by then. An exception
        // in an earlier step skips this one, but the post-frame step is still scheduled.
        co_await openPendingTitle();
    } catch (const std::exception &error) {
        logWarning(QStringLiteral("[Home] a start-up step failed: ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    // After the first frame of the shell.
    QTimer::singleShot(0, this, [this] { postFrameStep(); });
}

void HomeScreenController::onRoute(const RouteEntry &route)
{
    // A route without a linked tab also overwrites a tab still waiting from an earlier route.
    // Before the lookup the value is only stored, and `start()` applies it later.
    m_linkedTab = HomeNavigationRules::linkedTab(route.params);
    if (m_lookedUp)
        selectLinkedTab();
}

void HomeScreenController::selectLinkedTab()
{
    // Through the tab controller, so the tabs that need a sign-in still ask
    // for it.
    if (m_linkedTab && m_bottom)
        m_bottom->selectTab(*std::exchange(m_linkedTab, std::nullopt));
}

void HomeScreenController::lookupControllers()
{
    if (m_lookedUp)
        return;
    // Set before the controllers are ensured, so a nested call returns at once instead of
    // connecting twice.
    m_lookedUp = true;
    ensureAppControllers();
    ControllerRegistry &registry = ControllerRegistry::instance();
    m_home = registry.find<HomePageController>();
    m_bottom = registry.find<BottomAppBarController>();
    // The tab controller belongs to the page that made it: made while the
    // sign-in's pages were open, it goes with them. The shell then takes the
    // one made for it, or its tabs would stay on the home page.
    if (m_bottom)
        connect(m_bottom, &QObject::destroyed, this, [this] {
            // `destroyed` fires from inside the old controller's destructor. Queuing puts the new
            // lookup after that destruction, and the call is dropped if the shell itself goes
            // first.
            QMetaObject::invokeMethod(this, [this] {
                m_lookedUp = false;
                lookupControllers();
            }, Qt::QueuedConnection);
        });
    if (!m_home)
        logWarning(QStringLiteral("[Home] no home controller registered; the home tab shows its skeleton"));
    if (!m_bottom)
        logWarning(QStringLiteral("[Home] no tab controller registered; the tabs stay on the home page"));
    Q_EMIT controllersChanged();
}

QCoro::Task<> HomeScreenController::openPendingTitle()
{
    const QVariant pending = localStoreRead(videoOpenKey);
    if (!pending.isValid() || pending.isNull())
        co_return;
    Constants::openDetailPage(QString(), pending.toString());
    // Cleared only after the page was opened, so a throw while opening leaves the title stored for
    // the next start.
    co_await localStoreWrite(videoOpenKey, QVariant());
}

QCoro::Task<> HomeScreenController::postFrameStep()
{
    QPointer<HomeScreenController> self(this);
    try {
        if (ProfileSetupResume *setup = findSeam<ProfileSetupResume>()) {
            if (co_await setup->needsSetup()) {
                // Looked up again because the seam may have changed while `needsSetup()` was
                // suspended. Resuming the setup ends this step, so neither onboarding nor the
                // review prompt follows it.
                if (ProfileSetupResume *again = findSeam<ProfileSetupResume>())
                    co_await again->resume();
                co_return;
            }
        }
        if (!self)
            co_return;
        // The route test keeps a second onboarding page from being stacked on one already showing.
        if (MatureContentNavigation::needsOnboarding()
            && !Router::instance().currentRoute().contains(QLatin1String("MatureContent")))
            Router::instance().push(MatureContentNavigation::onboardingScreen, MatureContentNavigation::onboardingScreen);
        co_await Clock::instance().delay(reviewPromptDelayMs);
        if (!self)
            co_return;
        if (ReviewPromptService *review = locator().find<ReviewPromptService>()) {
            const std::optional<QPointer<QObject>> context = QPointer<QObject>(self.data());
            co_await review->maybeShow(context);
        }
    } catch (const std::exception &error) {
        logWarning(QStringLiteral("[Home] the post-start step failed: ") + QString::fromUtf8(error.what()));
    }
}

// True lets the caller leave the shell; false means the back action was used up here.
bool HomeScreenController::handleBack()
{
    if (!m_bottom)
        return true;
    const int tab = m_bottom->selectedTab();
    // The categories tab's open genre belongs to the categories page.
    CategoriesOpenGenre *categories = findSeam<CategoriesOpenGenre>();
    switch (HomeNavigationRules::backAction(tab, categories && categories->genreOpen())) {
    case HomeNavigationRules::BackAction::leave:
        return true;
    case HomeNavigationRules::BackAction::selectHome:
        m_bottom->selectTab(0);
        return false;
    case HomeNavigationRules::BackAction::closeGenre:
        // Not checked for null: this relies on `backAction` choosing `closeGenre` only when its
        // second argument is true, which a missing seam never gives.
        categories->closeGenre();
        return false;
    }
    return false;
}

void HomeScreenController::openFavourites()
{
    if (m_bottom
        && !m_bottom->requireLogin(QStringLiteral("برای مشاهده علاقه‌مندی‌ها ابتدا وارد حساب کاربری خود شوید")))
        return;
    Router::instance().toNamed(QStringLiteral("/saved-favorites"));
}

void HomeScreenController::openWatchHistory()
{
    if (m_bottom
        && !m_bottom->requireLogin(QStringLiteral("برای مشاهده ادامه تماشا ابتدا وارد حساب کاربری خود شوید")))
        return;
    Router::instance().toNamed(QStringLiteral("/watch-history"));
}

void HomeScreenController::openAssistant()
{
    // Without a tab controller nothing can ask for the sign-in, so the current login state alone
    // decides.
    const bool signedIn = m_bottom ? m_bottom->requireLogin(BottomAppBarController::sectionLoginMessage())
                                   : UserInfoService::isLoggedIn();
    if (signedIn)
        Router::instance().toNamed(QStringLiteral("/ai"));
}
