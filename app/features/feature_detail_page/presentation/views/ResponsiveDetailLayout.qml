import QtQuick
import Lunaveo

// The title in the arrangement of its width class; a spinner while the
// controller holds no title yet.
Item {
    id: layout
    property DetailPageController controller
    property DetailPageActions actions
    property string heroTag: ""
    property string widthClass: "desktop"

    Loader {
        anchors.fill: parent
        sourceComponent: !layout.controller.hasVideo ? waiting
                         : (layout.widthClass === "mobile" ? mobile
                            : (layout.widthClass === "tablet" ? tablet : desktop))
    }

    Component {
        id: waiting
        Item {
            Column {
                anchors.centerIn: parent
                spacing: 16
                ProgressRing {
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                MyText {
                    text: "در حال بارگذاری جزییات..."
                    size: layout.widthClass === "desktop" ? 20 : (layout.widthClass === "tablet" ? 18 : 16)
                    color: Theme.secondaryText
                }
            }
        }
    }
    Component {
        id: desktop
        DesktopDetailLayout {
            controller: layout.controller
            actions: layout.actions
            heroTag: layout.heroTag
        }
    }
    Component {
        id: tablet
        TabletDetailLayout {
            controller: layout.controller
            actions: layout.actions
            heroTag: layout.heroTag
        }
    }
    Component {
        id: mobile
        MobileDetailLayout {
            controller: layout.controller
            actions: layout.actions
            heroTag: layout.heroTag
        }
    }
}
