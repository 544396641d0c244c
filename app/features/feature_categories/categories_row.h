#pragma once

class ServiceRegistry;

// The categories tab's part of the registry: the mapping of its layout, and
// the open genre as the home shell's back sees it.
void registerCategoriesRow(ServiceRegistry &registry);
