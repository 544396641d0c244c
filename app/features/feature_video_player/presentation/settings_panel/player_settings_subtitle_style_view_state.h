#pragma once

#include "app/features/feature_video_player/presentation/settings_panel/player_settings_choices_model.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_host_state.h"

#include <QtQml/qqmlregistration.h>

// The subtitle style page's chip groups: four sizes and four colours, the
// chip equal to the current size or colour chosen (none when nothing is
// equal). The preview, switches and position slider bind to the settings.
class PlayerSettingsSubtitleStyleViewState : public PlayerSettingsPageState
{
    Q_OBJECT
    QML_ELEMENT
    // value: the font size.
    Q_PROPERTY(PlayerSettingsChoicesModel *sizes READ sizes CONSTANT)
    // value: the colour as 32-bit ARGB; swatch: the colour.
    Q_PROPERTY(PlayerSettingsChoicesModel *colours READ colours CONSTANT)

public:
    explicit PlayerSettingsSubtitleStyleViewState(QObject *parent = nullptr);

    PlayerSettingsChoicesModel *sizes() { return &m_sizes; }
    PlayerSettingsChoicesModel *colours() { return &m_colours; }
    void rebuild() override;
    Q_INVOKABLE void chooseSize(double size);
    Q_INVOKABLE void chooseColour(qint64 argb);

private:
    PlayerSettingsChoicesModel m_sizes;
    PlayerSettingsChoicesModel m_colours;
};
