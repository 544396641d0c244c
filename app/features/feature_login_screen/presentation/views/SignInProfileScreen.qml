import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The first-login profile completion, right to left: the form card in the
// right half (name, family name, the read-only contact, the banner and the
// start button), the greeting with the avatar in the left half.
Rectangle {
    id: screen
    property var page: ({})

    readonly property bool loading: controller.loadStatus === PageStatus.PageStatus.loading
    readonly property bool submitting: controller.submitStatus === PageStatus.PageStatus.loading

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    SignInProfileController {
        id: controller
        page: screen.page
    }

    Component.onCompleted: FirstFrameGate.releaseAfterFirstFrame(screen)

    // While the first data loads: only the spinner panel.
    Item {
        objectName: "loadingPanel"
        visible: screen.loading
        anchors.centerIn: parent
        width: parent.width
        height: parent.height * 0.8
        Column {
            anchors.centerIn: parent
            spacing: 16
            ProgressRing { anchors.horizontalCenter: parent.horizontalCenter }
            Text {
                text: "در حال بارگذاری..."
                font.family: Theme.fontFamily
                font.pixelSize: 15
                color: Theme.secondaryText
            }
        }
    }

    // The right half (anchors are mirrored): the form.
    Flickable {
        id: formHalf
        visible: !screen.loading
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: parent.width / 2
        contentWidth: width
        contentHeight: Math.max(height, card.height + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Rectangle {
            id: card
            objectName: "profileCard"
            width: Math.min(formHalf.width - 48, 460)
            height: form.implicitHeight + 48
            x: (formHalf.width - width) / 2
            y: Math.max(24, (formHalf.contentHeight - height) / 2)
            radius: 20
            color: Theme.surface
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.06)

            Column {
                id: form
                x: 24
                y: 24
                width: card.width - 48
                spacing: 18

                ProfileFormField {
                    objectName: "nameField"
                    width: parent.width
                    label: "نام"
                    icon: "person"
                    text: controller.name
                    onEdited: function(value) { controller.name = value }
                }
                ProfileFormField {
                    objectName: "familyNameField"
                    width: parent.width
                    label: "نام خانوادگی"
                    icon: "person_outline"
                    text: controller.familyName
                    onEdited: function(value) { controller.familyName = value }
                }
                ProfileFormField {
                    objectName: "contactField"
                    width: parent.width
                    label: "شماره تماس"
                    icon: "phone"
                    text: controller.contact
                    readOnly: true
                    leftToRight: true
                }

                Rectangle {
                    objectName: "profileBanner"
                    readonly property bool done: controller.submitStatus === PageStatus.PageStatus.success
                    width: parent.width
                    height: bannerRow.implicitHeight + 24
                    radius: 12
                    color: done ? Qt.rgba(0.26, 0.63, 0.28, 0.18) : Qt.rgba(0.13, 0.59, 0.95, 0.16)
                    border.width: 1
                    border.color: done ? Qt.rgba(0.26, 0.63, 0.28, 0.5) : Qt.rgba(0.13, 0.59, 0.95, 0.45)
                    Row {
                        id: bannerRow
                        anchors.verticalCenter: parent.verticalCenter
                        x: 12
                        width: parent.width - 24
                        spacing: 10
                        AppIcon {
                            name: parent.parent.done ? "check_circle" : "info"
                            size: 22
                            color: parent.parent.done ? "#66BB6A" : "#42A5F5"
                        }
                        Text {
                            objectName: "bannerText"
                            width: parent.width - 32
                            anchors.verticalCenter: parent.verticalCenter
                            wrapMode: Text.WordWrap
                            text: parent.parent.done ? "شما با موفقیت وارد شدید!"
                                                     : "ورود موفق بود. نام خود را تأیید کنید و ادامه دهید."
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            color: Theme.text
                        }
                    }
                }

                Rectangle {
                    objectName: "startButton"
                    width: parent.width
                    height: 64
                    radius: 14
                    color: startArea.pressed && !screen.submitting ? Qt.darker(Theme.accent, 1.15) : Theme.accent
                    Row {
                        visible: !screen.submitting
                        anchors.centerIn: parent
                        spacing: 8
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            // Narrow halves shrink the label rather than cut it.
                            width: Math.min(implicitWidth, form.width - 60)
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 11
                            height: 40
                            verticalAlignment: Text.AlignVCenter
                            text: "شروع استفاده از اپلیکیشن"
                            font.family: Theme.fontFamily
                            font.pixelSize: 17
                            font.weight: Font.Bold
                            color: Theme.onAccent
                        }
                        AppIcon { name: "arrow_back"; size: 20; color: Theme.onAccent; anchors.verticalCenter: parent.verticalCenter }
                    }
                    ProgressRing {
                        visible: screen.submitting
                        anchors.centerIn: parent
                        width: 26
                        height: 26
                        lineWidth: 2.5
                        color: Theme.onAccent
                    }
                    MouseArea {
                        id: startArea
                        anchors.fill: parent
                        enabled: !screen.submitting
                        cursorShape: Qt.PointingHandCursor
                        onClicked: controller.startSubmit()
                    }
                }
            }
        }
    }

    // The left half: the greeting and the avatar.
    Flickable {
        id: greetingHalf
        visible: !screen.loading
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: parent.width / 2
        contentWidth: width
        contentHeight: Math.max(height, greeting.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "#3A1016" }
                GradientStop { position: 1; color: Theme.background }
            }
        }

        Column {
            id: greeting
            width: Math.min(greetingHalf.width - 48, 420)
            x: (greetingHalf.width - width) / 2
            y: Math.max(24, (greetingHalf.contentHeight - implicitHeight) / 2)
            spacing: 14

            AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "celebration"; size: 64; color: "#FFC107" }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "تکمیل پروفایل"
                font.family: Theme.fontFamily
                font.pixelSize: 26
                font.weight: Font.Bold
                color: Theme.text
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "اطلاعات پروفایل خود را تکمیل کنید"
                font.family: Theme.fontFamily
                font.pixelSize: 15
                color: Theme.secondaryText
            }
            Item { width: 1; height: 8 }
            Item {
                objectName: "avatar"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 150
                height: 150
                Rectangle {
                    id: avatarCircle
                    anchors.fill: parent
                    radius: 75
                    color: Theme.raisedSurface
                    clip: true
                    AppIcon {
                        anchors.centerIn: parent
                        visible: avatarImage.status !== Image.Ready
                        name: "person"
                        size: 60
                        color: Theme.secondaryText
                    }
                    Image {
                        id: avatarImage
                        anchors.fill: parent
                        fillMode: Image.PreserveAspectCrop
                        source: controller.pickedPicture !== "" ? "file://" + controller.pickedPicture
                                                                : controller.pictureUrl
                        visible: status === Image.Ready
                        layer.enabled: false
                    }
                }
                // The camera button at the avatar's lower corner.
                Rectangle {
                    objectName: "cameraButton"
                    width: 44
                    height: 44
                    radius: 22
                    anchors.bottom: parent.bottom
                    anchors.left: parent.left
                    color: Theme.accent
                    border.width: 3
                    border.color: Theme.background
                    AppIcon { anchors.centerIn: parent; name: "photo_camera"; size: 22; color: Theme.onAccent }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: controller.startPickAvatar()
                    }
                }
            }
        }
    }
}
