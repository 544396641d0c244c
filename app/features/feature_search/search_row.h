#pragma once

class ServiceRegistry;

// The search area of the service registry: the legacy data source, the
// repository over it and the use case over that, and the seams through which
// the start-up and the home's reload reach the search page's bootstrap.
void registerSearchRow(ServiceRegistry &registry);
