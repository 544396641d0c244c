#pragma once

#include "platform/player_engine.h"

#include <QPointer>
#include <QCoro/QCoroTask>

// Shuts one engine down: pause (at most 500 ms), stop (at most 2 s), one
// turn of the event loop, dispose; a failure or time-out of a step is
// ignored and the next step runs. Never throws.
QCoro::Task<> _disposePlayerSafely(QPointer<PlayerEngine> engine);

// Waits until the engine reports a positive duration, checking every 100 ms,
// for at most `timeoutMs`; answers whether a duration came.
QCoro::Task<bool> waitForDuration(QPointer<PlayerEngine> engine, qint64 timeoutMs = 12000);
// Seeks within the media: waits up to 4 s for a duration first (false
// without one), holds the position within 0..duration; false when the seek
// fails.
QCoro::Task<bool> safeSeek(QPointer<PlayerEngine> engine, qint64 positionMs);
