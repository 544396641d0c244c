import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lunaveo

// The chat's top bar: back, the support avatar, the title over the subtitle
// that says who answers, and the reload button.
Rectangle {
    id: header
    property SupportPageController chat: null

    objectName: "supportHeader"
    implicitHeight: 64
    color: Theme.background

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 10
        DsPressable {
            objectName: "backButton"
            implicitWidth: 40
            implicitHeight: 40
            onTapped: Router.back()
            AppIcon { anchors.centerIn: parent; name: "arrow_forward"; size: 24 }
        }
        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 20
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
            AppIcon { anchors.centerIn: parent; name: "support_agent"; size: 22; color: Theme.accent }
        }
        Column {
            id: titles
            Layout.fillWidth: true
            spacing: 2
            Text {
                width: titles.width
                text: "پشتیبانی Lunaveo"
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.bold: true
                color: Theme.text
                elide: Text.ElideRight
            }
            Text {
                objectName: "subtitle"
                width: titles.width
                text: !header.chat ? ""
                      : header.chat.escalated ? "پشتیبان انسانی به‌زودی پاسخ می‌دهد"
                      : header.chat.v2Mode ? "پشتیبان هوشمند + تیم پشتیبانی"
                      : "معمولاً کمتر از ۱۰ دقیقه"
                font.family: Theme.fontFamily
                font.pixelSize: 12
                color: Theme.secondaryText
                elide: Text.ElideRight
            }
        }
        DsPressable {
            objectName: "reloadButton"
            implicitWidth: 40
            implicitHeight: 40
            onTapped: if (header.chat) header.chat.refreshAgain()
            AppIcon { anchors.centerIn: parent; name: "refresh"; size: 22 }
            HoverHandler { id: reloadHover }
            ToolTip.visible: reloadHover.hovered
            ToolTip.text: "بارگذاری مجدد"
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08)
    }
}
