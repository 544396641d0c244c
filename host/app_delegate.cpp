/*
 * Forwards launch and URL events to the windows and AppLinks, holding no state of its own.
 */
#include "host/app_delegate.h"

#include "host/main_host_window.h"

#include "platform/app_links.h"

void AppDelegate::applicationDidFinishLaunching(const QList<MainHostWindow *> &windows)
{
    for (MainHostWindow *window : windows) {
        if (window)
            window->enforceDesktopFrame(true);
    }
}

void AppDelegate::applicationOpenUrls(const QList<QUrl> &urls)
{
    // A start without URLs arrives here with an empty list.
    if (!urls.isEmpty())
        AppLinks::instance().open(urls);
}
