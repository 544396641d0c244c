import QtQuick
import Lunaveo

// Where the chat's picture comes from: a panel over a barrier of black at
// 54 %, at most 460 wide and 82 % of the window high, right to left. The
// chat offers the gallery alone. Choosing answers the source; a tap outside
// dismisses it.
Item {
    id: dialog
    property bool cameraEnabled: false
    property Item backdrop: null
    signal answered(var answer)

    readonly property var inset: DialogInset.dialogInsetPadding(width, 32)

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: dialog.answered(undefined)

    DialogBarrier {
        onTapped: dialog.answered(undefined)
    }

    Rectangle {
        id: panel
        objectName: "support_image_source_panel"
        anchors.centerIn: parent
        width: Math.min(Math.max(0, Math.min(460, dialog.width - 48)), dialog.width - dialog.inset.left - dialog.inset.right)
        height: Math.min(dialog.height * 0.82, dialog.height - dialog.inset.top - dialog.inset.bottom,
                         options.implicitHeight + 32)
        radius: 16
        color: Theme.dark ? "#1E1E22" : "#FFFFFF"
        MouseArea { anchors.fill: parent }

        Flickable {
            anchors.fill: parent
            anchors.margins: 16
            contentHeight: options.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            SupportImageSourceOptions {
                id: options
                width: parent.width
                allowCamera: dialog.cameraEnabled
                onGallery: dialog.answered("gallery")
                onCamera: dialog.answered("camera")
            }
        }
    }
}
