import QtQuick
import Lunaveo

// The full-width action button of the plans and payment pages: at least 50
// high, rounded 10, deep purple with a white label unless told otherwise.
// While loading it shows a black progress ring alone and ignores presses,
// keeping its enabled look.
Item {
    id: button
    property string label: ""
    property color color: "#673AB7"
    property color textColor: "#FFFFFF"
    property bool loading: false

    signal pressed()

    implicitWidth: parent ? parent.width : 200
    implicitHeight: Math.max(50, content.implicitHeight + 20)

    // The soft shadow under the raised face.
    Rectangle {
        anchors.fill: face
        anchors.topMargin: 1
        anchors.bottomMargin: -1
        radius: face.radius
        color: Qt.rgba(0, 0, 0, 0.26)
    }
    Rectangle {
        id: face
        objectName: "buttonFace"
        anchors.fill: parent
        radius: 10
        color: area.pressed && !button.loading ? Qt.darker(button.color, 1.12) : button.color

        Row {
            id: content
            objectName: "buttonContent"
            visible: !button.loading
            anchors.centerIn: parent
            spacing: 10
            MyText {
                objectName: "buttonLabel"
                text: button.label
                color: button.textColor
                size: 10.506798516687267
                fontWeight: Font.Bold
                textAlign: Text.AlignJustify
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: 0; height: 0 }
        }
        ProgressRing {
            objectName: "buttonProgress"
            visible: button.loading
            anchors.centerIn: parent
            width: 24
            height: 24
            color: "#000000"
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (!button.loading)
                button.pressed()
        }
    }
}
