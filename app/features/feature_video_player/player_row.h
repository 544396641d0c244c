#pragma once

class ServiceRegistry;

// Row 5 of the registry set-up: the reporting chain, the engine factory and
// the picture-in-picture state of the run, and the seams the player fills
// (the title page's playback, its views, the party's controls).
void registerPlayerReportingRow(ServiceRegistry &registry);
