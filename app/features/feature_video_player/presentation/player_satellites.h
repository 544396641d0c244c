#pragma once

#include <QPointer>

class PlayerDisplayController;
class PlayerOverlayController;
class PlayerSessionController;
class PlayerSkipController;
class VideoSettingsController;

// The controllers around a player page's core, as the page's state object
// hands them to the parts that need them. Any of them may be absent (a
// test's page, or a set the end of a party deleted): a part then skips what
// that controller would do.
struct PlayerSatellites
{
    QPointer<PlayerOverlayController> overlay;
    QPointer<PlayerDisplayController> display;
    QPointer<PlayerSessionController> session;
    QPointer<PlayerSkipController> skip;
    QPointer<VideoSettingsController> settings;
};
