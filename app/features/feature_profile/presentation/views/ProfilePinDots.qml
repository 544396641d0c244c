import QtQuick
import Lunaveo

// A centred row of `length` dots; the first `filled` are red.
Row {
    id: dots
    property int length: 4
    property int filled: 0
    spacing: 16
    LayoutMirroring.enabled: false

    Repeater {
        model: dots.length
        delegate: Rectangle {
            required property int index
            objectName: "pinDot"
            readonly property bool isFilled: index < dots.filled
            width: 14
            height: 14
            radius: 7
            color: isFilled ? Theme.accent : "transparent"
            border.width: 2
            border.color: isFilled ? Theme.accent : Qt.rgba(1, 1, 1, 0.24)
        }
    }
}
