import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// Notification preferences, right to left. Up to 600 wide: an app bar (its
// only action the saving spinner) above one column of at most 780; wider: the
// settings shell with the notifications section and content of at most 1080.
// Every change is saved at once; switches wait while a save is in flight.
Rectangle {
    id: screen
    property var page: ({})
    readonly property bool narrow: width <= 600

    objectName: "notificationPreferencesPage"
    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: Router.back()

    NotificationPreferencesController {
        id: controller
        page: screen.page
    }
    Component.onCompleted: FirstFrameGate.releaseAfterFirstFrame(screen)

    readonly property string pushTitle: "دریافت اعلان push"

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
                id: backButton
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon { name: "arrow_forward"; size: 24; color: Theme.text }
                background: Item {}
                onClicked: Router.back()
            }
            MyText {
                anchors.right: backButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "تنظیمات اعلان‌ها"
                color: "white"
                size: 15
                fontWeight: Font.Bold
            }
            ProgressRing {
                objectName: "savingSpinner"
                visible: controller.saving
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                color: "white"
            }
        }
        DesktopSettingsFrame {
            anchors.top: bar.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            maxWidth: 780
            ProgressRing {
                visible: controller.loading
                anchors.centerIn: parent
                width: 36
                height: 36
                color: "white"
            }
            Flickable {
                visible: !controller.loading
                anchors.fill: parent
                contentHeight: narrowColumn.implicitHeight + 32
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Column {
                    id: narrowColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 10
                    MyText {
                        width: parent.width
                        text: "حداکثر ۱ اعلان در روز — فقط پیام‌های مرتبط با علاقه‌ات ارسال می‌شود."
                        color: Qt.rgba(1, 1, 1, 0.7)
                        size: 11
                    }
                    SettingsDesktopToggleRow {
                        objectName: "narrowPushRow"
                        width: parent.width
                        title: screen.pushTitle
                        icon: "notifications"
                        value: controller.pushEnabled
                        changeable: !controller.saving
                        onChanged: (value) => controller.requestTogglePush(value)
                    }
                    Repeater {
                        model: controller.categoryList
                        delegate: SettingsDesktopToggleRow {
                            required property var model
                            objectName: "narrowCategory_" + model.key
                            width: narrowColumn.width
                            title: model.label
                            icon: model.icon
                            accentColor: model.accent
                            value: model.enabled
                            changeable: !controller.saving
                            onChanged: (value) => controller.requestCategory(model.key, value)
                        }
                    }
                    QuietHoursEntry {
                        width: parent.width
                        start: controller.quietHoursStart
                        end: controller.quietHoursEnd
                        onTapped: controller.openQuietHoursSheet()
                    }
                    NotificationLanguageBox {
                        width: parent.width
                        language: controller.language
                        busy: controller.saving
                        onChosen: (language) => controller.requestLanguage(language)
                    }
                }
            }
        }
    }

    // --- wide --------------------------------------------------------------
    SettingsDesktopShell {
        id: shell
        objectName: "wideLayout"
        visible: !screen.narrow
        anchors.fill: parent
        section: 3 // notifications
        title: "تنظیمات اعلان‌ها"
        subtitle: "انتخاب دسته‌ها، ساعات سکوت و زبان اطلاع‌رسانی"
        maxWidth: 1080

        ProgressRing {
            visible: controller.loading
            width: 36
            height: 36
            color: "white"
        }
        Column {
            id: wideColumn
            objectName: "wideContent"
            visible: !controller.loading
            width: parent.width
            spacing: 16
            readonly property bool twoColumns: width >= 760

            SettingsDesktopPanel {
                width: parent.width
                title: "اعلان‌های هوشمند Lunaveo"
                subtitle: "حداکثر یک اعلان در روز؛ فقط پیام‌های مرتبط با علاقه‌های شما."
                icon: "notifications"
                Column {
                    width: parent.width
                    spacing: 12
                    SettingsDesktopStatusPill {
                        objectName: "pushPill"
                        label: controller.pushEnabled ? "فعال" : "غیرفعال"
                        active: controller.pushEnabled
                    }
                    SettingsDesktopToggleRow {
                        objectName: "widePushRow"
                        width: parent.width
                        title: screen.pushTitle
                        subtitle: "اعلان‌ها روی این دستگاه ارسال می‌شوند"
                        icon: "notifications"
                        value: controller.pushEnabled
                        changeable: !controller.saving
                        onChanged: (value) => controller.requestTogglePush(value)
                    }
                }
            }
            Row {
                spacing: 8
                MyText { text: "نوع اعلان‌ها"; color: "white"; size: 14; fontWeight: Font.Bold }
                MyText {
                    objectName: "activeCount"
                    anchors.verticalCenter: parent.verticalCenter
                    text: controller.activeCategoryCount + " فعال"
                    color: "#8A8C95"
                    size: 11
                }
            }
            Flow {
                id: categoryFlow
                objectName: "categoryFlow"
                width: parent.width
                spacing: 12
                Repeater {
                    model: controller.categoryList
                    delegate: SettingsDesktopToggleRow {
                        required property var model
                        objectName: "wideCategory_" + model.key
                        width: wideColumn.twoColumns ? (categoryFlow.width - 12) / 2 : categoryFlow.width
                        title: model.label
                        icon: model.icon
                        accentColor: model.accent
                        value: model.enabled
                        changeable: !controller.saving
                        onChanged: (value) => controller.requestCategory(model.key, value)
                    }
                }
            }
            Flow {
                objectName: "quietAndLanguage"
                width: parent.width
                spacing: 16
                readonly property real panelWidth: wideColumn.twoColumns ? (width - 16) / 2 : width
                SettingsDesktopPanel {
                    objectName: "quietPanel"
                    width: parent.panelWidth
                    title: "ساعات سکوت"
                    subtitle: "در این بازه اعلانی ارسال نمی‌شود"
                    icon: "schedule"
                    QuietHoursEntry {
                        width: parent.width
                        icon: "edit"
                        start: controller.quietHoursStart
                        end: controller.quietHoursEnd
                        onTapped: controller.openQuietHoursSheet()
                    }
                }
                SettingsDesktopPanel {
                    objectName: "languagePanel"
                    width: parent.panelWidth
                    title: "زبان اعلان"
                    subtitle: "زبان متن پیام‌های ارسالی"
                    icon: "notifications_none"
                    NotificationLanguageBox {
                        width: parent.width
                        language: controller.language
                        busy: controller.saving
                        onChosen: (language) => controller.requestLanguage(language)
                    }
                }
            }
        }
    }
}
