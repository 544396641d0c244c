import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// Mature-content settings, right to left. Up to 600 wide: a top bar and one
// column of at most 760; wider: the settings shell with the mature-content
// section and panels of at most 960. Switching off applies at once; switching
// on waits for "ذخیره و نمایش +۱۸".
Rectangle {
    id: screen
    property var page: ({})
    readonly property bool narrow: width <= 600
    readonly property var section: narrow ? (narrowSection.item || null) : (wideSection.item || null)

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    MatureContentSettingsController {
        id: controller
        page: screen.page
    }

    Component.onCompleted: FirstFrameGate.releaseAfterFirstFrame(screen)
    Keys.onEscapePressed: Router.back()

    function save() {
        controller.save(screen.section ? screen.section.valid : false,
                        screen.section ? screen.section.selectedYear : 0)
    }
    readonly property string storedYearText: MatureContentRules.persianDigits(String(controller.storedBirthYear))
    readonly property bool showStoredYear: !controller.needsBirthYear && controller.showMature
                                           && controller.storedBirthYear > 0

    component MatureSwitch: AppSwitch {
        property bool shown: false
        property bool busy: false
        signal changedTo(bool on)
        objectName: "matureSwitch"
        checked: shown
        onToggled: {
            const wanted = checked
            checked = Qt.binding(() => shown)
            if (!busy)
                changedTo(wanted)
        }
    }
    component Line: Text {
        font.family: Theme.fontFamily
        font.pixelSize: 14
        wrapMode: Text.WordWrap
        lineHeight: 1.3
        color: Qt.rgba(1, 1, 1, 0.75)
    }

    // --- narrow ------------------------------------------------------------
    Item {
        objectName: "narrowLayout"
        visible: screen.narrow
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
                text: "محتوای بزرگسال (+۱۸)"
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.bold: true
                color: Theme.text
            }
        }
        DesktopSettingsFrame {
            anchors.top: bar.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            maxWidth: 760
            Flickable {
                anchors.fill: parent
                contentHeight: narrowColumn.implicitHeight + 48
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Column {
                    id: narrowColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 14
                    Line {
                        width: parent.width
                        text: "با فعال بودن این گزینه، فقط فیلم‌ها و سریال‌هایی که رده سنی +۱۸ دارند در خانه، جستجو و پیشنهادها نشان داده می‌شوند. با خاموش بودن، همان محتوا مخفی می‌شود."
                    }
                    Line {
                        width: parent.width
                        color: "#FFB300"
                        text: "توجه: خاموش کردن سوئیچ فوراً اعمال می‌شود. برای روشن کردن، بعد از تأیید سن روی ذخیره بزنید."
                    }
                    Item {
                        width: parent.width
                        height: 48
                        Text {
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            text: "نمایش محتوای بزرگسال"
                            font.family: Theme.fontFamily
                            font.pixelSize: 16
                            font.bold: true
                            color: "white"
                        }
                        MatureSwitch {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            shown: controller.showMature
                            busy: controller.saving
                            onChangedTo: (on) => controller.switchChanged(on)
                        }
                    }
                    Loader {
                        id: narrowSection
                        width: parent.width
                        active: screen.narrow && controller.needsBirthYear
                        visible: active
                        sourceComponent: BirthYearVerificationSection {
                            width: narrowSection.width
                            onValidityReported: (valid) => controller.reportValidity(valid)
                        }
                    }
                    Line {
                        objectName: "storedYearLine"
                        visible: screen.showStoredYear
                        width: parent.width
                        color: "white"
                        text: "سال تولد ثبت‌شده (شمسی): " + screen.storedYearText
                    }
                    DsButton {
                        objectName: "saveButton"
                        visible: controller.showMature
                        width: parent.width
                        expand: true
                        label: controller.saving ? "" : "ذخیره و نمایش +۱۸"
                        actionable: controller.canSaveEnable
                        onClicked: screen.save()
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

    // --- wide --------------------------------------------------------------
    SettingsDesktopShell {
        objectName: "wideLayout"
        visible: !screen.narrow
        anchors.fill: parent
        section: 4 // the mature-content section
        title: "محتوای بزرگسال (+۱۸)"
        subtitle: "کنترل نمایش، تأیید سن و امنیت خانواده"
        maxWidth: 960

        SettingsDesktopPanel {
            width: parent.width
            title: "نمایش محتوای بزرگسال"
            subtitle: "در فعال بودن، محتوای +۱۸ در خانه، جستجو و پیشنهادها نمایش داده می‌شود."
            icon: "shield"
            Item {
                width: parent.width
                height: 48
                Text {
                    objectName: "statusLabel"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: controller.showMature ? "فعال" : "غیرفعال"
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.bold: true
                    color: controller.showMature ? "#43A047" : Qt.rgba(1, 1, 1, 0.6)
                }
                MatureSwitch {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    shown: controller.showMature
                    busy: controller.saving
                    onChangedTo: (on) => controller.switchChanged(on)
                }
            }
        }
        SettingsDesktopPanel {
            visible: controller.needsBirthYear
            width: parent.width
            title: "تأیید سن"
            subtitle: "برای فعال‌سازی، سال تولد و تأیید سن لازم است"
            icon: "verified_user"
            Loader {
                id: wideSection
                width: parent.width
                active: !screen.narrow && controller.needsBirthYear
                sourceComponent: BirthYearVerificationSection {
                    width: wideSection.width
                    onValidityReported: (valid) => controller.reportValidity(valid)
                }
            }
        }
        SettingsDesktopPanel {
            visible: screen.showStoredYear
            width: parent.width
            title: "سال تولد ثبت‌شده"
            icon: "history"
            Line {
                width: parent.width
                color: "white"
                text: "سال تولد (شمسی): " + screen.storedYearText
            }
        }
        SettingsDesktopPanel {
            width: parent.width
            title: "نکته امنیتی"
            icon: "info_outline"
            Line {
                width: parent.width
                text: "خاموش کردن سوئیچ فوراً اعمال می‌شود. برای روشن کردن، بعد از تأیید سن روی «ذخیره و نمایش +۱۸» بزنید."
            }
        }
        SettingsDesktopPrimaryButton {
            objectName: "wideSaveButton"
            visible: controller.showMature
            width: parent.width
            label: "ذخیره و نمایش +۱۸"
            busy: controller.saving
            enabled: controller.canSaveEnable
            onPressedAction: screen.save()
        }
    }
}
