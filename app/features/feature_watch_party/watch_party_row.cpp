/*
 * Builds the watch party's services when called and puts each into the registry under the type or
 * types that other code looks it up by.
 */
#include "app/features/feature_watch_party/watch_party_row.h"

#include "toolkit/service_registry.h"
#include "app/core/api/watch_party_socket_client.h"
#include "app/core/services/seams_player.h"
#include "app/core/services/seams_server.h"
#include "app/core/services/seams_watch_party.h"
#include "app/features/feature_watch_party/sync/watch_party_playback_binding.h"
#include "app/features/feature_watch_party/presentation/watch_party_entry.h"
#include "app/features/feature_watch_party/reactions/watch_party_reaction_views.h"

namespace {
// The party overlay the player page lays over its video.
class WatchPartyOverlayView : public PlayerPartyOverlayView
{
public:
    QString viewType() const override { return QStringLiteral("qrc:/Lunaveo/qml/WatchPartyOverlay.qml"); }
};
} // namespace

void registerWatchPartyRow(ServiceRegistry &registry)
{
    // One tracker goes in under both types, so a call through PartySocketRebase acts on the same
    // object that is reached as WatchPartySocketTracker; two instances would know nothing of each
    // other.
    const auto tracker = std::make_shared<WatchPartySocketTracker>();
    registry.put<WatchPartySocketTracker>(tracker);
    registry.put<PartySocketRebase>(tracker);
    // Playback and stream swap likewise resolve to one binding.
    const auto binding = std::make_shared<WatchPartyPlaybackBinding>();
    registry.put<WatchPartyPlayback>(binding);
    registry.put<WatchPartyStreamSwap>(binding);

    // The home entry, the entry sheet and the link join are three interfaces of one object.
    const auto entries = std::make_shared<WatchPartyEntrySeams>();
    registry.put<WatchPartyHomeEntry>(entries);
    registry.put<WatchPartyEntrySheet>(entries);
    registry.put<WatchPartyLinkJoin>(entries);
    registry.put<WatchPartyReactionStage>(std::make_shared<WatchPartyReactionStage>());
    registry.put<WatchPartyReactionRemoteBridge>(std::make_shared<WatchPartyReactionRemoteBridgeImpl>());
    registry.put<PlayerPartyOverlayView>(std::make_shared<WatchPartyOverlayView>());
}
