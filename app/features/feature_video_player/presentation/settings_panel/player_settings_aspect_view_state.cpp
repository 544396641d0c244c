/*
 * Lists the aspect modes and passes picks and zoom steps to the display controller. A pick does
 * not touch the rows directly: the page follows displayChanged, and rebuild() then marks the new
 * mode.
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_aspect_view_state.h"

#include "app/features/feature_video_player/presentation/player_display_controller.h"

PlayerSettingsAspectViewState::PlayerSettingsAspectViewState(QObject *parent)
    : PlayerSettingsPageState(displayChanges, parent)
{
}

void PlayerSettingsAspectViewState::rebuild()
{
    QList<PlayerSettingsChoice> rows;
    // Walks the enum by integer, so a mode placed outside fitScreen to original would be neither
    // listed here nor accepted by choose().
    for (int value = int(PlayerAspectMode::fitScreen); value <= int(PlayerAspectMode::original); ++value) {
        PlayerSettingsChoice row;
        row.value = value;
        row.label = aspectModeLabel(PlayerAspectMode(value));
        rows << row;
    }
    const PlayerDisplayController *d = display();
    markSelected(rows, d ? QVariant(int(d->aspectMode)) : QVariant());
    m_rows.setChoices(rows);
    Q_EMIT changed();
}

void PlayerSettingsAspectViewState::choose(int mode)
{
    PlayerDisplayController *d = display();
    if (!d || mode < int(PlayerAspectMode::fitScreen) || mode > int(PlayerAspectMode::original))
        return;
    d->setAspectMode(PlayerAspectMode(mode));
    // The label is read back from the controller after the change. host() needs no test, since
    // display() gives null without a host.
    host()->showSettingsHud(aspectModeLabel(d->aspectMode), PlayerHudType::aspect);
}

void PlayerSettingsAspectViewState::zoomIn()
{
    if (PlayerDisplayController *d = display())
        d->zoomBy(0.1);
}

void PlayerSettingsAspectViewState::zoomOut()
{
    if (PlayerDisplayController *d = display())
        d->zoomBy(-0.1);
}
