/*
 * Keeps the active room handed in by the view and leads from the home sheet to the lobby, the join
 * page or the events page.
 */
#include "app/features/feature_watch_party/presentation/watch_party_home_sheet_controller.h"

#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/presentation/watch_party_entry.h"

QVariant WatchPartyHomeSheetController::activeParty() const
{
    return m_activeParty ? QVariant::fromValue(*m_activeParty) : QVariant();
}

void WatchPartyHomeSheetController::setActiveParty(const QVariant &party)
{
    // A value that is not a party, an invalid one included, clears the room.
    if (party.canConvert<WatchPartyModel>() && party.isValid())
        m_activeParty = party.value<WatchPartyModel>();
    else
        m_activeParty.reset();
    Q_EMIT activePartyChanged();
}

void WatchPartyHomeSheetController::continueActive()
{
    if (!m_activeParty)
        return;
    // Copied before the signal: a directly connected slot runs inside the emit and may change or
    // clear m_activeParty.
    const WatchPartyModel party = *m_activeParty;
    Q_EMIT closeRequested();
    ensureWatchPartyController()->adoptParty(party);
    // The lobby takes the adopted room from the session.
    openWatchPartyLobby(std::nullopt);
}

void WatchPartyHomeSheetController::joinByCode()
{
    Q_EMIT closeRequested();
    openWatchPartyJoinPage();
}

void WatchPartyHomeSheetController::openEvents()
{
    Q_EMIT closeRequested();
    openWatchPartyEventsPage();
}
