/*
 * Asks for the seam on each call and keeps no pointer, so a part registered later is found by the
 * next call.
 */
#include "app/core/services/shared_controllers.h"

#include "app/core/services/seams_profile.h"
#include "app/core/services/seams_search.h"

QObject *SharedControllers::search() const
{
    SearchInputSource *source = findSeam<SearchInputSource>();
    return source ? source->searchInput() : nullptr;
}

QObject *SharedControllers::profileSession() const
{
    const ActiveProfileSource *source = findSeam<ActiveProfileSource>();
    return source ? source->changes() : nullptr;
}
