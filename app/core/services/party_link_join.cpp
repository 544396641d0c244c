/*
 * Follows a party invitation by awaiting the join first and choosing the page from its result, so
 * the lobby opens only once the party has been joined. A missing seam, a false answer and an
 * exception all count as not joined, and each still leads to a page.
 */
#include "app/core/services/party_link_join.h"

#include "app/core/services/seams_watch_party.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"

#include <QVariantMap>

namespace {
void pushPartyPage(const QString &page, const QVariantMap &arguments = {})
{
    Router::instance().push(page, page, arguments);
}
} // namespace

QCoro::Task<> openPartyByCode(QString code)
{
    bool joined = false;
    if (WatchPartyLinkJoin *party = findSeam<WatchPartyLinkJoin>()) {
        try {
            joined = co_await party->joinParty(code);
        } catch (...) {
            logWarning(QStringLiteral("[Links] joining the party failed: ") + describeException(std::current_exception()));
        }
    }
    if (joined) {
        pushPartyPage(QStringLiteral("WatchPartyLobbyPage"));
        co_return;
    }
    // The code travels to the join page, so the user can try it again there without typing it.
    QVariantMap arguments;
    arguments.insert(QStringLiteral("code"), code);
    pushPartyPage(QStringLiteral("WatchPartyJoinPage"), arguments);
}

QCoro::Task<> openPartyEvent(QString eventId)
{
    bool joined = false;
    if (WatchPartyLinkJoin *party = findSeam<WatchPartyLinkJoin>()) {
        try {
            joined = co_await party->joinPartyById(eventId);
        } catch (...) {
            logWarning(QStringLiteral("[Links] joining the party failed: ") + describeException(std::current_exception()));
        }
    }
    pushPartyPage(joined ? QStringLiteral("WatchPartyLobbyPage") : QStringLiteral("WatchPartyEventsPage"));
}
