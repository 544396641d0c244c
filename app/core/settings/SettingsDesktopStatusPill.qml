import QtQuick
import Lunaveo

// A small state label: a dot and the text, tinted with `activeColor` when
// active, else grey.
Rectangle {
    id: pill
    // Right to left on any parent.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    property string label: ""
    property bool active: false
    property color activeColor: "#22C55E"
    readonly property color shown: active ? activeColor : "#8A8C95"

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 8
    radius: height / 2
    color: Qt.rgba(shown.r, shown.g, shown.b, 0.12)
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Rectangle { objectName: "pillDot"; width: 6; height: 6; radius: 3; color: pill.shown; anchors.verticalCenter: parent.verticalCenter }
        MyText { text: pill.label; size: 9.5; fontWeight: Font.DemiBold; color: pill.shown; anchors.verticalCenter: parent.verticalCenter }
    }
}
