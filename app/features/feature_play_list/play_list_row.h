#pragma once

class ServiceRegistry;

// The play lists' row: the script, the repository, the use case, and the
// seasons the title page asks of it.
void registerPlayListRow(ServiceRegistry &registry);
