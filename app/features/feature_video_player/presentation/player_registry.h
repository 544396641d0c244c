#pragma once

#include "app/features/feature_video_player/presentation/player_satellites.h"

class NewPageVideoPlayerController;

// The controller registry's player entries. The overlay, display, session
// and skip controllers outlive a page (the display's aspect mode carries
// over to the next page): they stay registered until a party's end or an
// inline page's disposal deletes them. The core and the settings controller
// are one page's.

// Registers the four lasting controllers lazily (the registry makes them
// again after a deletion), makes each exist and answers them as a set
// without settings.
PlayerSatellites registerPlayerControllers();
// Deletes the four lasting controllers, then what disposeMainPlayerControllers
// deletes.
void disposeRegisteredPlayerControllers();
// Disposes and deletes a registered core (its close step posts the stop), its
// picture and the settings controller.
void disposeMainPlayerControllers();
void releasePlayer(NewPageVideoPlayerController *controller);
// After the next frame, unless a party session is still active,
// disposeRegisteredPlayerControllers.
void disposeRegisteredPlayerControllersAfterFrame();
