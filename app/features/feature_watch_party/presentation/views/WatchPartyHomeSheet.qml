import QtQuick
import Lunaveo

// The home's party sheet: continue the active room, join by code, or the
// events and public rooms.
WatchPartySheetShell {
    id: sheet
    property var activeParty
    property string activeInviteCode: ""

    objectName: "watchPartyHomeSheet"

    WatchPartyHomeSheetController {
        id: actions
        activeParty: sheet.activeParty
        onCloseRequested: sheet.answered(undefined)
    }

    WatchPartySheetHeading { title: "تماشای گروهی"; line: "با دوستان همزمان فیلم ببینید، چت کنید و واکنش بفرستید" }
    DsButton {
        objectName: "continueRoomButton"
        visible: sheet.activeInviteCode.length > 0
        width: parent.width
        expand: true
        label: "ادامه اتاق (" + sheet.activeInviteCode + ")"
        icon: "play_arrow"
        activeFocusOnTab: true
        Keys.onReturnPressed: clicked()
        onClicked: actions.continueActive()
    }
    SheetActionTile {
        objectName: "joinByCodeTile"
        icon: "login"
        accent: "#E53945"
        label: "پیوستن با کد دعوت"
        onTapped: actions.joinByCode()
    }
    SheetActionTile {
        objectName: "eventsTile"
        icon: "event"
        accent: "#FF9800"
        label: "رویدادها و اتاق‌های عمومی"
        onTapped: actions.openEvents()
    }
    Rectangle {
        width: parent.width
        height: note.implicitHeight + 24
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.05)
        Row {
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            AppIcon { id: noteIcon; name: "info_outline"; size: 18; color: Theme.secondaryText }
            MyText {
                id: note
                width: parent.width - noteIcon.width - 8
                text: "برای ساخت اتاق جدید، وارد صفحهٔ هر فیلم شوید و «تماشای گروهی» را بزنید."
                size: 12
                color: Theme.secondaryText
                wrapMode: Text.WordWrap
            }
        }
    }
}
