#pragma once

// The seams of the watch party.
// What a seam is, and findSeam: seams.h.

#include "app/core/services/seams.h"
#include "app/core/models/watch_party_model.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

class PlayerEngine;

// The watch party as the player sees it. While none is registered there is
// no party: no stored party arguments, never party playback, nothing to
// attach, never a guest.
class WatchPartyPlayback
{
public:
    static constexpr const char *seamName = "WatchPartyPlayback";
    virtual ~WatchPartyPlayback() = default;
    // The argument map the party controller keeps while a party session is
    // active; absent otherwise (the player then reads its route's own).
    virtual std::optional<QVariantMap> partyArguments() = 0;
    // The playback belongs to a party: the stored inline flag, a truthy
    // "watch_party" or a "watch_party_id" of the current party in `routeArguments`.
    virtual bool isInWatchPartyPlayback(const QVariantMap &routeArguments) = 0;
    // The party lobby's inline player is playing.
    virtual bool isWatchPartyInlinePlayback() = 0;
    // A party controller exists and its party is neither in the lobby nor ended.
    virtual bool isPartyInProgress() = 0;
    // A party controller exists and its party session is active.
    virtual bool hasActivePartySession() = 0;
    // Makes the party controller exist and records whose playback opens.
    virtual void setPlaybackPartyId(QString partyId) = 0;
    virtual void attachWatchPartySync(PlayerEngine *engine) = 0;
    // A player page other than the lobby's inline one leaves party playback.
    virtual void detachWatchPartySync() = 0;
    // An earlier page's engine is being shut down for a newer page: the
    // party stops listening to it (its pause and stop are not the party's).
    virtual void playerReleased(PlayerEngine *) {}
    virtual void markPlaybackReady() = 0;
    virtual QCoro::Task<> onWatchPartyPlayerOpened(QObject *playerController) = 0;
    // A party sync controller is registered and this viewer is not the host.
    virtual bool isGuestSession() = 0;
    // The live party lets guests control playback.
    virtual bool guestControlsEnabled() = 0;
};

// The party sync controller's stream-swap flag: while a player reopens its
// stream (a renewed URL at the same position) the party's drift correction
// must not read the reopen as a seek; afterwards it takes the position anew.
// Absent: no party, nothing to tell.
class WatchPartyStreamSwap
{
public:
    static constexpr const char *seamName = "WatchPartyStreamSwap";
    virtual ~WatchPartyStreamSwap() = default;
    virtual void setStreamSwapping(bool swapping) = 0;
    virtual void rebaselinePosition() = 0;
};

// The watch-party sheet as the home screen opens it (the home banner, a promo
// banner, the home's party button). Filled by the watch party; absent,
// nothing opens.
class WatchPartyHomeEntry
{
public:
    static constexpr const char *seamName = "WatchPartyHomeEntry";
    virtual ~WatchPartyHomeEntry() = default;
    // Opens the party sheet; with the profile's active party, the sheet
    // offers to continue it.
    virtual void openWatchPartyFromHome(std::optional<WatchPartyModel> activeParty) = 0;
};

// The watch-party entry dialog for one title. Filled by the watch party;
// absent, the party button opens nothing (logged once).
class WatchPartyEntrySheet
{
public:
    static constexpr const char *seamName = "WatchPartyEntrySheet";
    virtual ~WatchPartyEntrySheet() = default;
    virtual void showWatchPartyEntrySheet(QString contentId, QString contentType, QString title,
                                          bool initialPublic) = 0;
};

// The watch party as links reach it: the party controller found or made,
// then a join by invite code or by event id; true when a party came back.
// Filled by the watch party; absent, no join is tried and the link opens the
// join page or the events page.
class WatchPartyLinkJoin
{
public:
    static constexpr const char *seamName = "WatchPartyLinkJoin";
    virtual ~WatchPartyLinkJoin() = default;
    virtual QCoro::Task<bool> joinParty(QString code) = 0;
    virtual QCoro::Task<bool> joinPartyById(QString id) = 0;
};

// The push-to-talk voice of the current private party. Filled by the voice
// part; absent, there is no voice.
class WatchPartyVoice
{
public:
    static constexpr const char *seamName = "WatchPartyVoice";
    virtual ~WatchPartyVoice() = default;
    // Starts or reuses the voice controller of the current private party
    // (nothing while no party session is active). Never fails.
    virtual QCoro::Task<> ensureVoice() = 0;
    // Tears the registered voice controller down and removes it, within 2 s.
    // Never fails.
    virtual QCoro::Task<> teardownRegistered() = 0;
};

// The floating reactions of the other members, fed by the party controller.
// Filled by the party pages; absent, no remote reaction floats.
class WatchPartyReactionRemoteBridge
{
public:
    static constexpr const char *seamName = "WatchPartyReactionRemoteBridge";
    virtual ~WatchPartyReactionRemoteBridge() = default;
    virtual void attach(QObject *partyController) = 0;
    virtual void detach() = 0;
};
