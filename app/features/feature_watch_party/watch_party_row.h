#pragma once

class ServiceRegistry;

// The watch party's services and the seams it fills: the party channel's
// re-point after a switch of API base, and the ways into a party
// (the home and title entries, the party links).
void registerWatchPartyRow(ServiceRegistry &registry);
