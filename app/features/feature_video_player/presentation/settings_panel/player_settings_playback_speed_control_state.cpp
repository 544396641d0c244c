/*
 * Works out what the speed control shows from the requested speed and the premium state, and
 * answers input with signals. Every new speed runs rebuild(), which refreshes the premium state,
 * the shown speed and the chips together. Input never changes the speed here: the owner hears
 * speedChosen and hands the new speed back through setSpeed().
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_playback_speed_control_state.h"

#include "app/core/services/user_info_service.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_kit.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"

#include <cmath>

PlayerSettingsPlaybackSpeedControlState::PlayerSettingsPlaybackSpeedControlState(QObject *parent) : QObject(parent)
{
    // Fills the chips before any speed is set.
    rebuild();
}

void PlayerSettingsPlaybackSpeedControlState::setSpeed(double speed)
{
    m_speed = speed;
    rebuild();
}

QString PlayerSettingsPlaybackSpeedControlState::shownLabel() const { return speedLabel(m_shown); }

double PlayerSettingsPlaybackSpeedControlState::top() const { return speedControlTop(m_premium); }

int PlayerSettingsPlaybackSpeedControlState::steps() const { return speedControlSteps(m_premium); }

QString PlayerSettingsPlaybackSpeedControlState::topLabel() const { return m_premium ? QStringLiteral("3x") : QStringLiteral("2x"); }

void PlayerSettingsPlaybackSpeedControlState::rebuild()
{
    m_premium = UserInfoService::isPremium();
    // The requested speed stays in m_speed untouched, so a later rebuild under another premium
    // state starts from it again.
    m_shown = clampPlaybackSpeed(m_premium, m_speed);
    QList<PlayerSettingsChoice> chips;
    for (double value : speedChipValues()) {
        PlayerSettingsChoice chip;
        chip.value = value;
        chip.label = speedLabel(value);
        chip.dimmed = speedChipLocked(value, m_premium);
        chip.icon = chip.dimmed ? QStringLiteral("lock") : QString();
        // A locked chip is never marked as selected.
        chip.selected = !chip.dimmed && std::abs(value - m_shown) < 0.001;
        chips << chip;
    }
    m_chips.setChoices(chips);
    Q_EMIT rebuilt();
}

void PlayerSettingsPlaybackSpeedControlState::_apply(double value)
{
    const double snapped = snapPlaybackSpeed(value);
    // Snapping comes first, so the limit applies to the quarter reached: 2.05 becomes 2.0 and
    // passes, 2.2 becomes 2.25 and needs premium.
    if (snapped > 2.001 && !m_premium) {
        Q_EMIT premiumRequired();
        return;
    }
    Q_EMIT speedChosen(clampPlaybackSpeed(m_premium, snapped));
}

void PlayerSettingsPlaybackSpeedControlState::tapChip(double value)
{
    if (speedChipLocked(value, m_premium)) {
        Q_EMIT premiumRequired();
        return;
    }
    _apply(value);
}
