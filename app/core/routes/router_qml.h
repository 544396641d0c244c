#pragma once

#include "toolkit/router.h"

#include <QObject>
#include <QtQml/qqml.h>

class QQmlEngine;
class QJSEngine;

// The toolkit's router as the QML singleton `Router`, the same instance the
// C++ side navigates with.
struct RouterQml
{
    Q_GADGET
    QML_FOREIGN(Router)
    QML_NAMED_ELEMENT(Router)
    QML_SINGLETON

public:
    static Router *create(QQmlEngine *engine, QJSEngine *scriptEngine) { return Router::create(engine, scriptEngine); }
};
