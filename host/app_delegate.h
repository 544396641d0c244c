#pragma once

#include <QList>
#include <QUrl>

class MainHostWindow;

// What the program does around its windows: the desktop frame once launching
// has finished, quitting with the last window, and URLs opened from outside.
class AppDelegate
{
public:
    void applicationDidFinishLaunching(const QList<MainHostWindow *> &windows);
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    // Hands the opened URLs, unchanged, to the app-links listener.
    void applicationOpenUrls(const QList<QUrl> &urls);
};
