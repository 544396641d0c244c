#pragma once

class ServiceRegistry;

// The profile area's services and the seams it fills: the legacy chain, the
// local mature-content preferences (forgotten at sign-out), the start-up's
// mature-content pull, the legacy profile load of the first-login set-up,
// and the seams of the PIN page, the profile in use and the account page.
void registerProfileRow(ServiceRegistry &registry);
