#pragma once

class ServiceRegistry;

// The watch party's services and the seams it fills: the party channel's
// re-point after a switch of API base, the ways into a party (the home and
// title entries, the party links), the floating of the other members'
// reactions and the party overlay over the player.
void registerWatchPartyRow(ServiceRegistry &registry);
