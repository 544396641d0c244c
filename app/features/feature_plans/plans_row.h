#pragma once

class ServiceRegistry;

// The plans row of the registry: the catalogue's data layer, the payment
// launcher and the payment step of the link dispatcher.
void registerPlansRow(ServiceRegistry &registry);
