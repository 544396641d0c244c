/*
 * Turns a party link into a prepared party: the route brings the id, and a zero-delay timer starts
 * one coroutine. That coroutine makes the party current, marks it as the playback party, prepares
 * playback and then gives way to the lobby. Exceptions from these steps are caught in one place
 * and reported before the page closes. The page and the session can both disappear during a wait,
 * so they are checked after each one.
 */
#include "app/features/feature_watch_party/presentation/watch_party_watch_page.h"

#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"
#include "app/core/api/v2_watch_party_service.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/seams_messages.h"
#include "app/features/feature_watch_party/data/watch_party_error_message.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/sync/watch_party_playback_binding.h"

#include <QPointer>
#include <QTimer>

namespace {
const QString kLobbyScreen = QStringLiteral("WatchPartyLobbyPage");
}

WatchPartyWatchPageState::WatchPartyWatchPageState(QObject *parent) : PageController(parent) {}

void WatchPartyWatchPageState::onRoute(const RouteEntry &route)
{
    m_partyId = route.screenArguments.value(QStringLiteral("id")).toString();
    // A repeated route call updates the id but does not start a second run.
    if (m_opened)
        return;
    m_opened = true;
    // After the first frame: the page is on screen before it replaces itself.
    QTimer::singleShot(0, this, [this] { startDetached(_openParty(), QStringLiteral("[WatchParty] watch page")); });
}

void WatchPartyWatchPageState::closePage()
{
    Router &router = Router::instance();
    // If another page is on top by now, going back would close that one instead. An id of 0 means
    // this page has no route yet.
    if (route().id == 0 || router.currentRouteId() != route().id)
        return;
    // Opened as the first page (a link at start), it has nothing to go back
    // to: the home takes its place.
    if (!router.back())
        router.off(AppRoutes::home);
}

QCoro::Task<> WatchPartyWatchPageState::_openParty()
{
    QPointer<WatchPartyWatchPageState> self(this);
    // Copied because a later route call may change the member while the coroutine waits.
    const QString partyId = m_partyId;
    std::exception_ptr failure;
    try {
        WatchPartyController *session = ensureWatchPartyController();
        QPointer<WatchPartyController> alive(session);
        const std::optional<WatchPartyModel> &current = session->currentParty();
        // A party that is already current is used as it is, without a fetch.
        if (!current || current->id != partyId) {
            // The service refuses an id that is no path segment before any
            // request leaves.
            QCoro::Task<WatchPartyModel> fetch = locator().get<V2WatchPartyService>().fetchParty(partyId);
            const WatchPartyModel party = co_await std::move(fetch);
            if (!self || !alive)
                co_return;
            session->adoptParty(party);
        }
        if (!session->currentParty()) {
            closePage();
            co_return;
        }
        session->setPlaybackPartyId(session->currentParty()->id);
        co_await session->prepareInlinePlayback(true);
        if (!self || !alive)
            co_return;
        Router &router = Router::instance();
        // With the lobby already in the current route, replacing this page would add a second one,
        // so the player views are refreshed and this page closes.
        if (router.currentRoute().contains(kLobbyScreen)) {
            refreshPlayerControllerViews();
            closePage();
            co_return;
        }
        const QString lobbyName = QLatin1Char('/') + kLobbyScreen;
        // The page may have left the stack during the waits, so its route must still exist to be
        // replaced.
        if (router.currentRoute() != lobbyName && router.contains(route().id))
            router.replaceWithScreen(route().id, lobbyName, kLobbyScreen);
    } catch (...) {
        failure = std::current_exception();
    }
    // A page that is gone reports nothing, even after a failure.
    if (!failure || !self)
        co_return;
    if (auto *messages = findSeam<UserMessages>())
        messages->showMessage(QStringLiteral("خطا"), QStringLiteral("بارگذاری اتاق ناموفق: ") + watchPartyErrorMessage(failure));
    closePage();
}
