import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// Linking a television or box, right to left. Wider than 600: the settings
// shell with the devices section (content at most 940); otherwise a top bar
// over the same two cards (at most 900). The code field runs left to right.
Rectangle {
    id: screen
    property var page: ({})
    readonly property bool narrow: width <= 600

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    AddDeviceScreenController {
        id: controller
        page: screen.page
        onScanHandled: if (Router.currentRoute === "/DeviceQrScannerPage") Router.back()
    }

    Component.onCompleted: FirstFrameGate.releaseAfterFirstFrame(screen)
    Keys.onEscapePressed: Router.back()

    component Cards: Column {
        id: cards
        spacing: 16

        DsPressable {
            objectName: "subscriptionCard"
            width: cards.width
            height: 84
            onTapped: controller.openPlans()
            Rectangle {
                width: parent.width
                height: parent.height
                radius: 16
                color: Theme.surface
                Row {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12
                    AppIcon { name: "tv"; size: 30; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 90
                        spacing: 4
                        Text {
                            anchors.left: parent.left
                            text: "مدیریت اشتراک و دستگاه‌ها"
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            font.bold: true
                            color: Theme.text
                        }
                        Row {
                            anchors.left: parent.left
                            spacing: 6
                            Rectangle {
                                visible: controller.subscriptionInactive
                                width: 8; height: 8; radius: 4
                                color: "#E53935"
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                objectName: "subscriptionLabel"
                                text: controller.subscriptionLabel
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                                color: Theme.secondaryText
                            }
                            Text {
                                text: "  تعداد دستگاه: —"
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                                color: Theme.secondaryText
                            }
                        }
                    }
                    // Forward, in a right-to-left page, points left.
                    AppIcon { name: "chevron_left"; size: 22; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                }
            }
        }

        Rectangle {
            objectName: "pairingCard"
            width: cards.width
            height: pairing.implicitHeight + 40
            radius: 16
            color: Theme.surface
            Column {
                id: pairing
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 14
                Row {
                    anchors.left: parent.left
                    spacing: 10
                    AppIcon { name: "tv"; size: 26; color: Theme.accent }
                    Text {
                        text: "افزودن TV / اندروید باکس"
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        font.bold: true
                        color: Theme.text
                    }
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "کد 6 رقمی روی تلویزیون را وارد کنید یا QR نمایش‌داده‌شده را اسکن کنید"
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    color: Theme.secondaryText
                }
                OtpCodeField {
                    id: pin
                    objectName: "add_device_pin"
                    anchors.horizontalCenter: parent.horizontalCenter
                    availableWidth: parent.width
                    width: Math.min(parent.width, implicitWidth)
                    scale: implicitWidth > parent.width ? parent.width / implicitWidth : 1
                    minCell: 24
                    maxCell: 56
                    widthReserve: 50
                    cellGap: 10
                    digitRatio: 0.4
                    minDigit: 12
                    maxDigit: 22
                    focusColor: "#E53935"
                    onCodeChanged: controller.code = code
                    // The visible layout's field takes the keyboard.
                    Component.onCompleted: if (cards.visible) Qt.callLater(pin.focusInput)
                    onCompleted: controller.submit()
                    onSubmitted: controller.submit()
                    Connections {
                        target: controller
                        function onCodeChanged() {
                            if (pin.code !== controller.code)
                                pin.setCode(controller.code)
                        }
                    }
                }
                Text {
                    objectName: "pinCounter"
                    anchors.left: parent.left
                    text: controller.code.length + "/6"
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: Theme.secondaryText
                }
                DsButton {
                    objectName: "scanButton"
                    width: parent.width
                    expand: true
                    variant: "secondary"
                    icon: "crop_free"
                    label: "اسکن کد دستگاه"
                    onClicked: controller._openScanner()
                }
                DsButton {
                    objectName: "submitButton"
                    width: parent.width
                    expand: true
                    actionable: !controller.submitting
                    label: "ثبت دستگاه"
                    onClicked: controller.submit()
                }
            }
        }
    }

    // --- narrow ------------------------------------------------------------
    DesktopSettingsFrame {
        objectName: "narrowLayout"
        visible: screen.narrow
        anchors.fill: parent
        maxWidth: 900
        Item {
            anchors.fill: parent
            Rectangle {
                id: bar
                anchors.left: parent.left
                anchors.right: parent.right
                height: 56
                color: Theme.surface
                ToolButton {
                    anchors.left: parent.left
                    anchors.leftMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: AppIcon { name: "arrow_forward"; size: 24; color: Theme.text }
                    background: Item {}
                    onClicked: Router.back()
                }
                Text {
                    anchors.centerIn: parent
                    text: "افزودن دستگاه"
                    font.family: Theme.fontFamily
                    font.pixelSize: 17
                    font.bold: true
                    color: Theme.text
                }
            }
            Flickable {
                anchors.top: bar.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                contentHeight: narrowCards.height + 32
                clip: true
                Cards {
                    id: narrowCards
                    x: 16
                    y: 16
                    width: parent.width - 32
                }
            }
        }
    }

    // --- wide --------------------------------------------------------------
    SettingsDesktopShell {
        objectName: "wideLayout"
        visible: !screen.narrow
        anchors.fill: parent
        section: 2 // the devices section
        title: "افزودن دستگاه"
        subtitle: "اتصال تلویزیون و اندروید باکس به حساب Lunaveo"
        maxWidth: 940
        Cards { width: parent ? parent.width : 0 }
    }
}
