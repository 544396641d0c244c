#pragma once

// The seams of the player.
// What a seam is, and findSeam: seams.h.

#include "app/core/services/seams.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

class PlayerEngine;
struct Video;
struct EpisoidsData;
struct Eposiod;

// Playback as the title page starts it: a film, a series from its first
// episode, or one episode of a series with the whole series as its list.
// Filled by the player; absent, nothing plays (logged once).
class TitlePlayback
{
public:
    static constexpr const char *seamName = "TitlePlayback";
    virtual ~TitlePlayback() = default;
    virtual QCoro::Task<> launch(Video video, std::optional<int> episoidIndex,
                                 std::optional<QList<EpisoidsData>> episoidList,
                                 std::optional<QList<Eposiod>> sessions) = 0;
};

// The open player page as the watch party drives it: the registered player,
// its seek, its hold-speed banner, its views and its volume setting. Filled
// by the player; absent (a party member without a player page), seeks go
// straight to the engine and there is no banner, view or setting to touch.
class PartyPlayerControls
{
public:
    static constexpr const char *seamName = "PartyPlayerControls";
    virtual ~PartyPlayerControls() = default;
    // The registered player page's engine; nullptr without one.
    virtual PlayerEngine *registeredPlayer() = 0;
    // Waits up to 4 s for a duration, holds the position inside the media;
    // false when it could not seek.
    virtual QCoro::Task<bool> safeSeek(QPointer<PlayerEngine> engine, qint64 positionMs) = 0;
    // The snack telling a guest that only the host moves playback.
    virtual void showHostOnlySeekNotice() = 0;
    // The party's rate on the hold-speed banner: shown or updated away from
    // 1x, hidden near it. Nothing without the player's overlay.
    virtual void showPartyRate(double rate) = 0;
    // The registered player page rebuilds all its views.
    virtual void refreshPlayerControllerViews() = 0;
    // The player settings' volume, 0..1; nothing without player settings.
    virtual void setSettingsVolume(double volume) = 0;
    // The player's message for a failed playback start.
    virtual QString playbackFailureMessage(std::exception_ptr error) = 0;
    // The registered player controllers are disposed after the next frame.
    virtual void disposePlayerControllersAfterFrame() = 0;
};

// The custom pre-roll ad view the player page shows over the picture while a
// pre-roll ad is set: a QML type of the app taking `adConfig` (a map of the
// ad's JSON), `sessionId` and calling `finished()` once. Absent: an ad that
// would be shown ends at once.
class PlayerAdView
{
public:
    static constexpr const char *seamName = "PlayerAdView";
    virtual ~PlayerAdView() = default;
    virtual QString viewType() const = 0;
};

// The watch party's layer over the player page's video area while the
// playback belongs to a party: a QML type of the app taking the page's
// controller as `player`. Absent: the page has no party layer.
class PlayerPartyOverlayView
{
public:
    static constexpr const char *seamName = "PlayerPartyOverlayView";
    virtual ~PlayerPartyOverlayView() = default;
    virtual QString viewType() const = 0;
};

// The player page in its embedded form, as the party lobby shows it in its
// inline panel: a QML type of the app taking `isInline` and `page` (the
// lobby's page, which it stands in). Absent: the panel shows no player.
class PlayerInlineView
{
public:
    static constexpr const char *seamName = "PlayerInlineView";
    virtual ~PlayerInlineView() = default;
    virtual QString viewType() const = 0;
};

// The player's settings side panel: a QML type of the app taking the player
// page's controller as `player`. Absent: the panel cannot open.
class PlayerSettingsPanel
{
public:
    static constexpr const char *seamName = "PlayerSettingsPanel";
    virtual ~PlayerSettingsPanel() = default;
    virtual QString viewType() const = 0;
};
