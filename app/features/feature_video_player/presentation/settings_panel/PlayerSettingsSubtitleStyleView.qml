import QtQuick
import Lunaveo

// How subtitles look: a preview, size and colour chips, the readability
// switches, the height on screen, and a reset; the done bar goes back.
PlayerSettingsPageShell {
    id: view
    property PlayerSettingsHostState host: null
    readonly property var settings: host ? host.settings : null

    PlayerSettingsSubtitleStyleViewState {
        id: style
        host: view.host
    }
    Item { width: 1; height: 8 }
    PlayerSettingsSubtitlePreview {
        fontSize: view.settings ? view.settings.subtitleFontSize : 18
        colour: view.settings ? view.settings.subtitleColor : "white"
        darkBackground: view.settings ? view.settings.subtitleBackgroundDark : true
        shadow: view.settings ? view.settings.subtitleShadow : true
        outline: view.settings ? view.settings.subtitleOutline : true
        rightToLeft: true
        position: view.settings ? view.settings.subtitleVerticalPosition : 0.12
    }
    Item { width: 1; height: 12 }
    PlayerSettingsGroupCard {
        Text { width: parent.width; text: "اندازه"; color: PlayerSettingsKit.muted; font.pixelSize: 12; font.weight: Font.DemiBold; horizontalAlignment: Text.AlignLeft }
        PlayerSettingsChipGroup {
            objectName: "sizeChips"
            options: style.sizes
            onChosen: (value) => style.chooseSize(value)
        }
        Text { width: parent.width; text: "رنگ"; color: PlayerSettingsKit.muted; font.pixelSize: 12; font.weight: Font.DemiBold; horizontalAlignment: Text.AlignLeft }
        PlayerSettingsChipGroup {
            objectName: "colourChips"
            scrolling: true
            options: style.colours
            onChosen: (value) => style.chooseColour(value)
        }
    }
    Item { width: 1; height: 12 }
    PlayerSettingsGroupCard {
        Text { width: parent.width; text: "خوانایی"; color: PlayerSettingsKit.muted; font.pixelSize: 12; font.weight: Font.DemiBold; horizontalAlignment: Text.AlignLeft }
        PlayerSettingsSwitchTile {
            title: "پس‌زمینه تیره"
            subtitle: "جعبه نیمه‌شفاف پشت متن"
            value: view.settings ? view.settings.subtitleBackgroundDark : true
            onToggled: (on) => view.settings.toggleSubtitleBackground(on)
        }
        PlayerSettingsSwitchTile {
            title: "حاشیه"
            subtitle: "وضوح بیشتر روی پس‌زمینه روشن"
            value: view.settings ? view.settings.subtitleOutline : true
            onToggled: (on) => view.settings.setSubtitleOutline(on)
        }
        PlayerSettingsSwitchTile {
            title: "سایه"
            subtitle: "جدا شدن متن از تصویر"
            value: view.settings ? view.settings.subtitleShadow : true
            onToggled: (on) => view.settings.setSubtitleShadow(on)
        }
        PlayerSettingsSwitchTile {
            title: "فارسی / عربی RTL"
            subtitle: "چیدمان راست‌به‌چپ برای متن فارسی"
            value: view.settings ? view.settings.subtitleForceRtl : false
            onToggled: (on) => view.settings.setSubtitleForceRtl(on)
        }
    }
    Item { width: 1; height: 12 }
    PlayerSettingsGroupCard {
        Text { width: parent.width; text: "موقعیت عمودی"; color: PlayerSettingsKit.muted; font.pixelSize: 12; font.weight: Font.DemiBold; horizontalAlignment: Text.AlignLeft }
        PlayerSettingsSubtitlePositionSlider {
            position: view.settings ? view.settings.subtitleVerticalPosition : 0.12
            onMoved: (position) => view.settings.setSubtitleVerticalPosition(position)
        }
    }
    // At the left edge whatever the reading direction.
    DsPressable {
        objectName: "styleReset"
        anchors.left: parent.left
        LayoutMirroring.enabled: false
        width: resetRow.implicitWidth + 16
        height: 44
        Row {
            id: resetRow
            x: 8
            height: 44
            spacing: 6
            LayoutMirroring.enabled: true
            PlayerIcon { name: "restart_alt"; size: 18; anchors.verticalCenter: parent.verticalCenter }
            Text { text: "بازنشانی به پیش‌فرض"; color: "white"; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
        }
        onTapped: view.settings.resetSubtitleStyle()
    }
    footer: PlayerSettingsDoneBar { onConfirmed: view.host._pop() }
}
