/*
 * Lists the performance modes and applies the chosen one. The rows carry each mode as an integer,
 * which choose() checks and casts back before it reaches the settings controller. After that come
 * the message and the closing of the panel.
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_performance_view_state.h"

#include "app/core/services/seams_messages.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_kit.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "toolkit/service_registry.h"

PlayerSettingsPerformanceViewState::PlayerSettingsPerformanceViewState(QObject *parent)
    : PlayerSettingsPageState(settingsChanges, parent)
{
}

void PlayerSettingsPerformanceViewState::rebuild()
{
    QList<PlayerSettingsChoice> rows;
    // Walks the enum by number, so auto_ must stay first, highQuality last and the values between
    // them without gaps.
    for (int value = int(PlayerPerformanceMode::auto_); value <= int(PlayerPerformanceMode::highQuality); ++value) {
        PlayerSettingsChoice row;
        row.value = value;
        row.label = performanceModeLabel(PlayerPerformanceMode(value));
        row.subtitle = performanceModeDescription(PlayerPerformanceMode(value));
        rows << row;
    }
    const VideoSettingsController *s = settings();
    // Without settings an invalid QVariant is passed, as there is no current mode to mark.
    markSelected(rows, s ? QVariant(int(s->performanceMode)) : QVariant());
    m_rows.setChoices(rows);
    Q_EMIT changed();
}

void PlayerSettingsPerformanceViewState::choose(int mode)
{
    VideoSettingsController *s = settings();
    // The integer comes from outside, so it is checked before the cast.
    if (!s || mode < int(PlayerPerformanceMode::auto_) || mode > int(PlayerPerformanceMode::highQuality))
        return;
    s->setPerformanceMode(PlayerPerformanceMode(mode));
    // The message service is optional; the mode is already set and the panel closes without it
    // too.
    if (UserMessages *messages = findSeam<UserMessages>())
        messages->showMessage(QStringLiteral("عملکرد"),
                              QStringLiteral("حالت: ") + performanceModeLabel(PlayerPerformanceMode(mode)));
    host()->_closeAll();
}
