#pragma once

#include "toolkit/service_registry.h"

#include <memory>

class SecureStorageService;

// Registers what the app keeps for its whole run, fresh: the start-up, the
// domain directory and its diagnostics, the failover with its plain client,
// the hosts learnt at run time, the constant API base, the build channel and
// the clients' trust.
void registerRunState(ServiceRegistry &registry);

// Registers what every part of the app uses, before the start-up runs: the
// run state above, the credential store, the v2 session and its token renewal, the v2 and legacy
// clients, the v2 services (sign-in, layouts, catalogue, playback,
// analytics; profiles and television, plans and notification preferences,
// AI assistant and support, watch parties, browse and genres, search, watch
// list, favourites and comments), and the seams the core itself implements
// (the start-up body's steps and the app-wide controllers, the home layout
// prefetch and its layout source, the "app_opened" event, the splash's
// profile check, the API base bootstrap and failover, the clients that
// follow a base change, the session restore and subscription, the legacy
// device authorisation, the desktop URL launcher), the review prompt and the
// advertising policy (the review prompt counts from the start-up's first
// step, the splash sets up the ads), the overlay host with the snack
// messages and dialogs drawn on it, the store access gate's road to home and
// the update gate. The feature rows of setupLocator come later, during the
// start-up body.
void registerCoreServices(ServiceRegistry &registry);

// The same over a given credential store (tests pass one over a fake
// keychain).
void registerCoreServices(ServiceRegistry &registry, std::shared_ptr<SecureStorageService> storage);
