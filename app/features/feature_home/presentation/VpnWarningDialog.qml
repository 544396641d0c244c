import QtQuick
import Lunaveo

// Asks the user to turn a VPN off. A tap outside closes it; "باشه" answers
// true, and the home then restarts the app at the splash.
Item {
    id: dialog
    property Item backdrop: null
    signal answered(var answer)

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    DialogBarrier {
        backdrop: dialog.backdrop
        onTapped: dialog.answered(null)
    }

    Rectangle {
        objectName: "vpn_dialog_panel"
        anchors.centerIn: parent
        width: Math.max(0, Math.min(dialog.width - 48, 460))
        height: Math.min(column.implicitHeight + 48, dialog.height * 0.82)
        radius: 20
        color: Theme.surface
        clip: true
        MouseArea { anchors.fill: parent }

        Flickable {
            anchors.fill: parent
            anchors.margins: 24
            contentHeight: column.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: column
                width: parent.width
                spacing: 16
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "فیلتر شکن خود را لطفا خاموش کنید"
                    font.pixelSize: 22
                    font.bold: true
                    color: Theme.text
                }
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "shield"
                    size: 120
                    color: Theme.accent
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    text: "Lunaveo!یی عزیز! \n برای استفاده از Lunaveo! باید فیلتر شکن خود را خاموش کنید"
                    font.pixelSize: 16
                    color: Theme.secondaryText
                }
                DsButton {
                    objectName: "vpnConfirmButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: "باشه"
                    onClicked: dialog.answered(true)
                }
            }
        }
    }
}
