#pragma once

#include "toolkit/overlay_host.h"

#include <QObject>
#include <QtQml/qqml.h>

class QQmlEngine;
class QJSEngine;

// The overlay host of the service registry as the QML singleton
// `OverlayHost`, which the root view draws above the page stack. A registry
// without one (QML tests) gets one here.
struct OverlayHostQml
{
    Q_GADGET
    QML_FOREIGN(OverlayHost)
    QML_NAMED_ELEMENT(OverlayHost)
    QML_SINGLETON

public:
    static OverlayHost *create(QQmlEngine *engine, QJSEngine *scriptEngine);
};
