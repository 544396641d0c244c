import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The legacy server's mandatory update: the only page left, which back does
// not leave. The update picture, the title, the changelog (or message) and
// the download button.
Rectangle {
    id: screen
    property var page: ({})

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back)
            event.accepted = true
    }

    UpdateScreenController {
        id: controller
        page: screen.page
    }
    UpdateLinks { id: links }

    Component.onCompleted: FirstFrameGate.releaseAfterFirstFrame(screen)

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: scroller.width
            y: Math.max(32, (scroller.contentHeight - implicitHeight) / 2)
            spacing: 18

            UpdateAnimation {
                objectName: "updateAnimation"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(scroller.width * 0.6, 240)
            }
            Text {
                objectName: "updateScreenTitle"
                width: parent.width
                text: controller.title
                font: Theme.headlineMedium.font
                color: Theme.text
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "updateScreenText"
                visible: controller.text.length > 0
                x: scroller.width * 0.08
                width: scroller.width * 0.84
                text: controller.text
                font: Theme.bodyMedium.font
                // 1.4 times the font size from one line to the next.
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.round(font.pixelSize * 1.4)
                color: Theme.secondaryText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
            DsButton {
                objectName: "updateScreenButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(scroller.width * 0.84, 360)
                expand: true
                icon: "download"
                label: "دانلود و به‌روزرسانی"
                onClicked: links.openDownload(controller.url)
            }
        }
    }
}
