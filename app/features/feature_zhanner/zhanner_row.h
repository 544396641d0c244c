#pragma once

class ServiceRegistry;

// The genres' row of the service registry: how screens open a genre.
void registerLegacyGenresRow(ServiceRegistry &registry);
