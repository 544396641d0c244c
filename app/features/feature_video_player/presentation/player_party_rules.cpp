/*
 * Answers questions about the current watch party and shows the notices for actions reserved to
 * the host. The party service is looked up on each call, so the answers follow the session as it
 * changes, and a missing service reads as no party.
 */
#include "app/features/feature_video_player/presentation/player_party_rules.h"

#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_watch_party.h"
#include "toolkit/service_registry.h"

bool isWatchPartyGuestSession()
{
    WatchPartyPlayback *party = locator().find<WatchPartyPlayback>();
    return party && party->isGuestSession();
}

bool currentPartyAllowsGuestControls()
{
    WatchPartyPlayback *party = locator().find<WatchPartyPlayback>();
    return party && party->guestControlsEnabled();
}

// The guest test cannot be dropped: without a party the second function also answers false, and
// its negation alone would lock the speed for someone watching alone.
bool isSpeedLockedByWatchParty() { return isWatchPartyGuestSession() && !currentPartyAllowsGuestControls(); }

void showSpeedHostOnlyMessage()
{
    if (UserMessages *messages = findSeam<UserMessages>())
        messages->showTitled(QStringLiteral("تماشای گروهی"), QStringLiteral("سرعت پخش فقط توسط میزبان کنترل می‌شود."));
}

void showHostOnlySeekNotice()
{
    if (UserMessages *messages = findSeam<UserMessages>())
        messages->showMessage(QStringLiteral("تماشای گروهی"), QStringLiteral("فقط میزبان می‌تواند موقعیت پخش را تغییر دهد."));
}

bool isPartyPlayback(const QVariantMap &routeArguments)
{
    WatchPartyPlayback *party = locator().find<WatchPartyPlayback>();
    if (!party)
        return false;
    // The inline player counts whatever the route arguments say; they are compared only when it is
    // not in use.
    return party->isWatchPartyInlinePlayback() || party->isInWatchPartyPlayback(routeArguments);
}

QVariantMap partyOrRouteArguments(const QVariantMap &routeArguments)
{
    if (WatchPartyPlayback *party = locator().find<WatchPartyPlayback>())
        if (auto stored = party->partyArguments())
            return *stored;
    return routeArguments;
}
