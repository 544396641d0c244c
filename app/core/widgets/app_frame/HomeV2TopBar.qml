import QtQuick
import Lunaveo

// The narrow v2 top bar over a darkening gradient, right to left: the search
// button, the watch-party button (v2 only), then the brand at the far end.
Item {
    id: bar
    objectName: "HomeV2TopBar"
    readonly property bool showParty: actions.v2Mode()

    implicitHeight: 8 + 40 + 8
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    AppAppBarActions {
        id: actions
    }

    component IconCircle: DsPressable {
        id: circle
        property string icon: ""
        width: 40
        height: 40
        pressedScale: 0.96
        duration: 150
        Rectangle {
            width: 40
            height: 40
            radius: 20
            color: Qt.rgba(0, 0, 0, 0.45)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.18)
            AppIcon {
                anchors.centerIn: parent
                name: circle.icon
                size: 20
                color: "white"
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.75) }
            GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.35) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 20 + 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        IconCircle {
            objectName: "home_v2_top_search"
            icon: "search"
            onTapped: actions.openSearch()
        }
        IconCircle {
            objectName: "home_v2_top_watch_party"
            visible: bar.showParty
            icon: "groups"
            onTapped: actions.openWatchParty()
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 20 + 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Image {
            anchors.verticalCenter: parent.verticalCenter
            height: 28
            width: 28
            source: "qrc:/Lunaveo/assets/images/icon.png"
            fillMode: Image.PreserveAspectFit
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Lunaveo!؟"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.ExtraBold
            color: "white"
        }
    }
}
