#pragma once

class ServiceRegistry;

// The watch party's services and the seams it fills: the party channel's
// re-point after a switch of API base, and the floating of the other
// members' reactions.
void registerWatchPartyRow(ServiceRegistry &registry);
