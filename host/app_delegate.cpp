#include "app_delegate.h"

#include "main_host_window.h"

#include "app_links.h"

void AppDelegate::applicationDidFinishLaunching(const QList<MainHostWindow *> &windows)
{
    for (MainHostWindow *window : windows) {
        if (window)
            window->enforceDesktopFrame(true);
    }
}

void AppDelegate::applicationOpenUrls(const QList<QUrl> &urls)
{
    if (!urls.isEmpty())
        AppLinks::instance().open(urls);
}
