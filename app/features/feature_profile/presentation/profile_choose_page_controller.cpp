/*
 * Loads the profiles through the shared session and takes a tapped tile all the way into the app.
 * select() turns the row into a profile and starts _select, which passes the PIN page if needed,
 * makes the profile the current one and then navigates. The entering id marks the tile in progress
 * and also blocks a second choice until the first has ended.
 */
#include "app/features/feature_profile/presentation/profile_choose_page_controller.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/mature_content_navigation.h"
#include "app/core/services/seams_home.h"
#include "app/core/utils/store_access_gate_navigation.h"
#include "app/features/feature_profile/presentation/profile_pin_page_controller.h"
#include "app/features/feature_profile/presentation/profile_session_controller.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

ProfileChoosePageController::ProfileChoosePageController(QObject *parent)
    : PageController(parent), m_session(ProfileSessionController::ensureRegistered())
{
}

void ProfileChoosePageController::start()
{
    if (m_session)
        m_session->reload();
}

void ProfileChoosePageController::refresh() { start(); }

void ProfileChoosePageController::select(int row)
{
    if (!m_session)
        return;
    // A row without a profile is ignored. _select takes its profile by value, because the
    // coroutine runs on after this local is gone.
    if (const std::optional<V2Profile> profile = m_session->profiles()->at(row))
        _select(*profile);
}

void ProfileChoosePageController::openCreate() { Router::instance().toNamed(AppRoutes::profileCreate); }

void ProfileChoosePageController::openManage() { Router::instance().toNamed(AppRoutes::profileManage); }

int ProfileLayoutRules::gridColumns(qreal windowWidth)
{
    // Each limit belongs to the wider layout: 599 gives 2 columns, 600 gives 3 and 900 gives 4.
    if (windowWidth < 600)
        return 2;
    return windowWidth < 900 ? 3 : 4;
}

QCoro::Task<> ProfileChoosePageController::_select(V2Profile profile)
{
    // A tap during a running choice is dropped. Every way out after setEntering(profile.id) must
    // therefore clear the id again, or a living page would accept no further taps.
    if (!_enteringProfileId.isEmpty())
        co_return;
    // The page and the session can both be destroyed during an await. The choice itself goes on
    // without the page; only the entering id needs it alive.
    QPointer<ProfileChoosePageController> self(this);
    QPointer<ProfileSessionController> session = m_session;
    setEntering(profile.id);

    if (profile.isLocked) {
        // The page id links the PIN page to its result: once that page has left the router, the
        // outcome is taken under the same id. No outcome, as when the user just goes back, counts
        // as refused.
        const int pinPage = ProfilePinPageController::push(profile);
        co_await Router::instance().untilRemoved(pinPage);
        ProfilePinOutcomes *outcomes = locator().find<ProfilePinOutcomes>();
        const bool accepted = outcomes && outcomes->take(pinPage);
        if (!accepted) {
            if (self)
                self->setEntering(QString());
            co_return;
        }
    }

    try {
        // Awaited before anything reloads or navigates, so the steps below start after the session
        // has finished the switch.
        if (session)
            co_await session->selectProfile(profile);
        if (useV2Api()) {
            // The home follows the new profile; the choice does not wait for it.
            if (HomeContentReload *home = findSeam<HomeContentReload>())
                startDetached(home->reloadForProfile(), QStringLiteral("[Profiles] home reload"));
            if (session)
                co_await session->loadProfiles();
            co_await MatureContentNavigation::afterProfileSelected();
        } else {
            locator().get<StoreAccessGateNavigation>().goHome(false, std::nullopt);
        }
    } catch (...) {
        // A failure is logged and the flow falls through to the reset below, so the user can
        // choose again.
        logWarning(QStringLiteral("[Profiles] entering the profile failed: ")
                   + describeException(std::current_exception()));
    }
    if (self)
        self->setEntering(QString());
}

void ProfileChoosePageController::setEntering(const QString &id)
{
    if (_enteringProfileId == id)
        return;
    _enteringProfileId = id;
    Q_EMIT enteringProfileIdChanged();
}
