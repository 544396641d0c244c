import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// Creating or editing a profile, right to left on the dark backdrop in a
// frame of 720: preview, avatars of the chosen type, name, type and (when
// creating) the PIN lock. The PIN field takes digits only, Persian digits
// included.
ProfileFlowBackground {
    id: screen
    property var page: ({})

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    ProfileCreatePageController {
        id: controller
        page: screen.page
    }

    Component.onCompleted: {
        FirstFrameGate.releaseAfterFirstFrame(screen)
        Qt.callLater(() => nameField.forceActiveFocus())
    }
    Keys.onEscapePressed: controller.cancel()

    component FieldLabel: Text {
        // At the start (right) edge of the mirrored column.
        anchors.left: parent ? parent.left : undefined
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.bold: true
        color: Qt.rgba(1, 1, 1, 0.85)
    }
    component TypeChoice: Rectangle {
        id: choice
        property string label: ""
        property bool chosen: false
        signal chose()
        height: 48
        radius: 12
        color: chosen ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18) : Qt.rgba(1, 1, 1, 0.06)
        border.width: chosen ? 2 : 1
        border.color: chosen ? Theme.accent : Qt.rgba(1, 1, 1, 0.12)
        Text {
            anchors.centerIn: parent
            text: choice.label
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.bold: choice.chosen
            color: choice.chosen ? Theme.accent : "white"
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: choice.chose() }
    }

    DesktopSettingsFrame {
        anchors.fill: parent
        maxWidth: 720

        Flickable {
            anchors.fill: parent
            contentHeight: column.implicitHeight + 64
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                x: 24
                y: 32
                width: parent.width - 48
                spacing: 16

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: controller.editMode ? "ویرایش پروفایل" : "ساخت پروفایل"
                    font.family: Theme.fontFamily
                    font.pixelSize: 24
                    font.bold: true
                    color: "white"
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: controller.editMode ? "اطلاعات پروفایل را به‌روزرسانی کن" : "یه پروفایل جدید برای تماشای شخصی بساز"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
                Rectangle {
                    objectName: "avatarPreview"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 104
                    height: 104
                    radius: 52
                    color: "#262626"
                    border.width: 2
                    border.color: Theme.accent
                    clip: true
                    AppIcon {
                        visible: controller.selectedAvatarId.length === 0
                        anchors.centerIn: parent
                        name: "person"
                        size: 48
                        color: "#9E9E9E"
                    }
                    CustomCachedImage {
                        visible: controller.selectedAvatarId.length > 0
                        anchors.fill: parent
                        anchors.margins: 2
                        imageUrl: controller.selectedAvatarUrl
                        borderRadius: width / 2
                    }
                }
                Item {
                    width: parent.width
                    height: 72
                    ProgressRing {
                        visible: controller.loadingAvatars
                        anchors.centerIn: parent
                    }
                    ListView {
                        objectName: "avatarStrip"
                        visible: !controller.loadingAvatars
                        anchors.fill: parent
                        orientation: ListView.Horizontal
                        spacing: 12
                        clip: true
                        model: controller.avatars
                        delegate: Rectangle {
                            required property string avatarId
                            required property string imageUrl
                            width: 64
                            height: 64
                            radius: 32
                            y: 4
                            color: "#262626"
                            clip: true
                            border.width: avatarId === controller.selectedAvatarId ? 3 : 1
                            border.color: avatarId === controller.selectedAvatarId ? Theme.accent : Qt.rgba(1, 1, 1, 0.12)
                            CustomCachedImage {
                                anchors.fill: parent
                                anchors.margins: parent.border.width
                                imageUrl: parent.imageUrl
                                borderRadius: width / 2
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: controller.selectAvatar(parent.avatarId)
                            }
                        }
                    }
                }
                FieldLabel { text: "نام پروفایل" }
                TextField {
                    id: nameField
                    objectName: "nameField"
                    width: parent.width
                    placeholderText: "پروفایل جدید"
                    maximumLength: 30
                    text: controller.name
                    onTextEdited: controller.name = text
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    color: "white"
                    placeholderTextColor: Qt.rgba(1, 1, 1, 0.4)
                    // Mirrored like the page: the start (right) edge.
                    horizontalAlignment: TextInput.AlignLeft
                    background: Rectangle {
                        radius: 12
                        color: Qt.rgba(1, 1, 1, 0.06)
                        border.color: nameField.activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.12)
                    }
                    KeyNavigation.tab: pinField.visible ? pinField : null
                }
                FieldLabel { text: "نوع پروفایل" }
                Row {
                    width: parent.width
                    spacing: 12
                    TypeChoice {
                        objectName: "kidsChoice"
                        width: (parent.width - 12) / 2
                        label: "کودک"
                        chosen: controller.isKids
                        onChose: controller.chooseType(true)
                    }
                    TypeChoice {
                        objectName: "adultChoice"
                        width: (parent.width - 12) / 2
                        label: "عادی"
                        chosen: !controller.isKids
                        onChose: controller.chooseType(false)
                    }
                }
                Item {
                    visible: !controller.editMode
                    width: parent.width
                    height: 56
                    Column {
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        // Both lines start at the same (mirrored) edge.
                        Text {
                            anchors.left: parent.left
                            text: "قفل پروفایل"
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            font.bold: true
                            color: "white"
                        }
                        Text {
                            anchors.left: parent.left
                            text: "فعال کردن رمز ۴ رقمی"
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            color: Qt.rgba(1, 1, 1, 0.6)
                        }
                    }
                    AppSwitch {
                        objectName: "lockSwitch"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        checked: controller.pinEnabled
                        onToggled: controller.pinEnabled = checked
                    }
                }
                TextField {
                    id: pinField
                    objectName: "pinField"
                    visible: !controller.editMode && controller.pinEnabled
                    width: parent.width
                    placeholderText: "رمز ۴ رقمی"
                    echoMode: TextInput.Password
                    passwordCharacter: "•"
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: controller.pin
                    onTextEdited: {
                        controller.pin = text
                        if (text !== controller.pin)
                            text = controller.pin
                    }
                    font.family: Theme.fontFamily
                    font.pixelSize: 18
                    color: "white"
                    placeholderTextColor: Qt.rgba(1, 1, 1, 0.4)
                    LayoutMirroring.enabled: false
                    horizontalAlignment: TextInput.AlignHCenter
                    background: Rectangle {
                        radius: 12
                        color: Qt.rgba(1, 1, 1, 0.06)
                        border.color: pinField.activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.12)
                    }
                }
                DsButton {
                    objectName: "submitButton"
                    width: parent.width
                    expand: true
                    label: controller.saving ? "" : (controller.editMode ? "ذخیره تغییرات" : "ساخت پروفایل")
                    actionable: !controller.saving
                    onClicked: controller.submit()
                    ProgressRing {
                        visible: controller.saving
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        color: "white"
                    }
                }
                DsButton {
                    objectName: "cancelButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    variant: "text"
                    label: "انصراف"
                    accent: Qt.rgba(1, 1, 1, 0.75)
                    actionable: !controller.saving
                    onClicked: controller.cancel()
                }
            }
        }
    }
}
