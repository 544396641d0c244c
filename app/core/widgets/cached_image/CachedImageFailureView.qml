import QtQuick
import Qt5Compat.GraphicalEffects
import Lunaveo

// The cached image's failure view: a rose diagonal gradient, a ringed
// broken-image icon and, from a side of 120 up, "خطا در بارگذاری".
Item {
    id: view
    property real radius: 0
    property bool dark: Theme.dark
    property real side: 120
    readonly property color accent: Qt.rgba(0xF4 / 255, 0x43 / 255, 0x36 / 255, dark ? 0.95 : 0.85)
    readonly property real badge: Math.max(18, Math.min(76, 0.55 * side))

    Accessible.role: Accessible.Graphic
    Accessible.name: "خطا در بارگذاری تصویر"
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
            GradientStop { position: 0; color: view.dark ? "#2A151A" : "#FCE8EA" }
            GradientStop { position: 0.5; color: view.dark ? "#3A1D23" : "#F8D9DD" }
            GradientStop { position: 1; color: view.dark ? "#2A151A" : "#FCE8EA" }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 8
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: view.badge
            height: view.badge
            radius: view.badge / 2
            color: Qt.rgba(0xF4 / 255, 0x43 / 255, 0x36 / 255, view.dark ? 0.16 : 0.10)
            border.width: 1
            border.color: Qt.rgba(view.accent.r, view.accent.g, view.accent.b, 0.35)
            AppIcon {
                anchors.centerIn: parent
                name: "broken_image"
                size: Math.max(10, Math.min(34, 0.45 * view.badge))
                color: view.accent
            }
        }
        MyText {
            objectName: "failureText"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: CachedImageRules.showsText(view.side)
            text: "خطا در بارگذاری"
            size: CachedImageRules.textSize(view.side)
            lineHeight: 1.2
            color: view.accent
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
