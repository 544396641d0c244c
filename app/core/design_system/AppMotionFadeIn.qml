import QtQuick
import Lunaveo

// Shows its content with a fade-in (opacity 0 to 1, ease-out cubic); under
// reduced motion the content shows at once. Without content it is an empty,
// zero-size item.
Item {
    id: fadeIn
    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
    opacity: 0

    Component.onCompleted: {
        if (AppMotion.reduceMotion)
            opacity = 1
        else
            appear.start()
    }

    NumberAnimation {
        id: appear
        target: fadeIn
        property: "opacity"
        from: 0
        to: 1
        duration: AppMotion.fadeInDuration
        easing.type: Easing.OutCubic
    }
}
