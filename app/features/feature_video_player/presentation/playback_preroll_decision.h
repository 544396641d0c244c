#pragma once

#include "app/core/models/playback_manifest.h"

#include <optional>

enum class PlaybackPrerollAction { skipToContent, showDefaultAdmob, showServerAd };
enum class PlaybackPrerollReason {
    alreadyChecked,
    preWatched,
    local,
    watchParty,
    platformSkip,
    subscriberExempt,
    freeUserDefaultAdmob,
    freeUserServerAd,
};

// Whether a pre-roll ad comes before the title, and which. The first
// matching rule wins.
struct PlaybackPrerollDecision
{
    PlaybackPrerollAction action = PlaybackPrerollAction::skipToContent;
    PlaybackPrerollReason reason = PlaybackPrerollReason::alreadyChecked;
    std::optional<VideoAdConfig> ad;

    static PlaybackPrerollDecision decide(bool platformSupportsPreroll, bool alreadyChecked, bool isLocal,
                                          bool inWatchParty, bool preWatched, std::optional<VideoAdConfig> ad,
                                          bool subscriberActive);
    bool showsAd() const { return action != PlaybackPrerollAction::skipToContent; }
};

// The built-in ad when the manifest names none.
VideoAdConfig defaultPrerollAdConfig();

// Whether this build ever shows a pre-roll ad (the desktop build does not).
constexpr bool platformSupportsPreroll = false;
