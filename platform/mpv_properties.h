#pragma once

#include "platform/player_engine.h"

#include <QString>
#include <QCoro/QCoroTask>

// Engine properties set or read by name, for everything the engine's typed
// operations do not cover. Neither throws: an engine without its native
// player, or one that refuses, gives false or empty text, with a log line.

// Writes `value` (libmpv's text form) to the property `name`; answers whether
// the engine took it.
QCoro::Task<bool> setMpvProperty(PlayerEngine *engine, QString name, QString value);

// Reads the property `name` in its text form; empty text when there is no
// native player, when the engine refuses, or when the answer is not text.
QCoro::Task<QString> getMpvProperty(PlayerEngine *engine, QString name);
