import QtQuick
import Lunaveo

// The legacy home page's update banner: a gradient card with the answer's
// update title and description and the button "دریافت و نصب".
Rectangle {
    id: banner
    // The legacy home answer's "update_title", "update_desc", "update_url".
    property string updateTitle: ""
    property string updateDesc: ""
    property string updateUrl: ""

    readonly property string shownTitle: updateTitle.length > 0 ? updateTitle : "آپدیت جدید رسید!"
    readonly property string shownDesc: updateDesc.length > 0 ? updateDesc : "بهبود عملکرد و رفع برخی مشکلات."

    implicitHeight: Math.max(112, content.implicitHeight + 32)
    radius: 18
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "#3A0D12" }
        GradientStop { position: 1; color: "#B71C1C" }
    }
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.08)
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    UpdateLinks { id: links }

    Row {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 52
            height: 52
            radius: 26
            color: Qt.rgba(1, 1, 1, 0.14)
            AppIcon { anchors.centerIn: parent; name: "system_update"; size: 28; color: "#FFFFFF" }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 52 - action.width - 2 * parent.spacing
            spacing: 4
            Text {
                objectName: "updateWidgetTitle"
                width: parent.width
                text: banner.shownTitle
                font: Theme.titleLarge.font
                color: "#FFFFFF"
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: banner.shownDesc
                font: Theme.bodySmall.font
                color: Qt.rgba(1, 1, 1, 0.78)
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        DsButton {
            id: action
            objectName: "updateWidgetButton"
            anchors.verticalCenter: parent.verticalCenter
            variant: "primary"
            accent: "#FFFFFF"
            fillLabelColor: "#B71C1C"
            label: "دریافت و نصب"
            onClicked: links.openSafe(banner.updateUrl)
        }
    }
}
