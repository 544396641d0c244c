/*
 * Fills the hub's rows, pairing each route with its title, an icon name and the current value as
 * text. The page follows the settings, the picture and the playback, and rebuild() sets the whole
 * list again rather than changing single rows. The way back is open(), which puts the given route
 * on the host's stack.
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_hub_view_state.h"

#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "app/features/feature_video_player/presentation/player_picker_data.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_kit.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"

namespace {
// The route travels as an integer in `value`, the same form open() takes.
PlayerSettingsChoice entry(PlayerSettingsRoute route, const char *icon, const QString &value)
{
    PlayerSettingsChoice choice;
    choice.value = int(route);
    choice.label = playerSettingsRouteTitle(route);
    choice.subtitle = value;
    choice.icon = QString::fromLatin1(icon);
    return choice;
}
} // namespace

PlayerSettingsHubViewState::PlayerSettingsHubViewState(QObject *parent)
    : PlayerSettingsPageState(settingsChanges | displayChanges | playbackChanges, parent)
{
}

void PlayerSettingsHubViewState::rebuild()
{
    // Each of the three pointers may be null, and each row then falls back to a neutral value
    // instead of being left out, so the rows and their order stay the same. Without settings, for
    // example, the speed 1.0 is shown as "1x".
    NewPageVideoPlayerController *core = host() ? host()->player() : nullptr;
    const VideoSettingsController *s = settings();
    const PlayerDisplayController *d = display();
    // Without a settings controller: subtitles off, the default track,
    // normal speed and the automatic mode.
    const QString neutral = QStringLiteral("پیش‌فرض");
    using R = PlayerSettingsRoute;
    m_entries.setChoices({
        entry(R::quality, "hd", core ? qualityPickerLabel(core->stream()) : QStringLiteral("Auto")),
        entry(R::subtitle, "subtitles", s ? subtitleHubValue(*s) : QStringLiteral("خاموش")),
        entry(R::audio, "audiotrack", s ? audioHubValue(*s) : neutral),
        entry(R::speed, "speed", speedHubValue(s ? s->playbackSpeed : 1.0)),
        entry(R::aspectRatio, "aspect_ratio", aspectModeLabel(d ? d->aspectMode : PlayerAspectMode::fitScreen)),
        entry(R::videoAdjustments, "tune", d ? pictureHubValue(*d) : neutral),
        entry(R::performance, "memory",
              performanceModeLabel(s ? s->performanceMode : PlayerPerformanceMode::auto_)),
    });
    Q_EMIT changed();
}

void PlayerSettingsHubViewState::open(int route)
{
    // Does nothing while the page has no host.
    if (host())
        host()->_push(route);
}
