import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The entry sheet of one title: a public or private room made for it, or
// the way to join one by code.
WatchPartySheetShell {
    id: sheet
    property string contentId: ""
    property string contentType: "movie"
    property string title: ""
    property bool initialPublic: false

    objectName: "watchPartyEntrySheet"

    WatchPartyEntrySheetState {
        id: sheetState
        contentId: sheet.contentId
        contentType: sheet.contentType
        initialPublic: sheet.initialPublic
        onCloseRequested: sheet.answered(undefined)
    }

    WatchPartySheetHeading { title: "تماشای گروهی"; line: sheet.title }
    WatchPartyErrorBox { visible: sheetState.errorText.length > 0; text: sheetState.errorText }
    Item {
        width: parent.width
        height: Math.max(publicSwitch.implicitHeight, switchText.implicitHeight)
        Column {
            id: switchText
            anchors.left: parent.left
            anchors.right: publicSwitch.left
            anchors.rightMargin: 8
            spacing: 4
            MyText { width: parent.width; text: "روم عمومی"; size: 15; fontWeight: Font.Medium; color: "white" }
            MyText {
                width: parent.width
                text: "هر کاربر واردشده می‌تواند بدون کد دعوت بپیوندد. چت صوتی فقط در اتاق خصوصی است."
                size: 12
                color: Theme.secondaryText
                wrapMode: Text.WordWrap
            }
        }
        Switch {
            id: publicSwitch
            objectName: "publicSwitch"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: sheetState.isPublic
            enabled: !sheetState.busy
            onToggled: sheetState.isPublic = checked
        }
    }
    Item {
        visible: sheetState.busy
        width: parent.width
        height: 48
        ProgressRing { anchors.centerIn: parent; width: 24; height: 24 }
    }
    DsButton {
        objectName: "createRoomButton"
        visible: !sheetState.busy
        width: parent.width
        expand: true
        label: "ایجاد اتاق جدید"
        icon: "add"
        activeFocusOnTab: true
        Keys.onReturnPressed: clicked()
        onClicked: sheetState.createRoom()
    }
    SheetActionTile {
        objectName: "joinByCodeTile"
        icon: "login"
        accent: "#E53945"
        label: "پیوستن با کد دعوت"
        actionable: !sheetState.busy
        onTapped: sheetState.joinByCode()
    }
}
