import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// Asked right after a room is made: may guests control playback too? A tap
// outside does not close it; Escape answers nothing (no).
Item {
    id: dialog
    signal answered(var answer)

    objectName: "guestControlsDialog"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: dialog.answered(undefined)

    DialogBarrier { color: Qt.rgba(0, 0, 0, 0.72) }

    Rectangle {
        objectName: "wp_guest_controls_panel"
        anchors.centerIn: parent
        width: Math.max(0, Math.min(dialog.width - 48, 460))
        height: Math.min(body.implicitHeight + 48, dialog.height * 0.82)
        radius: 24
        color: Theme.surface
        clip: true
        MouseArea { anchors.fill: parent }
        Flickable {
            anchors.fill: parent
            anchors.margins: 24
            contentWidth: width
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Column {
                id: body
                width: parent.width
                spacing: 14
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 56
                    height: 56
                    radius: 28
                    color: Qt.rgba(0.9, 0.15, 0.2, 0.18)
                    AppIcon { anchors.centerIn: parent; name: "supervisor_account"; size: 28; color: "#E53945" }
                }
                MyText { width: parent.width; text: "کنترل پخش"; size: 18; fontWeight: Font.Bold; color: "white"; textAlign: Text.AlignHCenter }
                MyText {
                    width: parent.width
                    text: "می‌خواهید مهمان‌ها هم بتوانند پخش را کنترل کنند؟"
                    size: 14
                    color: "white"
                    textAlign: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
                Rectangle {
                    width: parent.width
                    height: noteText.implicitHeight + 24
                    radius: 12
                    color: Qt.rgba(1, 1, 1, 0.04)
                    border.color: Qt.rgba(1, 1, 1, 0.12)
                    MyText {
                        id: noteText
                        x: 12
                        y: 12
                        width: parent.width - 24
                        text: "در حالت مشترک، همه می‌توانند پخش را متوقف یا ادامه دهند، موقعیت را جابه‌جا کنند و سرعت را عوض کنند."
                        size: 12
                        color: Theme.secondaryText
                        wrapMode: Text.WordWrap
                    }
                }
                DsButton {
                    objectName: "guestControlsYes"
                    width: parent.width
                    expand: true
                    label: "بله، مهمان‌ها هم"
                    activeFocusOnTab: true
                    focus: true
                    Keys.onReturnPressed: clicked()
                    onClicked: dialog.answered(true)
                }
                DsButton {
                    objectName: "guestControlsNo"
                    width: parent.width
                    expand: true
                    variant: "secondary"
                    label: "نه، فقط من"
                    activeFocusOnTab: true
                    Keys.onReturnPressed: clicked()
                    onClicked: dialog.answered(false)
                }
            }
        }
    }
}
