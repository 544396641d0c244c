import QtQuick
import QtQuick.Controls
import Lunaveo

// The lobby's header card: a public room's title, the status with its dot
// and (while the room plays) the clock, the invite code (not in official
// rooms), the counts of a public room or the member chips of a private one,
// and the host's note when the plan's party minutes are used up.
Rectangle {
    id: header
    property WatchPartyLobbyPageState lobbyState: null

    readonly property color statusColour: lobbyState.statusTone === "green" ? "#2ECC71"
                                        : lobbyState.statusTone === "orange" ? "#FF9800" : "#FFC107"

    // Laid out as seen: right is the start of a line here.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    implicitHeight: column.implicitHeight + 24
    radius: 16
    color: Qt.rgba(1, 1, 1, 0.06)
    border.color: Qt.rgba(1, 1, 1, 0.08)

    component StatusDot: Rectangle {
        property bool glow: false
        width: 10
        height: 10
        radius: 5
        Rectangle {
            visible: parent.glow
            anchors.centerIn: parent
            width: 18
            height: 18
            radius: 9
            color: parent.color
            opacity: 0.3
        }
    }

    component MiniIconAction: DsPressable {
        id: mini
        property string icon: ""
        property string tip: ""
        width: 30
        height: 30
        ToolTip.visible: miniHover.hovered
        ToolTip.text: mini.tip
        HoverHandler { id: miniHover }
        AppIcon {
            anchors.centerIn: parent
            name: mini.icon
            size: 17
            color: Qt.rgba(1, 1, 1, 0.8)
        }
    }

    component InviteCodeChip: Rectangle {
        id: chip
        property string code: ""
        signal copy()
        signal share()
        objectName: "inviteCodeChip"
        implicitWidth: chipRow.implicitWidth + 16
        implicitHeight: 36
        radius: 18
        color: Qt.rgba(1, 1, 1, 0.08)
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 4
            MiniIconAction { objectName: "inviteShare"; icon: "share"; tip: "اشتراک"; onTapped: chip.share() }
            MiniIconAction { objectName: "inviteCopy"; icon: "content_copy"; tip: "کپی"; onTapped: chip.copy() }
            TextEdit {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.code
                readOnly: true
                selectByMouse: true
                color: "white"
                font.family: Theme.designFontFamily
                font.pixelSize: 14
                font.bold: true
                font.letterSpacing: 1.5
            }
        }
    }

    component MemberAvatarChip: Item {
        id: member
        property string initial: "?"
        property string tooltip: ""
        property bool isOnline: false
        property bool isHost: false
        property bool isBuffering: false
        signal longPressed()
        width: 40
        height: 40
        ToolTip.visible: memberHover.hovered
        ToolTip.text: member.tooltip
        HoverHandler { id: memberHover }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: member.isOnline ? "#2E7D32" : "#616161"
            MyText {
                anchors.centerIn: parent
                text: member.initial
                color: "white"
                size: 15
                fontWeight: Font.Bold
            }
        }
        Rectangle {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 12
            height: 12
            radius: 6
            border.color: Theme.background
            border.width: 2
            color: member.isHost ? Theme.accent : (member.isOnline ? "#2ECC71" : Qt.rgba(1, 1, 1, 0.4))
        }
        Rectangle {
            visible: member.isBuffering
            anchors.fill: parent
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.6)
            ProgressRing { anchors.centerIn: parent; width: 20; height: 20; lineWidth: 2 }
        }
        // Press and hold.
        TapHandler { onLongPressed: member.longPressed() }
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 10

        MyText {
            objectName: "lobbyTitle"
            visible: header.lobbyState.isPublic && text.length > 0
            width: parent.width
            text: header.lobbyState.title
            size: 16
            fontWeight: Font.Bold
            color: "white"
        }

        Item {
            width: parent.width
            height: Math.max(statusColumn.implicitHeight, invite.implicitHeight)
            StatusDot {
                id: dot
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                color: header.statusColour
                glow: header.lobbyState.statusTone === "green"
            }
            Column {
                id: statusColumn
                anchors.right: dot.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                MyText {
                    objectName: "lobbyStatus"
                    text: header.lobbyState.statusLabel
                    color: header.statusColour
                    size: 13
                    fontWeight: Font.Bold
                }
                MyText {
                    objectName: "lobbyClock"
                    visible: header.lobbyState.inProgress
                    text: header.lobbyState.clockText
                    color: Qt.rgba(1, 1, 1, 0.7)
                    size: 12
                }
            }
            InviteCodeChip {
                id: invite
                visible: !header.lobbyState.isOfficial
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                code: header.lobbyState.inviteCode
                onCopy: header.lobbyState.copyInvite()
                onShare: header.lobbyState.shareInvite()
            }
        }

        Row {
            visible: header.lobbyState.isPublic
            anchors.right: parent.right
            layoutDirection: Qt.RightToLeft
            spacing: 6
            AppIcon { name: "people"; size: 16; color: Qt.rgba(1, 1, 1, 0.7) }
            MyText {
                objectName: "lobbyCounts"
                text: header.lobbyState.countsLine
                color: Qt.rgba(1, 1, 1, 0.8)
                size: 12
            }
        }

        Column {
            visible: !header.lobbyState.isPublic
            width: parent.width
            spacing: 6
            MyText {
                objectName: "lobbyMembersLine"
                width: parent.width
                text: header.lobbyState.membersLine
                color: Qt.rgba(1, 1, 1, 0.8)
                size: 12
            }
            ListView {
                objectName: "lobbyMemberChips"
                width: parent.width
                height: 44
                orientation: ListView.Horizontal
                layoutDirection: Qt.RightToLeft
                spacing: 8
                clip: true
                model: header.lobbyState.members
                delegate: MemberAvatarChip {
                    required property int index
                    required initial
                    required tooltip
                    required isOnline
                    required isHost
                    required isBuffering
                    onLongPressed: header.lobbyState.showKickMemberPanel(index)
                }
            }
        }

        Row {
            objectName: "lobbyQuotaNote"
            visible: header.lobbyState.showQuotaNote
            anchors.right: parent.right
            layoutDirection: Qt.RightToLeft
            spacing: 6
            AppIcon { name: "warning_amber"; size: 16; color: "#FF5252" }
            MyText { text: "سهمیه تماشای چندنفره تمام شده"; color: "#FF5252"; size: 12 }
        }
    }
}
