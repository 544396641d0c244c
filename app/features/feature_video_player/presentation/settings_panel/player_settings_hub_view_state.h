#pragma once

#include "app/features/feature_video_player/presentation/settings_panel/player_settings_choices_model.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_host_state.h"

#include <QtQml/qqmlregistration.h>

// The panel's hub: one entry per area with its current value (quality,
// subtitles, audio, speed, picture size, picture, performance); each opens
// its page. The problem report follows them on its own.
class PlayerSettingsHubViewState : public PlayerSettingsPageState
{
    Q_OBJECT
    QML_ELEMENT
    // value: the route the entry opens; label: its title; subtitle: the
    // current value; icon.
    Q_PROPERTY(PlayerSettingsChoicesModel *entries READ entries CONSTANT)
    Q_PROPERTY(int reportRoute READ reportRoute CONSTANT)

public:
    explicit PlayerSettingsHubViewState(QObject *parent = nullptr);

    PlayerSettingsChoicesModel *entries() { return &m_entries; }
    static int reportRoute() { return int(PlayerSettingsRoute::report); }
    void rebuild() override;
    Q_INVOKABLE void open(int route);

private:
    PlayerSettingsChoicesModel m_entries;
};
