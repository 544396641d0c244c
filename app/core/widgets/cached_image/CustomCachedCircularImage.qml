import QtQuick
import Lunaveo

// A person's picture in a 60-point circle, decoded at 60 × 60 through the
// shared image cache; a blank URL or a failed load shows the empty-picture
// view (`buildPlaceholder`).
Item {
    id: root
    property string imageUrl: ""
    property real radius: 30
    property bool dark: Theme.dark

    // The circle is cut into the picture itself.
    readonly property string source: CachedImageRules.roundedSourceAtWidth(imageUrl, 60, 60, 60, 30)
    readonly property bool failed: source.length === 0 || picture.status === Image.Error
    readonly property bool loaded: picture.status === Image.Ready

    width: 60
    height: 60

    // The empty-picture view.
    component BuildPlaceholder: Rectangle {
        id: empty
        property bool dark: Theme.dark
        width: 60
        height: 60
        radius: 30
        border.width: 1
        border.color: dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.06)
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: empty.dark ? "#141420" : "#E8EAF1" }
            GradientStop { position: 1; color: empty.dark ? "#1F2030" : "#F6F7FA" }
        }
        AppIcon {
            anchors.centerIn: parent
            name: "person_outline"
            size: 24
            color: empty.dark ? Qt.rgba(1, 1, 1, 0.28) : Qt.rgba(0, 0, 0, 0.22)
        }
    }

    BuildPlaceholder {
        objectName: "emptyPicture"
        visible: root.failed
        dark: root.dark
    }
    Rectangle {
        objectName: "avatar"
        visible: !root.failed
        width: 60
        height: 60
        radius: 30
        color: root.dark ? "#424242" : "#E0E0E0"
        AppIcon {
            anchors.centerIn: parent
            visible: !root.loaded
            name: "person_outline"
            size: 24
            color: root.dark ? "#757575" : "#BDBDBD"
        }
        Image {
            id: picture
            anchors.fill: parent
            source: root.source
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            mirror: false
            visible: root.loaded
        }
    }
}
