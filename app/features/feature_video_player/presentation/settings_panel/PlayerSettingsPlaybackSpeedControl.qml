import QtQuick
import Lunaveo

// The playback speed: the current speed and a slider from 0.25 to the top
// the viewer may use (3x with premium, else 2x, and a line saying so), then
// quick chips; a chip above 2x without premium is locked and asks for it.
Column {
    id: control
    property real speed: 1
    signal speedChosen(real speed)
    signal premiumRequired()

    width: parent ? parent.width : 0
    spacing: 12

    PlayerSettingsPlaybackSpeedControlState {
        id: state
        speed: control.speed
        onSpeedChosen: (value) => control.speedChosen(value)
        onPremiumRequired: control.premiumRequired()
    }

    PlayerSettingsGroupCard {
        Text { width: parent.width; text: "سرعت فعلی"; color: PlayerSettingsKit.muted; font.pixelSize: 12; horizontalAlignment: Text.AlignLeft }
        Text {
            objectName: "speedLabel"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: state.shownLabel
            color: "white"
            font.pixelSize: 26
            font.bold: true
        }
        PlayerSettingsSlider {
            objectName: "speedSlider"
            width: parent.width
            from: 0.25
            to: state.top
            stepSize: 0.25
            value: state.shownSpeed
            onMoved: state._apply(value)
        }
        Item {
            width: parent.width
            height: startLabel.implicitHeight
            Text { id: startLabel; anchors.left: parent.left; text: "0.25x"; color: PlayerSettingsKit.muted; font.pixelSize: 11 }
            Text { anchors.right: parent.right; text: state.topLabel; color: PlayerSettingsKit.muted; font.pixelSize: 11 }
        }
        Row {
            anchors.left: parent.left
            visible: !state.premium
            spacing: 6
            PlayerIcon { name: "lock"; size: 14; color: PlayerSettingsKit.muted; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "سرعت ۳x مخصوص اشتراک ویژه است"
                color: PlayerSettingsKit.muted
                font.pixelSize: 12
            }
        }
    }
    PlayerSettingsGroupCard {
        Text { width: parent.width; text: "انتخاب سریع"; color: PlayerSettingsKit.muted; font.pixelSize: 12; horizontalAlignment: Text.AlignLeft }
        PlayerSettingsChipGroup {
            objectName: "speedChips"
            options: state.chips
            onChosen: (value) => state.tapChip(value)
        }
        PlayerSettingsHint { text: "نگه داشتن انگشت روی ویدیو: پخش موقت با سرعت ۲x" }
    }
}
