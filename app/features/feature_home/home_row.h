#pragma once

class ServiceRegistry;

// The home area of the service registry: the data source, the repository
// and the use case, and the seams the home serves.
void registerHomeRow(ServiceRegistry &registry);
