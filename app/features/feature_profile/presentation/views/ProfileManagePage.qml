import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// Managing the profiles, right to left. Wider than 600: the settings shell
// (profiles section) with a header panel and the profile cards, two per row
// from 760; otherwise the narrow list of rows on the dark backdrop.
Rectangle {
    id: screen
    property var page: ({})
    readonly property bool wide: ProfileLayoutRules.manageWideLayout(width)
    readonly property var session: controller.session

    color: "#0A0A0A"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    ProfileManagePageController {
        id: controller
        page: screen.page
    }
    Component.onCompleted: FirstFrameGate.releaseAfterFirstFrame(screen)
    Keys.onEscapePressed: controller.back()

    component Pill: Rectangle {
        property string label: ""
        property color tint: "#9E9E9E"
        width: pillText.implicitWidth + 16
        height: 24
        radius: 12
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.16)
        Text {
            id: pillText
            anchors.centerIn: parent
            text: parent.label
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.bold: true
            color: parent.tint
        }
    }
    component Avatar: Rectangle {
        property string url: ""
        width: 56
        height: 56
        radius: 28
        color: "#262626"
        clip: true
        AppIcon { visible: parent.url.length === 0; anchors.centerIn: parent; name: "person"; size: 28; color: "#9E9E9E" }
        CustomCachedImage {
            visible: parent.url.length > 0
            anchors.fill: parent
            imageUrl: parent.url
            borderRadius: width / 2
        }
    }
    component CardAction: Item {
        property string label: ""
        property string icon: ""
        property color tint: "white"
        signal triggered()
        height: 44
        Row {
            anchors.centerIn: parent
            spacing: 6
            AppIcon { name: parent.parent.icon; size: 18; color: parent.parent.tint; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: parent.parent.label
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: parent.parent.tint
            }
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: parent.triggered() }
    }

    // --- wide ----------------------------------------------------------------
    SettingsDesktopShell {
        id: shell
        objectName: "manageWide"
        visible: screen.wide
        anchors.fill: parent
        section: 0 // the profiles section
        title: "مدیریت پروفایل‌ها"
        subtitle: "ویرایش، قفل یا حذف پروفایل‌های تماشا"
        maxWidth: 980

        SettingsDesktopPanel {
            width: parent.width
            title: "پروفایل‌های تماشا"
            subtitle: (screen.session ? screen.session.profiles.count : 0) + " پروفایل — هر پروفایل تنظیمات و قفل مستقل دارد."
            icon: "manage_accounts"
            SettingsDesktopPrimaryButton {
                objectName: "newProfileButton"
                visible: screen.session && screen.session.canAddProfile
                width: 220
                label: "پروفایل جدید"
                icon: "add"
                onPressedAction: controller.add()
            }
        }
        Flow {
            id: cards
            objectName: "manageCards"
            width: parent.width
            spacing: 12
            Repeater {
                model: screen.session ? screen.session.profiles : null
                delegate: Rectangle {
                    required property int index
                    required property string profileId
                    required property string name
                    required property string avatarUrl
                    required property bool isLocked
                    required property bool isKids
                    readonly property bool active: screen.session && screen.session.activeProfile
                                                   && screen.session.activeProfile.id === profileId
                    objectName: "manageCard"
                    width: ProfileLayoutRules.manageCardWidth(cards.width)
                    height: 150
                    radius: 16
                    color: Qt.rgba(1, 1, 1, 0.05)
                    border.width: active ? 2 : 1
                    border.color: active ? Theme.accent : Qt.rgba(1, 1, 1, 0.1)
                    // Anchored, so the mirrored layout puts the picture at the
                    // start (right) and the name beside it.
                    Avatar {
                        id: cardAvatar
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        y: 16
                        url: avatarUrl
                    }
                    Column {
                        anchors.left: cardAvatar.right
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        y: 16
                        spacing: 6
                        Text {
                            width: parent.width
                            text: name
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: 16
                            font.bold: true
                            color: "white"
                        }
                        Row {
                            spacing: 6
                            Pill { visible: active; label: "پروفایل فعال"; tint: "#43A047" }
                            Pill { visible: isKids; label: "کودک"; tint: "#FB8C00" }
                            Pill { label: isLocked ? "قفل شده" : "بدون قفل"; tint: isLocked ? "#FFB300" : "#9E9E9E" }
                        }
                    }
                    Rectangle { x: 0; y: 98; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.08) }
                    Row {
                        y: 102
                        width: parent.width
                        CardAction { width: parent.width / 3; label: "ویرایش"; icon: "edit"; tint: "#64B5F6"; onTriggered: controller.edit(index) }
                        CardAction {
                            width: parent.width / 3
                            label: isLocked ? "باز کردن" : "قفل"
                            icon: isLocked ? "lock_outline" : "lock"
                            tint: "#FFB300"
                            onTriggered: controller.toggleLock(index)
                        }
                        CardAction { width: parent.width / 3; label: "حذف"; icon: "close"; tint: Theme.error; onTriggered: controller.confirmDelete(index) }
                    }
                }
            }
        }
        Text {
            visible: screen.session && screen.session.errorText.length > 0
            width: parent.width
            wrapMode: Text.WordWrap
            text: screen.session ? screen.session.errorText : ""
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: "#FFB300"
        }
        Row {
            spacing: 12
            SettingsDesktopPrimaryButton {
                width: 220
                label: "ذخیره تغییرات"
                busy: controller.saving
                onPressedAction: controller.saveChanges()
            }
            DsButton {
                variant: "text"
                label: "بازگشت"
                accent: Qt.rgba(1, 1, 1, 0.75)
                actionable: !controller.saving
                onClicked: controller.back()
            }
        }
    }

    // --- narrow --------------------------------------------------------------
    ProfileFlowBackground {
        objectName: "manageNarrow"
        visible: !screen.wide
        anchors.fill: parent
        DesktopSettingsFrame {
            anchors.fill: parent
            maxWidth: 900
            Flickable {
                anchors.fill: parent
                contentHeight: narrowColumn.implicitHeight + 48
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Column {
                    id: narrowColumn
                    x: 16
                    y: 24
                    width: parent.width - 32
                    spacing: 16
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "مدیریت پروفایل‌ها"
                        font.family: Theme.fontFamily
                        font.pixelSize: 22
                        font.bold: true
                        color: "white"
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "پروفایل‌ها رو ویرایش، قفل یا حذف کن"
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        color: Qt.rgba(1, 1, 1, 0.7)
                    }
                    Repeater {
                        model: screen.session ? screen.session.profiles : null
                        delegate: ProfileManageRow {
                            required property int index
                            required property string name
                            required property string avatarUrl
                            required property bool isLocked
                            width: narrowColumn.width
                            label: name
                            imageUrl: avatarUrl
                            locked: isLocked
                            onEdit: controller.edit(index)
                            onToggleLock: controller.toggleLock(index)
                            onRemove: controller.confirmDelete(index)
                        }
                    }
                    DsButton {
                        objectName: "addProfileButton"
                        visible: screen.session && screen.session.canAddProfile
                        width: parent.width
                        expand: true
                        variant: "secondary"
                        icon: "add"
                        label: "افزودن پروفایل"
                        onClicked: controller.add()
                    }
                    DsButton {
                        width: parent.width
                        expand: true
                        label: controller.saving ? "" : "ذخیره تغییرات"
                        actionable: !controller.saving
                        onClicked: controller.saveChanges()
                        ProgressRing { visible: controller.saving; anchors.centerIn: parent; width: 22; height: 22; color: "white" }
                    }
                    DsButton {
                        anchors.horizontalCenter: parent.horizontalCenter
                        variant: "text"
                        label: "بازگشت"
                        accent: Qt.rgba(1, 1, 1, 0.75)
                        actionable: !controller.saving
                        onClicked: controller.back()
                    }
                }
            }
        }
    }
}
