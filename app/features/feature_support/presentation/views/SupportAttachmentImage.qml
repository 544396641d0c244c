import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// A picture sent in the chat, fetched through the image cache with the
// bearer (added in C++, never in the address): at most 220 high, corners of
// 8, a spinner box while it loads and a broken-picture box when it fails. A
// tap opens the viewer.
Item {
    id: attachment
    property string attachmentId
    property real maxHeight: 220

    objectName: "attachmentImage"
    readonly property string address: SupportText.attachmentUrl(attachmentId)
    implicitHeight: picture.loaded ? Math.min(maxHeight, picture.implicitPictureHeight) : 120
    height: implicitHeight

    CustomCachedImage {
        id: picture
        readonly property real implicitPictureHeight: width * 0.625
        anchors.fill: parent
        imageUrl: attachment.address
        fit: Image.PreserveAspectCrop
        borderRadius: 8
        tier: CachedImageRules.Full
    }
    Rectangle {
        anchors.fill: parent
        visible: !picture.loaded && !picture.failed
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.12)
        BusyIndicator { anchors.centerIn: parent; running: parent.visible; width: 28; height: 28 }
    }
    Rectangle {
        objectName: "brokenImage"
        anchors.fill: parent
        visible: picture.failed
        radius: 8
        color: "#1F1F1F"
        AppIcon { anchors.centerIn: parent; name: "broken_image"; size: 32; color: Qt.rgba(1, 1, 1, 0.6) }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 6
        width: 24
        height: 24
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.54)
        AppIcon { anchors.centerIn: parent; name: "open_in_full"; size: 14; color: "white" }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: SupportImageViewer.open(attachment.attachmentId, "")
    }
}
