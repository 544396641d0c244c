#pragma once

class ServiceRegistry;

// The films and series pages' row: the legacy scripts, the repository and
// the use cases.
void registerMoviesSeriesRow(ServiceRegistry &registry);
