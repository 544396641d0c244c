import QtQuick
import Lunaveo

// Confirms a wrong answer to the store access gate: "آیا مطمئنید؟" with two
// text buttons; a tap outside does not close it. Answers true for "بله،
// مطمئنم" and false for "نه، دوباره امتحان می‌کنم".
Item {
    id: dialog
    property Item backdrop: null
    signal answered(var answer)

    readonly property var inset: DialogInset.dialogInsetPadding(width)

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    DialogBarrier {}

    Rectangle {
        objectName: "confirmCard"
        anchors.centerIn: parent
        width: Math.min(dialog.width - dialog.inset.left - dialog.inset.right, 400)
        height: column.implicitHeight + 48
        radius: Theme.dialogRadius
        color: Theme.surface
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            spacing: 20
            Text {
                width: parent.width
                text: "آیا مطمئنید؟"
                font: Theme.headlineSmall.font
                color: Theme.text
            }
            Text {
                width: parent.width
                visible: text.length > 0
                text: ""
                font: Theme.bodyMedium.font
                color: Theme.secondaryText
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                DsButton {
                    objectName: "retryButton"
                    variant: "text"
                    accent: Theme.secondaryText
                    label: "نه، دوباره امتحان می‌کنم"
                    onClicked: dialog.answered(false)
                }
                DsButton {
                    objectName: "confirmButton"
                    variant: "text"
                    label: "بله، مطمئنم"
                    onClicked: dialog.answered(true)
                }
            }
        }
    }
}
