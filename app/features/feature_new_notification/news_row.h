#pragma once

class ServiceRegistry;

// The news: its data source, repository and use case, the page opener of the
// app bar's bell and of "news" actions, and the reload of an open list.
void registerNewsRow(ServiceRegistry &registry);
