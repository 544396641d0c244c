#pragma once

#include "app/features/feature_video_player/presentation/settings_panel/player_settings_host_state.h"

#include <QtQml/qqmlregistration.h>

// The speed page: the current speed for the speed control, and what a new
// speed or a press on the locked premium speed does.
class PlayerSettingsSpeedViewState : public PlayerSettingsPageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double speed READ speed NOTIFY changed)

public:
    explicit PlayerSettingsSpeedViewState(QObject *parent = nullptr);

    double speed() const { return m_speed; }
    void rebuild() override;
    // The speed through the settings (held, snapped; refused for a party
    // guest without control rights, which changes nothing), the engine's
    // rate and the feedback panel.
    Q_INVOKABLE void choose(double speed);
    // The subscription offer for the premium speed.
    Q_INVOKABLE void offerPremium();

private:
    double m_speed = 1.0;
};
