import QtQuick
import Lunaveo

// The dubbing or subtitle marker of the legacy home banner: a round dark
// badge with a white glyph (dubbing wins over subtitles), then 5 points.
// Always left to right.
Row {
    id: header
    property bool hasDubbing: false
    property bool hasSubtitle: false

    LayoutMirroring.enabled: false
    layoutDirection: Qt.LeftToRight
    spacing: 5

    Rectangle {
        objectName: "markerBadge"
        visible: header.hasDubbing || header.hasSubtitle
        width: 30
        height: 30
        radius: 15
        color: Qt.rgba(0, 0, 0, 100 / 255)
        AppIcon {
            anchors.centerIn: parent
            name: header.hasDubbing ? "record_voice_over" : "subtitles"
            size: 12
            color: "white"
        }
    }
    Item { width: 0; height: 1; visible: header.hasDubbing || header.hasSubtitle }
}
