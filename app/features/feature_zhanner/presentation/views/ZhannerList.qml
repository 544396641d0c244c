import QtQuick
import Lunaveo

// The legacy genres (the categories tab while the v2 switch is off): under
// the 60-high bar, one 80-high picture card per genre with its name at the
// right.
Rectangle {
    id: root
    objectName: "zhannerList"
    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    ZhannerController {
        id: controller
        Component.onCompleted: start()
    }

    AppAppBar {
        id: bar
        width: parent.width
        height: 60
    }

    Item {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        TwoColourLoader {
            anchors.centerIn: parent
            width: 30
            height: 30
            dotSize: 9
            visible: controller.status === PageStatus.PageStatus.loading
            firstColor: Theme.accent
            secondColor: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 100 / 255)
        }
        MyText {
            objectName: "zhannerListError"
            anchors.centerIn: parent
            visible: controller.status === PageStatus.PageStatus.error
            text: "Error"
            color: "white"
            size: 16
        }
        ListView {
            id: list
            objectName: "zhannerGenres"
            anchors.fill: parent
            visible: controller.status === PageStatus.PageStatus.success
            model: controller.genres
            clip: true
            delegate: Rectangle {
                width: list.width
                height: 80
                color: "#2A2A2A"
                clip: true
                CustomCachedImage {
                    anchors.fill: parent
                    visible: model.picture.length > 0
                    imageUrl: model.picture
                    tier: CachedImageRules.Row
                }
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.7) }
                        GradientStop { position: 0.5; color: "transparent" }
                    }
                }
                MyText {
                    anchors.left: parent.left
                    anchors.leftMargin: 60
                    anchors.right: parent.right
                    anchors.rightMargin: 60
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.name
                    color: "white"
                    size: 20
                    fontWeight: Font.Bold
                    maxLines: 1
                }
                TapHandler { onTapped: controller.open(index) }
            }
        }
    }
}
