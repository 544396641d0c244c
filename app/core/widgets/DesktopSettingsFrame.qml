import QtQuick
import Lunaveo

// Limits the width of a settings page on a wide window: up to 600 points
// the page fills it unchanged; wider, the page is centred in a box of at
// most `maxWidth`, as high as the frame.
Item {
    id: frame
    property real maxWidth: 900
    default property alias content: box.data

    readonly property real boxWidth: SettingsDesktopLogic.frameBoxWidth(width, maxWidth)

    Item {
        id: box
        objectName: "frameBox"
        width: frame.boxWidth < 0 ? frame.width : frame.boxWidth
        height: frame.height
        x: (frame.width - width) / 2
    }
}
