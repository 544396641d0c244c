#pragma once

class ServiceRegistry;

// The support chat's services: the v2 support requests, the data source,
// repository and use case in that order, and the seams it fills (the page
// opener, the chat refresh of a tapped push, and the real-time channel's
// re-point after a switch of API base).
void registerSupportRow(ServiceRegistry &registry);
