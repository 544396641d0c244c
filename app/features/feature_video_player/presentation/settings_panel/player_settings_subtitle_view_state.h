#pragma once

#include "app/features/feature_video_player/presentation/settings_panel/player_settings_choices_model.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_host_state.h"

#include <QtQml/qqmlregistration.h>

// The subtitle page's choices: "خاموش", each of the engine's subtitle
// tracks, and the external file while one is recorded. Choosing one closes
// the panel.
class PlayerSettingsSubtitleViewState : public PlayerSettingsPageState
{
    Q_OBJECT
    QML_ELEMENT
    // value: "__off__", "track:<id>" or "__external__".
    Q_PROPERTY(PlayerSettingsChoicesModel *rows READ rows CONSTANT)

public:
    explicit PlayerSettingsSubtitleViewState(QObject *parent = nullptr);

    PlayerSettingsChoicesModel *rows() { return &m_rows; }
    void rebuild() override;
    Q_INVOKABLE void choose(const QString &value);

private:
    PlayerSettingsChoicesModel m_rows;
};
