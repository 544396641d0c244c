/*
 * Opens the watch-party dialogs and pages for the home, the title page and the links. A dialog
 * call first gets its presenter from entryDialogs, then hands over a view name with a property map
 * and resumes when the dialog call finishes. Page calls go straight to the router and do not wait.
 * The seam methods at the end forward to the free functions of the same name or to the session
 * controller; work started detached reports nothing back to the caller.
 */
#include "app/features/feature_watch_party/presentation/watch_party_entry.h"

#include "toolkit/async.h"
#include "toolkit/router.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/user_info_service.h"
#include "app/core/services/seams_messages.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"

#include <QVariant>

namespace {
const QString kEventsPage = QStringLiteral("WatchPartyEventsPage");

// A dialog needs the overlay and a screen under it.
DialogPresenter *entryDialogs()
{
    // Null covers both cases, no registered presenter and an empty router, so callers need a
    // single check before showing a dialog.
    DialogPresenter *dialogs = findSeam<DialogPresenter>();
    return dialogs && Router::instance().depth() > 0 ? dialogs : nullptr;
}
} // namespace

QCoro::Task<> showWatchPartyEntrySheet(QString contentId, QString contentType, QString title, bool initialPublic)
{
    DialogPresenter *dialogs = entryDialogs();
    if (!dialogs)
        co_return;
    QVariantMap properties;
    properties.insert(QStringLiteral("contentId"), contentId);
    properties.insert(QStringLiteral("contentType"), contentType);
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("initialPublic"), initialPublic);
    co_await dialogs->showDialog(watchPartyEntrySheetView, properties);
}

void openWatchPartyFromHome(std::optional<WatchPartyModel> activeParty)
{
    if (!UserInfoService::isLoggedIn()) {
        // The title names no other kind: the note shows as information.
        if (UserMessages *messages = findSeam<UserMessages>())
            messages->showMessage(QStringLiteral("ورود لازم است"), QStringLiteral("برای تماشای گروهی ابتدا وارد حساب کاربری شوید"));
        Router::instance().toNamed(AppRoutes::loginScreen);
        return;
    }
    // The party is moved into the coroutine's by-value parameter, so it stays alive while the
    // sheet is open and after this function has returned.
    startDetached(openWatchPartyHomeSheet(std::move(activeParty)), QStringLiteral("[WatchParty] home sheet"));
}

QCoro::Task<> openWatchPartyHomeSheet(std::optional<WatchPartyModel> activeParty)
{
    DialogPresenter *dialogs = entryDialogs();
    if (!dialogs)
        co_return;
    QVariantMap properties;
    // The party's key is left out when there is none, while the invite code below is set either
    // way.
    if (activeParty)
        properties.insert(QStringLiteral("activeParty"), QVariant::fromValue(*activeParty));
    properties.insert(QStringLiteral("activeInviteCode"), activeParty ? activeParty->inviteCode : QString());
    co_await dialogs->showDialog(watchPartyHomeSheetView, properties);
}

QCoro::Task<bool> showGuestControlsPrompt()
{
    DialogPresenter *dialogs = entryDialogs();
    if (!dialogs)
        co_return false;
    const QVariant answer = co_await dialogs->showDialog(guestControlsDialogView, {});
    // The type is checked first because QVariant converts other values too: the text "true" or the
    // number 1 would pass toBool() alone. Only a real bool that is true counts as consent.
    co_return answer.typeId() == QMetaType::Bool && answer.toBool();
}

void openWatchPartyLobby(const std::optional<WatchPartyModel> &party)
{
    WatchPartyController *session = findWatchPartyController();
    // A party passed in wins over the session's current one. The session's party only helps to
    // name the route; the route argument is filled just for a party passed in and is otherwise an
    // invalid QVariant.
    const std::optional<WatchPartyModel> shown = party ? party : (session ? session->currentParty() : std::nullopt);
    const QString route = watchPartyLobbyRouteName(shown ? shown->id : QString());
    Router::instance().toNamed(route, party ? QVariant::fromValue(*party) : QVariant());
}

void openWatchPartyJoinPage() { Router::instance().toNamed(AppRoutes::watchPartyJoin); }

void openWatchPartyEventsPage() { Router::instance().push(kEventsPage, kEventsPage); }

void openHomeToChooseTitle() { Router::instance().offAll(AppRoutes::home); }

// The leading :: in the body selects the free function; without it the method would call itself
// without end.
void WatchPartyEntrySeams::openWatchPartyFromHome(std::optional<WatchPartyModel> activeParty)
{
    ::openWatchPartyFromHome(std::move(activeParty));
}

void WatchPartyEntrySeams::showWatchPartyEntrySheet(QString contentId, QString contentType, QString title,
                                                    bool initialPublic)
{
    startDetached(::showWatchPartyEntrySheet(std::move(contentId), std::move(contentType), std::move(title), initialPublic),
                  QStringLiteral("[WatchParty] entry sheet"));
}

QCoro::Task<bool> WatchPartyEntrySeams::joinParty(QString code)
{
    // The controller is made here when missing, so a link can join before any watch-party screen
    // has used it.
    const std::optional<WatchPartyModel> party = co_await ensureWatchPartyController()->joinParty(code, true);
    co_return party.has_value() && !party->id.isEmpty();
}

QCoro::Task<bool> WatchPartyEntrySeams::joinPartyById(QString id)
{
    const std::optional<WatchPartyModel> party = co_await ensureWatchPartyController()->joinPartyById(id);
    co_return party.has_value() && !party->id.isEmpty();
}
