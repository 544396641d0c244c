import QtQuick
import Lunaveo

// The PIN keypad: four rows, always left to right ("1" at the left), the
// last one an empty slot, "0" and "⌫".
Column {
    id: keypad
    signal digit(string value)
    signal backspace()

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Repeater {
        model: [["1", "2", "3"], ["4", "5", "6"], ["7", "8", "9"], ["", "0", "⌫"]]
        delegate: Row {
            required property var modelData
            objectName: "pinKeyRow"
            topPadding: 6
            bottomPadding: 6
            anchors.horizontalCenter: parent.horizontalCenter
            Repeater {
                model: modelData
                delegate: Item {
                    required property string modelData
                    width: 96
                    height: 72
                    ProfilePinKeyButton {
                        visible: modelData.length > 0
                        anchors.centerIn: parent
                        label: modelData
                        onTapped: modelData === "⌫" ? keypad.backspace() : keypad.digit(modelData)
                    }
                }
            }
        }
    }
}
