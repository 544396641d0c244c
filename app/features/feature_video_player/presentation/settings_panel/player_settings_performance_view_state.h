#pragma once

#include "app/features/feature_video_player/presentation/settings_panel/player_settings_choices_model.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_host_state.h"

#include <QtQml/qqmlregistration.h>

// The performance page: the six modes with their descriptions, the current
// one chosen. A choice is applied, told in a snack, and the panel closes.
class PlayerSettingsPerformanceViewState : public PlayerSettingsPageState
{
    Q_OBJECT
    QML_ELEMENT
    // value: the PlayerPerformanceMode as an integer; subtitle: the
    // description.
    Q_PROPERTY(PlayerSettingsChoicesModel *rows READ rows CONSTANT)

public:
    explicit PlayerSettingsPerformanceViewState(QObject *parent = nullptr);

    PlayerSettingsChoicesModel *rows() { return &m_rows; }
    void rebuild() override;
    Q_INVOKABLE void choose(int mode);

private:
    PlayerSettingsChoicesModel m_rows;
};
