#include "app/features/feature_watch_party/watch_party_row.h"

#include "toolkit/service_registry.h"
#include "app/core/api/watch_party_socket_client.h"
#include "app/core/services/seams.h"
#include "app/features/feature_watch_party/reactions/watch_party_reaction_views.h"

void registerWatchPartyRow(ServiceRegistry &registry)
{
    const auto tracker = std::make_shared<WatchPartySocketTracker>();
    registry.put<WatchPartySocketTracker>(tracker);
    registry.put<PartySocketRebase>(tracker);
    registry.put<WatchPartyReactionRemoteBridge>(std::make_shared<WatchPartyReactionRemoteBridgeImpl>());
}
