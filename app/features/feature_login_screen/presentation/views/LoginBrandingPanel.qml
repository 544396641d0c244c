import QtQuick
import Lunaveo

// The branding half of the login page on medium and wide windows: a diagonal
// red gradient with a soft white glow at the lower left, and centred on it
// the app icon on a translucent tile, the name, the tagline and three
// feature rows. It has no actions.
Item {
    id: panel
    objectName: "login_branding_panel"
    clip: true
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Rectangle {
        // The gradient runs from the top right corner to the bottom left one.
        anchors.centerIn: parent
        width: Math.hypot(parent.width, parent.height)
        height: width
        rotation: 45
        gradient: Gradient {
            GradientStop { position: 0; color: "#E53935" }
            GradientStop { position: 1; color: "#8E0E1A" }
        }
    }

    Rectangle {
        objectName: "brandGlow"
        width: Math.max(panel.width, panel.height) * 0.9
        height: width
        radius: width / 2
        x: -width * 0.45
        y: panel.height - width * 0.55
        color: Qt.rgba(1, 1, 1, 0.08)
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(panel.width - 48, 420)
        spacing: 0

        Rectangle {
            objectName: "brandTile"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 132
            height: 132
            radius: 32
            color: Qt.rgba(1, 1, 1, 0.16)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.28)
            Image {
                anchors.centerIn: parent
                width: 84
                height: 84
                source: "qrc:/Lunaveo/assets/images/icon.png"
                fillMode: Image.PreserveAspectFit
                smooth: true
            }
        }
        Item { width: 1; height: 24 }
        Text {
            objectName: "brandTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Lunaveo!"
            font.family: Theme.fontFamily
            font.pixelSize: 40
            font.weight: Font.Black
            color: "#FFFFFF"
        }
        Item { width: 1; height: 8 }
        Text {
            objectName: "brandTagline"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "فیلم و سریال، هر جا که باشی"
            font.family: Theme.fontFamily
            font.pixelSize: 17
            color: Qt.rgba(1, 1, 1, 0.9)
        }
        Item { width: 1; height: 28 }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 14
            Repeater {
                model: [
                    { icon: "play_circle_filled", text: "تماشای آنلاین بدون محدودیت" },
                    { icon: "devices", text: "روی موبایل، تبلت و دسکتاپ" },
                    { icon: "high_quality", text: "کیفیت بالا و پخش روان" }
                ]
                // The rows line up on the right edge of the widest one.
                delegate: Row {
                    objectName: "brandFeature"
                    anchors.left: parent ? parent.left : undefined
                    spacing: 12
                    AppIcon { name: modelData.icon; size: 22; color: "#FFFFFF" }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        color: "#FFFFFF"
                    }
                }
            }
        }
    }
}
