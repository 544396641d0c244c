import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The one-time question before home: show 18+ titles or not. Back (Escape
// included) is refused; only "ورود به برنامه" leaves the screen.
ProfileFlowBackground {
    id: screen
    property var page: ({})

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    MatureContentOnboardingController {
        id: controller
        page: screen.page
    }

    Component.onCompleted: {
        FirstFrameGate.releaseAfterFirstFrame(screen)
        screen.forceActiveFocus()
    }
    Keys.onEscapePressed: (event) => { event.accepted = true }
    Keys.onBackPressed: (event) => { event.accepted = true }

    DesktopSettingsFrame {
        anchors.fill: parent
        maxWidth: 640

        Flickable {
            anchors.fill: parent
            contentHeight: column.implicitHeight + 64
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                x: 24
                y: 40
                width: parent.width - 48
                spacing: 16

                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "shield"
                    size: 56
                    color: Theme.accent
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "تنظیمات محتوا"
                    font.family: Theme.fontFamily
                    font.pixelSize: 24
                    font.bold: true
                    color: "white"
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    text: "می‌توانید مشخص کنید آیا فیلم‌ها و سریال‌های مناسب سن ۱۸+ در لیست‌ها و پیشنهادها نمایش داده شوند یا خیر. هر زمان از بخش تنظیمات پروفایل می‌توانید این گزینه را تغییر دهید."
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    lineHeight: 1.4
                    color: Qt.rgba(1, 1, 1, 0.75)
                }
                Rectangle {
                    width: parent.width
                    height: switchRow.implicitHeight + 24
                    radius: 14
                    color: Qt.rgba(1, 1, 1, 0.06)
                    border.color: Qt.rgba(1, 1, 1, 0.1)
                    Item {
                        id: switchRow
                        anchors.fill: parent
                        anchors.margins: 12
                        implicitHeight: Math.max(switchTexts.implicitHeight, matureSwitch.implicitHeight)
                        Column {
                            id: switchTexts
                            anchors.left: parent.left
                            anchors.right: matureSwitch.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Text {
                                width: parent.width
                                text: "نمایش محتوای بزرگسال (+۱۸)"
                                font.family: Theme.fontFamily
                                font.pixelSize: 16
                                font.bold: true
                                color: "white"
                            }
                            Text {
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: "در صورت غیرفعال بودن، محتوای ۱۸+ در خانه و جستجو نشان داده نمی‌شود."
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                                color: Qt.rgba(1, 1, 1, 0.6)
                            }
                        }
                        AppSwitch {
                            id: matureSwitch
                            objectName: "matureSwitch"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            checked: controller.wantsMature
                            enabled: !controller.saving
                            onToggled: controller.wantsMature = checked
                        }
                    }
                }
                Loader {
                    id: sectionLoader
                    width: parent.width
                    active: controller.wantsMature
                    visible: active
                    sourceComponent: BirthYearVerificationSection {
                        width: sectionLoader.width
                        initialYear: controller.storedBirthYear
                        onValidityReported: (valid) => controller.reportValidity(valid)
                    }
                }
                DsButton {
                    objectName: "continueButton"
                    width: parent.width
                    expand: true
                    label: controller.saving ? "" : "ورود به برنامه"
                    actionable: controller.canContinue
                    onClicked: controller.continueToHome(sectionLoader.item ? sectionLoader.item.valid : false,
                                                         sectionLoader.item ? sectionLoader.item.selectedYear : 0)
                    ProgressRing {
                        visible: controller.saving
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        color: "white"
                    }
                }
            }
        }
    }
}
