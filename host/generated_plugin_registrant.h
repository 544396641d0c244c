#pragma once

class QQuickView;

// Registers the platform services the app uses that need a step from the
// host. Most of them are process-wide objects of the App library that start
// on first use; the app-links listener needs the host to claim the socket
// through which later starts of the program hand over their URLs.
void RegisterGeneratedPlugins(QQuickView *registry);
