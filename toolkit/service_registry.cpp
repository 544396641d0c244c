/*
 * Builds the one shared registry on the first call and hands every caller the same object.
 */
#include "toolkit/service_registry.h"

ServiceRegistry &ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}
