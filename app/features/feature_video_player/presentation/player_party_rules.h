#pragma once

#include <QVariantMap>

// What a watch party allows the player, read from the party seam (no party
// registered: no party, nothing locked).

// Whether the viewer is a watch-party guest, and whether the party lets
// guests steer; a guest without that right may change neither the speed
// nor the position.
bool isWatchPartyGuestSession();
bool currentPartyAllowsGuestControls();
bool isSpeedLockedByWatchParty();
void showSpeedHostOnlyMessage();
// The party guest's notice that only the host moves the playback.
void showHostOnlySeekNotice();

// The playback with these route arguments belongs to a party (its inline
// player included).
bool isPartyPlayback(const QVariantMap &routeArguments);
// The party's stored arguments while a party session is active, else
// `routeArguments`.
QVariantMap partyOrRouteArguments(const QVariantMap &routeArguments);
