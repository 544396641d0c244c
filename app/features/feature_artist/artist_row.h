#pragma once

class ServiceRegistry;

// The artists' row of the service registry: the artist script's data
// source, its repository and the use cases.
void registerArtistsRow(ServiceRegistry &registry);
