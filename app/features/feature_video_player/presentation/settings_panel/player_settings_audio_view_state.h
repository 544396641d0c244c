#pragma once

#include "app/features/feature_video_player/presentation/settings_panel/player_settings_choices_model.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_host_state.h"

#include <QtQml/qqmlregistration.h>

// The audio page: one choice per audio track of the engine, the current
// one chosen; choosing one selects it and closes the panel.
class PlayerSettingsAudioViewState : public PlayerSettingsPageState
{
    Q_OBJECT
    QML_ELEMENT
    // value: the track's id.
    Q_PROPERTY(PlayerSettingsChoicesModel *rows READ rows CONSTANT)

public:
    explicit PlayerSettingsAudioViewState(QObject *parent = nullptr);

    PlayerSettingsChoicesModel *rows() { return &m_rows; }
    void rebuild() override;
    Q_INVOKABLE void choose(const QString &id);

private:
    PlayerSettingsChoicesModel m_rows;
};
