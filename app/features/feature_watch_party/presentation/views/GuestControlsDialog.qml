import QtQuick
import Lunaveo

// Asked right after a room is made: may guests control playback too? A tap
// outside does not close it; Escape answers nothing (no).
WatchPartySheetShell {
    id: dialog
    objectName: "guestControlsDialog"
    panelName: "wp_guest_controls_panel"
    barrierOpacity: 0.72
    closesOnOutsideTap: false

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
