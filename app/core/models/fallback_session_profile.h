#pragma once

#include "app/core/models/v2_profile.h"

#include <optional>

// The placeholder profile offered when the profile list cannot be loaded:
// present only while a v2 session exists and a profile id is stored. It
// carries the lock flag and type last seen for the stored profile.
std::optional<V2Profile> fallbackSessionProfile();
