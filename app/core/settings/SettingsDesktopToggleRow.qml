import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// One switch of a settings page: icon in a tinted square, title and
// optional subtitle, the switch at the end (pink when on). Without a
// handler (`changeable` false) the switch is disabled.
Rectangle {
    id: row
    // Right to left on any parent.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    property string title: ""
    property string subtitle: ""
    property string icon: ""
    property color accentColor: "#EE197B"
    property bool value: false
    property bool changeable: true
    signal changed(bool value)

    implicitHeight: Math.max(64, texts.implicitHeight + 24)
    radius: 12
    color: "#1A1A25"

    Rectangle {
        id: iconBox
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34
        radius: 10
        color: Qt.rgba(row.accentColor.r, row.accentColor.g, row.accentColor.b, 0.11)
        AppIcon { anchors.centerIn: parent; name: row.icon; size: 18; color: row.accentColor }
    }
    Column {
        id: texts
        anchors.left: iconBox.right
        anchors.leftMargin: 12
        anchors.right: toggle.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        MyText { width: parent.width; text: row.title; color: "white"; size: 12; fontWeight: Font.DemiBold }
        MyText { width: parent.width; visible: row.subtitle.length > 0; text: row.subtitle; color: "#8A8C95"; size: 9.5 }
    }
    AppSwitch {
        id: toggle
        objectName: "toggle"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        trackWidth: 42
        trackHeight: 24
        accent: "#EE197B"
        enabled: row.changeable
        checked: row.value
        onToggled: row.changed(checked)
    }
}
