#pragma once

#include "toolkit/visibility_detector.h"

#include <QtQml/qqml.h>

// The toolkit's visibility detector as the QML type `VisibilityDetector`.
struct VisibilityDetectorQml
{
    Q_GADGET
    QML_FOREIGN(VisibilityDetector)
    QML_NAMED_ELEMENT(VisibilityDetector)
};
