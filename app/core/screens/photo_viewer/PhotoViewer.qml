import QtQuick
import Lunaveo

// One picture over the whole window: fitted without cropping, zoomed up to
// 2.5 with a pinch (or Ctrl + wheel on a desktop), closed by the button at
// the top start corner or by dragging it down past a quarter of the height.
// The background fades as it is dragged.
Rectangle {
    id: viewer
    property var page: ({})
    readonly property alias controller: controller

    color: Qt.rgba(0, 0, 0, controller.backgroundOpacity)
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: controller.close()

    PhotoViewerController {
        id: controller
        page: viewer.page
    }

    Item {
        id: stage
        objectName: "photoStage"
        anchors.fill: parent
        transform: Translate {
            y: controller.dragOffset
            Behavior on y { NumberAnimation { duration: controller.resetMs } }
        }

        CustomCachedImage {
            id: photo
            objectName: "photo"
            anchors.centerIn: parent
            width: parent.width
            height: parent.height
            imageUrl: controller.photoUrl
            tier: CachedImageRules.Full
            fit: Image.PreserveAspectFit
            scale: zoom.zoomed
            Behavior on scale { NumberAnimation { duration: controller.resetMs } }
        }

        PinchHandler {
            id: zoom
            target: null
            property real zoomed: 1
            onActiveScaleChanged: zoomed = Math.max(1, Math.min(controller.maxZoom, activeScale))
            // Let go: back to the whole picture.
            onActiveChanged: if (!active) zoomed = 1
        }

        WheelHandler {
            acceptedModifiers: Qt.ControlModifier
            onWheel: function(event) {
                var step = event.angleDelta.y > 0 ? 1.1 : 1 / 1.1
                zoom.zoomed = Math.max(1, Math.min(controller.maxZoom, zoom.zoomed * step))
            }
        }
    }

    DragHandler {
        id: drag
        objectName: "closeDrag"
        target: null
        enabled: zoom.zoomed <= 1
        yAxis.enabled: true
        xAxis.enabled: false
        property real lastY: 0
        onActiveChanged: {
            if (active) {
                lastY = 0
            } else {
                controller.dragEnded(viewer.height)
            }
        }
        onTranslationChanged: {
            controller.dragBy(translation.y - lastY, viewer.height)
            lastY = translation.y
        }
    }

    DsPressable {
        objectName: "closeButton"
        // The top start corner: the right edge in this layout.
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.topMargin: 30
        anchors.leftMargin: 20
        width: 44
        height: 44
        onTapped: controller.close()
        Rectangle {
            anchors.fill: parent
            radius: 22
            color: Qt.rgba(0, 0, 0, 0.45)
            AppIcon {
                anchors.centerIn: parent
                name: "close"
                size: 24
                color: "white"
            }
        }
    }
}
