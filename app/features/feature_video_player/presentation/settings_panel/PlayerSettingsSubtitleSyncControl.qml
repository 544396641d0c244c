import QtQuick
import Lunaveo

// The subtitle delay: the offset between two 0.1 s nudges and what it does,
// a slider over −15..15 s in tenths (an offset beyond shows at the end),
// quick steps, and a reset while the offset is not zero.
Column {
    id: control
    property real offset: 0
    signal sliderMoved(real seconds)
    signal reset()
    signal nudge(real delta)

    width: parent ? parent.width : 0
    spacing: 12

    // A square step button with its icon.
    component NudgeButton: DsPressable {
        id: nudgeButton
        property string icon: ""
        width: 40
        height: 40
        Rectangle {
            width: 40
            height: 40
            radius: 10
            color: "#1AFFFFFF"
            PlayerIcon { anchors.centerIn: parent; name: nudgeButton.icon; size: 18 }
        }
    }

    PlayerSettingsGroupCard {
        Text { width: parent.width; text: "تأخیر فعلی"; color: PlayerSettingsKit.muted; font.pixelSize: 12; horizontalAlignment: Text.AlignLeft }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            NudgeButton {
                objectName: "nudgeEarlier"
                anchors.verticalCenter: parent.verticalCenter
                icon: "remove"
                Accessible.name: "−0.1"
                onTapped: control.nudge(-0.1)
            }
            Text {
                objectName: "syncLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: PlayerSettingsKit.syncOffsetLabel(control.offset)
                color: "white"
                font.pixelSize: 26
                font.bold: true
            }
            NudgeButton {
                objectName: "nudgeLater"
                anchors.verticalCenter: parent.verticalCenter
                icon: "add"
                Accessible.name: "+0.1"
                onTapped: control.nudge(0.1)
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: PlayerSettingsKit.syncOffsetCaption(control.offset)
            color: PlayerSettingsKit.muted
            font.pixelSize: 12
        }
        PlayerSettingsSlider {
            objectName: "syncSlider"
            width: parent.width
            from: -15
            to: 15
            stepSize: 0.1
            value: PlayerSettingsKit.syncSliderValue(control.offset)
            onMoved: control.sliderMoved(Math.round(value * 10) / 10)
        }
        Item {
            width: parent.width
            height: earlier.implicitHeight
            Text { id: earlier; anchors.left: parent.left; text: "زودتر"; color: PlayerSettingsKit.muted; font.pixelSize: 11 }
            Text { anchors.right: parent.right; text: "دیرتر"; color: PlayerSettingsKit.muted; font.pixelSize: 11 }
        }
    }
    PlayerSettingsGroupCard {
        Text { width: parent.width; text: "تنظیم سریع"; color: PlayerSettingsKit.muted; font.pixelSize: 12; horizontalAlignment: Text.AlignLeft }
        PlayerSettingsChipGroup {
            objectName: "syncChips"
            scrolling: true
            options: ListModel {
                ListElement { label: "−5s"; value: -5; icon: ""; selected: false; dimmed: false }
                ListElement { label: "−1s"; value: -1; icon: ""; selected: false; dimmed: false }
                ListElement { label: "−0.5s"; value: -0.5; icon: ""; selected: false; dimmed: false }
                ListElement { label: "+0.5s"; value: 0.5; icon: ""; selected: false; dimmed: false }
                ListElement { label: "+1s"; value: 1; icon: ""; selected: false; dimmed: false }
                ListElement { label: "+5s"; value: 5; icon: ""; selected: false; dimmed: false }
            }
            onChosen: (value) => control.nudge(value)
        }
        PlayerSettingsHint { text: "روی گزینه‌ها بزنید تا مقدار فعلی جمع/کم شود. اسلایدر برای تنظیم دقیق است." }
    }
    // At the left edge whatever the reading direction.
    DsPressable {
        objectName: "syncReset"
        anchors.left: parent.left
        LayoutMirroring.enabled: false
        enabled: control.offset !== 0
        opacity: enabled ? 1 : 0.4
        width: resetRow.implicitWidth + 16
        height: 36
        Row {
            id: resetRow
            x: 8
            height: 36
            spacing: 6
            LayoutMirroring.enabled: true
            PlayerIcon { name: "restart_alt"; size: 18; anchors.verticalCenter: parent.verticalCenter }
            Text { text: "بازنشانی (0s)"; color: "white"; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
        }
        onTapped: control.reset()
    }
}
