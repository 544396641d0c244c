#pragma once

class ServiceRegistry;

// The search area of the service registry: the legacy data source, the
// repository over it and the use case over that, the seams through which
// the start-up and the home's reload reach the search page's bootstrap, and
// the search input's.
void registerSearchRow(ServiceRegistry &registry);

// The seam through which other search fields follow the search page's input
// (SearchInputSource).
void registerSearchInputSource(ServiceRegistry &registry);
