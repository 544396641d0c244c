import QtQuick
import Lunaveo

// Five stars; a tap on star i rates i + 1.
Row {
    id: stars
    property int rating: 5
    property real size: 22
    property bool interactive: true
    signal rated(int value)
    spacing: 2
    Repeater {
        model: 5
        AppIcon {
            required property int index
            objectName: "star_" + index
            name: index < stars.rating ? "star" : "star_border"
            size: stars.size
            color: "#F5C518"
            TapHandler { enabled: stars.interactive; onTapped: stars.rated(index + 1) }
        }
    }
}
