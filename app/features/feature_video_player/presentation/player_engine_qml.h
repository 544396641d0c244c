#pragma once

#include "platform/player_engine.h"

#include <QObject>
#include <QtQml/qqml.h>

// The media engine as QML sees it: a type the views bind to (position,
// buffering, ...) and hand to a VideoSurface; C++ creates every engine.
struct PlayerEngineQml
{
    Q_GADGET
    QML_FOREIGN(PlayerEngine)
    QML_NAMED_ELEMENT(PlayerEngine)
    QML_UNCREATABLE("A media engine is created by the player page's controller.")
};
