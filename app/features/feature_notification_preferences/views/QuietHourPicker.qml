import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// A small time picker: hours 0 to 23 and minutes 0 to 59 on two tumblers,
// written left to right. "تأیید" answers {hour, minute}; "انصراف" or a tap
// outside dismisses it.
Item {
    id: picker
    property int hour: 0
    property int minute: 0
    property Item backdrop: null
    signal answered(var answer)

    focus: true
    Keys.onEscapePressed: picker.answered(undefined)

    DialogBarrier { onTapped: picker.answered(undefined) }

    component Digits: Tumbler {
        width: 72
        height: 180
        visibleItemCount: 5
        delegate: Component {
            Text {
                required property int modelData
                text: (modelData < 10 ? "0" : "") + modelData
                font.family: Theme.fontFamily
                font.pixelSize: 22
                color: "white"
                opacity: 1.0 - Math.abs(Tumbler.displacement) / (Tumbler.tumbler.visibleItemCount / 2)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    Rectangle {
        objectName: "quietHourPicker"
        anchors.centerIn: parent
        width: 280
        height: content.implicitHeight + 32
        radius: 16
        color: "#15151F"
        MouseArea { anchors.fill: parent }
        Column {
            id: content
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
            Row {
                // Times read left to right in every language.
                LayoutMirroring.enabled: false
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Digits {
                    id: hours
                    objectName: "hourTumbler"
                    model: 24
                    currentIndex: picker.hour
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ":"
                    font.pixelSize: 24
                    color: "white"
                }
                Digits {
                    id: minutes
                    objectName: "minuteTumbler"
                    model: 60
                    currentIndex: picker.minute
                }
            }
            Row {
                LayoutMirroring.enabled: true
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                DsButton {
                    objectName: "pickerConfirm"
                    label: "تأیید"
                    onClicked: picker.answered({ hour: hours.currentIndex, minute: minutes.currentIndex })
                }
                DsButton {
                    objectName: "pickerCancel"
                    label: "انصراف"
                    onClicked: picker.answered(undefined)
                }
            }
        }
    }
}
