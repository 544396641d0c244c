#pragma once

// The seams between the parts of the app. Each is a small interface that the
// part owning it registers in the service registry (in its row of
// setupLocator, or with the core services before the start-up runs); callers
// find it there. A caller that finds no implementation takes its documented
// fail-open path and says so once in the log (findSeam). Tests register
// fakes in a fresh registry.
//
// The seams themselves are declared one area to a header beside this one
// (seams_startup.h, seams_home.h, seams_player.h ...); a caller includes the
// areas whose seams it calls.
//
// tests/app/tst_wiring.cpp lists which of these the app registers and which
// still wait for their part: a part that lands moves its entry.

#include "toolkit/service_registry.h"

// Logs, once per seam and run, that `name` is not part of this build.
void reportMissingSeam(const char *name);

// The registered implementation of `Seam`, or nullptr (logged once).
template<typename Seam>
Seam *findSeam()
{
    if (Seam *seam = locator().find<Seam>())
        return seam;
    reportMissingSeam(Seam::seamName);
    return nullptr;
}
