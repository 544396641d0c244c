#pragma once

#include <QtGlobal>

// One clock measurement over the party channel.
struct WatchPartyTimeSample
{
    qint64 rttMs = 0;    // round trip
    qint64 offsetMs = 0; // server clock minus local clock
};
