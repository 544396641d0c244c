import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// A chat picture full screen on black: it fits at first and zooms up to four
// times the scale that covers the screen (wheel, pinch, double click); the
// close button at the top right and the hint near the bottom.
Rectangle {
    id: viewer
    property var page: ({})

    objectName: "supportImageViewer"
    color: "black"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: Router.back()

    SupportImageViewerState {
        id: viewerState
        page: viewer.page
    }

    // The picture fits at scale 1; covering the screen takes the ratio of
    // the screen's and the picture's shapes.
    property real pictureAspect: 1
    readonly property real coverScale: Math.max(pictureAspect * height / Math.max(1, width),
                                                width / Math.max(1, pictureAspect * height))
    readonly property real maxScale: coverScale * 4

    component ImageError: Column {
        spacing: 8
        AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "broken_image"; size: 48; color: Qt.rgba(1, 1, 1, 0.6) }
        Text {
            text: "بارگذاری تصویر ناموفق بود"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            color: Qt.rgba(1, 1, 1, 0.6)
        }
    }

    Item {
        id: stage
        anchors.fill: parent
        CustomCachedImage {
            id: picture
            objectName: "viewerPicture"
            visible: !viewerState.missing && !viewerState.source.startsWith("file:")
            anchors.centerIn: parent
            width: parent.width
            height: parent.height
            imageUrl: visible ? viewerState.source : ""
            tier: CachedImageRules.Full
            fit: Image.PreserveAspectFit
            scale: zoom.zoomed
        }
        Image {
            objectName: "viewerLocalPicture"
            visible: viewerState.source.startsWith("file:")
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            source: visible ? viewerState.source : ""
            scale: zoom.zoomed
            onStatusChanged: if (status === Image.Ready && implicitHeight > 0) viewer.pictureAspect = implicitWidth / implicitHeight
        }
        PinchHandler {
            id: zoom
            target: null
            property real zoomed: 1
            onActiveScaleChanged: zoomed = Math.max(1, Math.min(viewer.maxScale, activeScale))
        }
        WheelHandler {
            onWheel: function(event) {
                var step = event.angleDelta.y > 0 ? 1.1 : 1 / 1.1
                zoom.zoomed = Math.max(1, Math.min(viewer.maxScale, zoom.zoomed * step))
            }
        }
        TapHandler {
            onDoubleTapped: zoom.zoomed = zoom.zoomed > 1 ? 1 : Math.min(viewer.maxScale, viewer.coverScale * 2)
        }
        BusyIndicator {
            anchors.centerIn: parent
            running: picture.visible && !picture.loaded && !picture.failed
            visible: running
        }
        ImageError {
            anchors.centerIn: parent
            visible: viewerState.missing || (picture.visible && picture.failed)
        }
    }

    DsPressable {
        objectName: "closeButton"
        // The top right corner: the start side in this layout.
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 16
        anchors.rightMargin: 16
        width: 44
        height: 44
        onTapped: Router.back()
        Rectangle {
            anchors.fill: parent
            radius: 22
            color: Qt.rgba(0, 0, 0, 0.54)
            AppIcon { anchors.centerIn: parent; name: "close"; size: 24; color: "white" }
        }
    }
    Text {
        objectName: "zoomHint"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        text: "با دو انگشت زوم کنید · دوبار بزنید برای بزرگ‌نمایی"
        font.family: Theme.fontFamily
        font.pixelSize: 12
        color: Qt.rgba(1, 1, 1, 0.6)
    }
}
