import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Lunaveo

// The account page's subscription block: the warning card once a paid period
// has run out, otherwise the status card, and for a premium user the details.
Column {
    id: block
    property var summary: ({})
    property string layoutClass: "mobile"
    signal refreshPressed()
    signal getSubscriptionPressed()
    signal calendarPressed()

    readonly property real pad: layoutClass === "desktop" ? 20 : (layoutClass === "tablet" ? 16 : 12)
    spacing: 12

    component Line: Text {
        width: parent ? parent.width : 0
        font.family: Theme.fontFamily
        font.pixelSize: block.layoutClass === "mobile" ? 13 : 14
        color: Theme.text
        wrapMode: Text.WordWrap
    }

    Rectangle {
        objectName: "expiredCard"
        visible: block.summary.expired === true
        width: block.width
        height: 56
        radius: 12
        color: Qt.rgba(0.85, 0.15, 0.15, 0.18)
        border.color: "#E53935"
        scale: 1
        NumberAnimation on scale { from: 0.9; to: 1; duration: AppMotion.reduceMotion ? 0 : 500 }
        Row {
            anchors.centerIn: parent
            spacing: 8
            AppIcon { name: "warning_amber"; size: 22; color: "#E53935" }
            Text {
                text: "اشتراک شما فعال نیست 😕"
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.bold: true
                color: "#E53935"
            }
        }
    }

    Rectangle {
        objectName: "statusCard"
        visible: block.summary.expired !== true
        width: block.width
        height: 64
        radius: 12
        color: Theme.surface
        RowLayout {
            anchors.fill: parent
            anchors.margins: block.pad
            spacing: 8
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            AppIcon { visible: block.summary.premium === true; name: "workspace_premium"; size: 22; color: "#FFC107" }
            Text {
                objectName: "statusText"
                text: block.summary.statusText || ""
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.bold: true
                color: Theme.text
            }
            ToolButton {
                objectName: "refreshSubscription"
                contentItem: AppIcon { name: "refresh"; size: 20; color: Theme.secondaryText }
                background: Item {}
                onClicked: block.refreshPressed()
            }
            Item { Layout.fillWidth: true }
            AppIcon {
                name: block.summary.premium === true ? "verified_user" : "cancel"
                size: 20
                color: block.summary.premium === true ? "#43A047" : "#E53935"
            }
            DsButton {
                objectName: "getSubscription"
                visible: block.summary.premium !== true
                label: "تهیه اشتراک"
                onClicked: block.getSubscriptionPressed()
            }
        }
    }

    Rectangle {
        objectName: "detailsCard"
        visible: block.summary.premium === true
        width: block.width
        height: details.implicitHeight + 2 * block.pad
        radius: 12
        color: Theme.surface
        Behavior on height { NumberAnimation { duration: AppMotion.reduceMotion ? 0 : 600 } }
        Column {
            id: details
            anchors.fill: parent
            anchors.margins: block.pad
            spacing: 8
            Line { text: "جزئیات اشتراک"; font.bold: true; font.pixelSize: 15 }
            Row {
                width: parent.width
                spacing: 8
                LayoutMirroring.enabled: true
                Text {
                    objectName: "endDate"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "تاریخ پایان اشتراک: " + (block.summary.endDateText || "-")
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    color: Theme.text
                }
                DsButton {
                    objectName: "calendarToggle"
                    visible: block.summary.hasExpiry === true
                    variant: "text"
                    label: block.summary.calendarToggleText || ""
                    onClicked: block.calendarPressed()
                }
            }
            Line { text: "تعداد دانلود مجاز: " + (block.summary.downloadMaxText || "-") }
            Line { text: "تعداد دانلود باقی‌مانده: " + (block.summary.downloadsLeftText || "0") }
            Line { text: "روزهای باقی‌مانده: " + (block.summary.remainingDaysText || "-") }
            Line { text: "توکن دستیار AI: " + (block.summary.aiTokensText || "") }
            Line { text: "تماشای چندنفره: " + (block.summary.watchPartyText || "") }
        }
    }
}
