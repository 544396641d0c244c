import QtQuick
import Lunaveo

// The quiet-hours sheet at the bottom of the window: "شروع سکوت" and
// "پایان سکوت" with their times. Choosing one answers "start" or "end"; a tap
// outside dismisses it.
Item {
    id: sheet
    property string start: ""
    property string end: ""
    property Item backdrop: null
    signal answered(var answer)

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: sheet.answered(undefined)

    DialogBarrier { onTapped: sheet.answered(undefined) }

    Rectangle {
        objectName: "quietHoursSheet"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 640)
        height: column.implicitHeight + 32
        radius: 16
        color: "#15151F"
        MouseArea { anchors.fill: parent }
        Column {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8
            Repeater {
                model: [{ answer: "start", label: "شروع سکوت", time: sheet.start },
                        { answer: "end", label: "پایان سکوت", time: sheet.end }]
                delegate: Rectangle {
                    required property var modelData
                    objectName: "quietSheet_" + modelData.answer
                    width: column.width
                    height: 52
                    radius: 12
                    color: "#1F1F2B"
                    MyText {
                        anchors.left: parent.left
                        anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.label
                        color: "white"
                        size: 12
                    }
                    MyText {
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: String.fromCharCode(0x2066) + modelData.time + String.fromCharCode(0x2069)
                        color: Qt.rgba(1, 1, 1, 0.7)
                        size: 12
                    }
                    TapHandler { onTapped: sheet.answered(modelData.answer) }
                }
            }
        }
    }
}
