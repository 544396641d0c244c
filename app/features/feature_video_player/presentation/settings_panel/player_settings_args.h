#pragma once

#include "platform/player_engine.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class NewPageVideoPlayerController;

// What every page of the panel is handed: the page's engine and core, the
// qualities the playback offers and the playing title's tag.
struct PlayerSettingsArgs
{
    QPointer<PlayerEngine> player;
    QPointer<NewPageVideoPlayerController> playerController;
    QStringList qualities;
    QString contentTag;

    // The arguments of an open player page (empty without one).
    static PlayerSettingsArgs of(NewPageVideoPlayerController *core);
};
