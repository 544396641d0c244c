#pragma once

#include <QString>

class PlayerDisplayController;
class PlayerEngine;
class VideoSettingsController;

// The diagnostic note of a problem report for the page key `uiCategory`: a
// JSON object's text with its members in a fixed order ("ui_category",
// "player_version", "app_version", "device_model", "os_version",
// "current_time_sec", "duration_sec", "playback_speed", "selected_quality",
// "selected_subtitle", "selected_audio", "aspect_ratio", "volume",
// "buffering", "network_status"). These describe this machine for the people
// who read the reports; any of the controllers may be absent.
QString reportDiagnostics(const PlayerEngine *player, const VideoSettingsController *settings,
                          const PlayerDisplayController *display, const QString &uiCategory);
