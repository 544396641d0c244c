#pragma once

// Connects the start-up sequence to the services that take part in it. Each
// service adds its own lines here.
void installStartupHooks();
