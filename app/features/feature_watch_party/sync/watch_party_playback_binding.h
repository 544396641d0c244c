#pragma once

#include "platform/player_engine.h"
#include "app/core/services/seams_watch_party.h"

#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

class WatchPartyController;

// Where the player meets the party: whether a playback belongs to the
// current party, the one sync controller made and dropped for it, and the
// first alignment once the media is open.

// true, 1, or a text that lower-cased is "true" or "1" (no trimming).
bool isTruthyFlag(const QVariant &value);
// The session's stored inline arguments while a session is active, else the
// current route's arguments when they are a map; none otherwise.
std::optional<QVariantMap> watchPartyRouteArgs();
bool isWatchPartyInlinePlayback();
// A route's own arguments name party playback: a truthy "watch_party", or
// the current party's id as "watch_party_id".
bool isPartyRouteArguments(const QVariantMap &arguments);
// `arguments` mark party playback: the stored inline flag, or the route's
// own marks above.
bool isPartyPlaybackArguments(const std::optional<QVariantMap> &arguments);
bool isInWatchPartyPlayback();
bool isWatchPartySyncAttached();

// Up to 10 retries, (attempt + 1) × 150 ms apart, while the session or its
// party is not there yet. A failing channel join passes to the caller.
QCoro::Task<> attachWatchPartySync(QPointer<PlayerEngine> player, int attempt = 0);
QCoro::Task<> detachWatchPartySync(bool teardownVoice = true, bool awaitVoiceTeardown = false);
void ensureWatchPartySyncAttached(PlayerEngine *player);
QCoro::Task<> onWatchPartyPlayerOpened(QObject *playerController);
QCoro::Task<> startVoiceForPartyPlayback(WatchPartyController *session);
void refreshPlayerControllerViews();

// The binding as the player reaches it through the registry.
class WatchPartyPlaybackBinding : public WatchPartyPlayback, public WatchPartyStreamSwap
{
public:
    std::optional<QVariantMap> partyArguments() override;
    bool isInWatchPartyPlayback(const QVariantMap &routeArguments) override;
    bool isWatchPartyInlinePlayback() override;
    bool isPartyInProgress() override;
    bool hasActivePartySession() override;
    void setPlaybackPartyId(QString partyId) override;
    void attachWatchPartySync(PlayerEngine *engine) override;
    void detachWatchPartySync() override;
    void playerReleased(PlayerEngine *engine) override;
    void markPlaybackReady() override;
    QCoro::Task<> onWatchPartyPlayerOpened(QObject *playerController) override;
    bool isGuestSession() override;
    bool guestControlsEnabled() override;

    void setStreamSwapping(bool swapping) override;
    void rebaselinePosition() override;
};
