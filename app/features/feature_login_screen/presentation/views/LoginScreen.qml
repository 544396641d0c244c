import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The phone sign-in page, right to left: narrow windows (below 600) show the
// card alone under a top bar; medium (below 1200) and wide ones split the
// page into the card on the right and the branding panel on the left. The
// phone field and the code cells run left to right.
Rectangle {
    id: screen
    property var page: ({})

    readonly property string widthClass: width < 600 ? "narrow" : (width < 1200 ? "medium" : "wide")
    readonly property bool narrow: widthClass === "narrow"
    readonly property real halfWidth: narrow ? width : width / 2
    readonly property real cardWidth: narrow ? Math.max(0, width - 48)
                                             : Math.min(halfWidth - 48, 500, widthClass === "wide" ? 550 : 500)
    readonly property real controlWidth: Math.min(cardWidth - 48, 400)
    readonly property bool loading: controller.status === PageStatus.PageStatus.loading

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    LoginScreenController {
        id: controller
        page: screen.page
        onCodeCleared: codeField.clear()
        onStepChanged: {
            if (step === 1) {
                codeField.clear()
                codeField.focusInput()
            } else {
                phoneField.forceActiveFocus()
            }
        }
    }

    Component.onCompleted: {
        FirstFrameGate.releaseAfterFirstFrame(screen)
        phoneField.forceActiveFocus()
    }

    function goBack() {
        if (controller.backRequested())
            controller.close()
    }
    Keys.onEscapePressed: goBack()
    Keys.onBackPressed: goBack()

    // Narrow only: the top bar with its back arrow.
    Rectangle {
        id: topBar
        objectName: "loginTopBar"
        visible: screen.narrow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: visible ? 56 : 0
        color: Theme.surface
        // (Anchors are written left to right; the page mirrors them.)
        ToolButton {
            objectName: "topBarBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "arrow_forward"; size: 24; color: Theme.text }
            background: Item {}
            onClicked: screen.goBack()
        }
        Text {
            anchors.centerIn: parent
            text: controller.step === 1 ? "تایید کد" : "ورود به حساب کاربری"
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.Bold
            color: Theme.text
        }
    }

    // The card's half: the right one (the whole width when narrow).
    Flickable {
        id: formArea
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: screen.halfWidth
        contentWidth: width
        contentHeight: Math.max(height, card.height + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Rectangle {
            id: card
            objectName: "loginCard"
            width: screen.cardWidth
            height: column.implicitHeight + 48
            x: (formArea.width - width) / 2
            y: Math.max(24, (formArea.contentHeight - height) / 2)
            radius: 20
            color: Theme.surface
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.06)

            Column {
                id: column
                x: 24
                y: 24
                width: card.width - 48
                spacing: 20

                // Medium and wide: the card's own back button closes the page.
                ToolButton {
                    objectName: "cardBack"
                    visible: !screen.narrow
                    anchors.left: parent.left
                    contentItem: AppIcon { name: "arrow_forward"; size: 24; color: Theme.secondaryText }
                    background: Item {}
                    onClicked: controller.close()
                }

                Text {
                    width: parent.width
                    text: "ورود با شماره همراه"
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: 22
                    font.weight: Font.Bold
                    color: Theme.text
                }

                // Step 0: the phone field.
                Column {
                    visible: controller.step === 0
                    width: screen.controlWidth
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8
                    Text {
                        width: parent.width
                        text: "شماره همراه"
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        color: Theme.secondaryText
                    }
                    Rectangle {
                        width: parent.width
                        height: 52
                        radius: Theme.inputRadius
                        color: Theme.raisedSurface
                        border.width: phoneField.activeFocus ? 2 : 1
                        border.color: phoneField.activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.16)
                        Row {
                            // Left to right: the fixed prefix, then the number.
                            LayoutMirroring.enabled: false
                            LayoutMirroring.childrenInherit: true
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 16
                            spacing: 4
                            Text {
                                id: prefix
                                anchors.verticalCenter: parent.verticalCenter
                                text: "+98 "
                                font.family: Theme.fontFamily
                                font.pixelSize: 17
                                color: Theme.secondaryText
                            }
                            TextInput {
                                id: phoneField
                                objectName: "phoneField"
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - prefix.width - 4
                                font.family: Theme.fontFamily
                                font.pixelSize: 17
                                color: Theme.text
                                horizontalAlignment: TextInput.AlignLeft
                                inputMethodHints: Qt.ImhDialableCharactersOnly
                                selectByMouse: true
                                clip: true
                                onTextEdited: {
                                    const filtered = PersianToEnglishFormatter.filterEdit(text, cursorPosition)
                                    if (filtered.text !== text) {
                                        text = filtered.text
                                        cursorPosition = filtered.cursor
                                    }
                                    controller.phone = text
                                }
                                Keys.onReturnPressed: controller.submit("")
                                Keys.onEnterPressed: controller.submit("")
                                Text {
                                    visible: phoneField.text.length === 0
                                    text: "9123456789"
                                    font: phoneField.font
                                    color: Qt.rgba(1, 1, 1, 0.3)
                                }
                                Connections {
                                    target: controller
                                    function onPhoneChanged() {
                                        if (phoneField.text !== controller.phone)
                                            phoneField.text = controller.phone
                                    }
                                }
                            }
                        }
                    }
                }

                // Step 1: the code cells and the way back to the number.
                Column {
                    visible: controller.step === 1
                    width: parent.width
                    spacing: 16
                    Text {
                        objectName: "codeSentLine"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: "کد تایید ارسال شده به شماره " + controller.phone + " را وارد کنید"
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        color: Theme.secondaryText
                    }
                    OtpCodeField {
                        id: codeField
                        objectName: "codeField"
                        anchors.horizontalCenter: parent.horizontalCenter
                        availableWidth: Math.min(parent.width, screen.narrow ? 350 : 400)
                        width: availableWidth
                        onCompleted: function(code) { controller.codeCompleted(code) }
                        onSubmitted: if (!screen.loading) controller.submit(codeField.code)
                    }
                    DsButton {
                        objectName: "changeNumber"
                        anchors.horizontalCenter: parent.horizontalCenter
                        variant: "text"
                        icon: "edit"
                        label: "تغییر شماره همراه"
                        onClicked: controller.changeNumber()
                    }
                }

                Rectangle {
                    objectName: "errorBox"
                    visible: controller.errorText !== ""
                    width: screen.controlWidth
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: errorLine.implicitHeight + 20
                    radius: 10
                    color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.14)
                    border.width: 1
                    border.color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.4)
                    Text {
                        id: errorLine
                        objectName: "errorLine"
                        anchors.centerIn: parent
                        width: parent.width - 20
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: controller.errorText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        color: "#FF8A80"
                    }
                }

                // The one action button: send in step 0, verify in step 1.
                Rectangle {
                    id: action
                    objectName: "actionButton"
                    width: screen.controlWidth
                    height: 52
                    anchors.horizontalCenter: parent.horizontalCenter
                    radius: 12
                    color: actionArea.pressed && !screen.loading ? Qt.darker(Theme.accent, 1.15) : Theme.accent
                    opacity: screen.loading ? 0.7 : 1
                    Row {
                        visible: !screen.loading
                        anchors.centerIn: parent
                        spacing: 8
                        Text {
                            objectName: "actionLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: controller.step === 1 ? "تایید" : "ارسال کد تایید"
                            font.family: Theme.fontFamily
                            font.pixelSize: 16
                            font.weight: Font.Bold
                            color: Theme.onAccent
                        }
                        // Forward, in a right-to-left page, points left.
                        AppIcon { name: "arrow_back"; size: 20; color: Theme.onAccent; anchors.verticalCenter: parent.verticalCenter }
                    }
                    ProgressRing {
                        visible: screen.loading
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        lineWidth: 2
                        color: Theme.onAccent
                    }
                    MouseArea {
                        id: actionArea
                        anchors.fill: parent
                        enabled: !screen.loading
                        cursorShape: Qt.PointingHandCursor
                        onClicked: controller.submit(codeField.code)
                    }
                }

                // The other sign-in methods (phone step): a divider with
                // "یا ورود با" in its middle, then the Google button.
                Column {
                    objectName: "otherSignInPlace"
                    visible: controller.step === 0
                    width: screen.controlWidth
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 16
                    Item {
                        width: parent.width
                        height: orLabel.implicitHeight
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: orLabel.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            height: 1
                            color: Qt.rgba(1, 1, 1, 0.14)
                        }
                        Text {
                            id: orLabel
                            anchors.centerIn: parent
                            text: "یا ورود با"
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            color: Theme.secondaryText
                        }
                        Rectangle {
                            anchors.left: orLabel.right
                            anchors.leftMargin: 12
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            height: 1
                            color: Qt.rgba(1, 1, 1, 0.14)
                        }
                    }
                    GoogleSignInWebButton {
                        wide: screen.width > 600
                        width: Math.min(parent.width, 400)
                        anchors.horizontalCenter: parent.horizontalCenter
                    }
                }
            }
        }
    }

    LoginBrandingPanel {
        visible: !screen.narrow
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: screen.halfWidth
    }
}
