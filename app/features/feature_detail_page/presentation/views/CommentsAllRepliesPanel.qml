import QtQuick
import Lunaveo

// The panel of the all-replies dialog: a header with "همه پاسخ‌ها (n)" and a
// close button over the given body. It has no composer.
Rectangle {
    id: panel
    property int count: 0
    property real borderRadius: 20
    property Component content: null
    signal closed()

    objectName: "comments_all_replies_panel"
    radius: borderRadius
    clip: true
    gradient: Gradient {
        GradientStop { position: 0; color: "#1E1E24" }
        GradientStop { position: 1; color: "#111114" }
    }

    Row {
        id: header
        x: 18
        y: 16
        width: parent.width - 36
        spacing: 10
        Rectangle {
            width: 34; height: 34; radius: 10
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16)
            AppIcon { anchors.centerIn: parent; name: "comment"; size: 18; color: Theme.accent }
        }
        MyText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 44 - 34
            text: "همه پاسخ‌ها (" + panel.count + ")"
            size: 16
            fontWeight: Font.Bold
            color: "white"
        }
        AppIcon {
            objectName: "closeReplies"
            anchors.verticalCenter: parent.verticalCenter
            name: "close"
            size: 22
            color: "white"
            TapHandler { onTapped: panel.closed() }
        }
    }
    Loader {
        anchors.top: header.bottom
        anchors.topMargin: 14
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14
        x: 18
        width: parent.width - 36
        sourceComponent: panel.content
    }
}
