#include "generated_plugin_registrant.h"

#include "app_links.h"

#include <QQuickView>

void RegisterGeneratedPlugins(QQuickView *registry)
{
    // App links: URLs opened from outside, streamed to the app.
    AppLinks &links = AppLinks::instance();
    if (!links.isListening())
        links.listen(AppLinks::defaultServerName());
    if (registry) {
        QObject::connect(&links, &AppLinks::activationRequested, registry, [registry] {
            registry->show();
            registry->raise();
            registry->requestActivate();
        });
    }
    // Device and package information, the key-value and secure stores, the
    // media engine and the rest are the App library's own objects and need no
    // host step.
}
