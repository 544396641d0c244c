#pragma once

#include "app/features/feature_video_player/presentation/settings_panel/player_settings_choices_model.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_host_state.h"

#include <QtQml/qqmlregistration.h>

// The picture size page: the seven aspect modes, the current one chosen; a
// choice is named in the feedback panel and the panel stays open. Zoom in
// and out step by 0.1.
class PlayerSettingsAspectViewState : public PlayerSettingsPageState
{
    Q_OBJECT
    QML_ELEMENT
    // value: the PlayerAspectMode as an integer.
    Q_PROPERTY(PlayerSettingsChoicesModel *rows READ rows CONSTANT)

public:
    explicit PlayerSettingsAspectViewState(QObject *parent = nullptr);

    PlayerSettingsChoicesModel *rows() { return &m_rows; }
    void rebuild() override;
    Q_INVOKABLE void choose(int mode);
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();

private:
    PlayerSettingsChoicesModel m_rows;
};
