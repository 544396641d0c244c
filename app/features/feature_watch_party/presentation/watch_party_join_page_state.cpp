/*
 * Takes an invite code from the route or from typing, checks its length, joins through the session
 * controller and moves on to the lobby. The loading state is the controller's own and its change
 * signal is passed on, so a join started elsewhere shows here too.
 */
#include "app/features/feature_watch_party/presentation/watch_party_join_page_state.h"

#include "toolkit/async.h"
#include "toolkit/router.h"
#include "app/core/routes/app_routes.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/presentation/watch_party_event_rules.h"

#include <QPointer>

WatchPartyJoinPageState::WatchPartyJoinPageState(QObject *parent)
    : PageController(parent), _ctrl(ensureWatchPartyController())
{
    connect(_ctrl, &WatchPartyController::isLoadingChanged, this, &WatchPartyJoinPageState::isLoadingChanged);
}

void WatchPartyJoinPageState::onRoute(const RouteEntry &route)
{
    // The route's "code" parameter, or the code a failed link join handed on.
    QString code = route.params.value(QStringLiteral("code")).toString();
    if (code.isEmpty())
        code = route.arguments.toMap().value(QStringLiteral("code")).toString();
    // A route without a code leaves the present one as it is.
    if (!code.isEmpty())
        setCode(code);
}

void WatchPartyJoinPageState::setCode(const QString &code)
{
    // Upper case comes before the cut, so the limit applies to the text as stored.
    const QString capped = code.toUpper().left(maxCodeLength);
    // An unchanged code emits nothing, which stops a two-way binding from echoing.
    if (m_code == capped)
        return;
    m_code = capped;
    Q_EMIT codeChanged();
}

bool WatchPartyJoinPageState::isLoading() const { return _ctrl->isLoading(); }

void WatchPartyJoinPageState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void WatchPartyJoinPageState::join() { startDetached(_join(), QStringLiteral("[WatchParty] join by code")); }

QCoro::Task<> WatchPartyJoinPageState::_join()
{
    if (_ctrl->isLoading())
        co_return;
    // Trimmed before the length check, so spaces around five characters do not make them pass as
    // six.
    const QString code = normalizedInviteCode(m_code);
    if (code.size() < minimumInviteCodeLength) {
        setErrorText(QStringLiteral("کد دعوت را کامل وارد کنید."));
        co_return;
    }
    setErrorText(QString());
    QPointer<WatchPartyJoinPageState> mounted(this);
    WatchPartyController *const session = _ctrl;
    const std::optional<WatchPartyModel> party = co_await session->joinParty(code, false);
    if (!mounted)
        co_return;
    // The lobby's route name is built from the id, so a party without one counts as a failure.
    if (party && !party->id.isEmpty()) {
        const int pageId = route().id;
        const QString lobby = watchPartyLobbyRouteName(party->id);
        const QVariant argument = QVariant::fromValue(*party);
        // If this page could not be replaced, the lobby is opened by name instead.
        if (!Router::instance().offFrom(pageId, lobby, argument))
            Router::instance().toNamed(lobby, argument);
        co_return;
    }
    setErrorText(session->takeLastError().value_or(QStringLiteral("پیوستن به اتاق انجام نشد. دوباره تلاش کنید.")));
}
