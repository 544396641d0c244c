#include "host/generated_plugin_registrant.h"

#include "platform/app_links.h"

#include <QCoreApplication>
#include <QQuickView>

void RegisterGeneratedPlugins(QQuickView *registry)
{
    // App links: URLs opened from outside, streamed to the app.
    AppLinks &links = AppLinks::instance();
    if (!links.isListening())
        links.listen(AppLinks::defaultServerName());
    // The socket goes with the program, so a later start finds no leftover.
    if (auto *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &links, &AppLinks::close, Qt::UniqueConnection);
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
