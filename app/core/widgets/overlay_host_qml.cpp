/*
 * Gives QML the same overlay host that C++ code finds in the registry, so snacks and dialogs from
 * both sides meet in one object.
 */
#include "app/core/widgets/overlay_host_qml.h"

#include "toolkit/service_registry.h"

#include <QJSEngine>

OverlayHost *OverlayHostQml::create(QQmlEngine *, QJSEngine *)
{
    OverlayHost *host = locator().find<OverlayHost>();
    if (!host) {
        auto made = std::make_shared<OverlayHost>();
        locator().put<OverlayHost>(made);
        host = made.get();
    }
    // The registry's shared pointer owns the host; without this call the QML engine could delete
    // it a second time.
    QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
    return host;
}
