import QtQuick
import Lunaveo

// The news page's bar: the way back, then the title with its line under it.
Rectangle {
    id: header
    objectName: "newsHeader"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    implicitHeight: 76
    color: Theme.surface

    AppBackButton {
        id: back
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        onBack: Router.back()
    }
    Column {
        anchors.left: back.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        MyText {
            width: parent.width
            text: "اطلاع‌رسانی Lunaveo"
            color: "white"
            size: 15
            fontWeight: Font.Bold
        }
        MyText {
            width: parent.width
            text: "اطلاع‌رسانی‌های مهم در این قسمت قرار می‌گیرد"
            color: Qt.rgba(1, 1, 1, 0.65)
            size: 11
        }
    }
}
