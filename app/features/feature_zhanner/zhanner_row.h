#pragma once

class ServiceRegistry;

// The genres' row of the service registry: the legacy genre scripts, their
// repository and use case, and how screens open a genre.
void registerLegacyGenresRow(ServiceRegistry &registry);
