import QtQuick
import Qt5Compat.GraphicalEffects
import Lunaveo

// The cached image's loading view: a soft diagonal gradient with an
// hourglass and, from a side of 120 up, "در حال بارگذاری".
Item {
    id: view
    property real radius: 0
    property bool dark: Theme.dark
    property real side: 120
    readonly property color base: dark ? "#171723" : "#E9EBF2"
    readonly property color ink: dark ? Qt.rgba(1, 1, 1, 0.62) : Qt.rgba(0, 0, 0, 0.5)

    Accessible.role: Accessible.Graphic
    Accessible.name: "در حال بارگذاری تصویر"
    Rectangle {
        id: shape
        anchors.fill: parent
        radius: view.radius
        visible: false
    }
    LinearGradient {
        anchors.fill: parent
        source: shape
        start: Qt.point(0, 0)
        end: Qt.point(width, height)
        gradient: Gradient {
            GradientStop { position: 0; color: view.base }
            GradientStop { position: 0.5; color: Qt.rgba(view.base.r, view.base.g, view.base.b, 0.72) }
            GradientStop { position: 1; color: view.base }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 8
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "hourglass_empty"
            size: Math.max(14, Math.min(30, 0.16 * view.side))
            color: view.ink
        }
        MyText {
            objectName: "loadingText"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: CachedImageRules.showsText(view.side)
            text: "در حال بارگذاری"
            size: CachedImageRules.textSize(view.side)
            lineHeight: 1.2
            color: view.ink
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
