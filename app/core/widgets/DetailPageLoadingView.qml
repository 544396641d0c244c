import QtQuick
import Lunaveo

// The title page while its title loads: the desktop skeleton from 1200 wide;
// otherwise the tapped poster (under the card's shared-element tag) over a
// status line, or without a poster a spinner and "در حال بارگذاری...".
Item {
    id: view
    property string posterUrl: ""
    property string heroTag: ""
    readonly property real w: width
    readonly property bool desktop: w >= 1200
    readonly property bool tablet: w > 600 && w < 1200
    readonly property bool hasPoster: posterUrl.length > 0

    objectName: "detailPageLoadingView"

    Loader {
        anchors.fill: parent
        active: view.desktop
        sourceComponent: DesktopDetailLoadingView {
            posterUrl: view.posterUrl
            heroTag: view.heroTag
        }
    }

    Rectangle {
        objectName: "compactLoading"
        anchors.fill: parent
        visible: !view.desktop
        gradient: Gradient {
            GradientStop { position: 0; color: "#18181D" }
            GradientStop { position: 1; color: Theme.background }
        }

        // Without a poster.
        Column {
            visible: !view.hasPoster
            anchors.centerIn: parent
            spacing: 0
            ProgressRing { anchors.horizontalCenter: parent.horizontalCenter; lineWidth: 3.5 }
            Item { width: 1; height: view.tablet ? 30 : 25 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "در حال بارگذاری..."
                font.family: "Vazirmatn"
                font.pixelSize: view.tablet ? 18 : 16
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.8)
            }
            Item { width: 1; height: view.tablet ? 16 : 12 }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: view.w * (view.tablet ? 0.22 : 0.28)
                height: 8
                radius: 4
                color: Qt.rgba(1, 1, 1, 0.08)
            }
        }

        // With the poster the page was opened from.
        Column {
            visible: view.hasPoster
            anchors.fill: parent
            Rectangle {
                id: posterCard
                objectName: "loadingPoster"
                width: parent.width
                height: view.height * (view.tablet ? 0.6 : 0.4)
                radius: view.tablet ? 25 : 20
                color: "#1C1C22"
                clip: true
                property string heroTag: view.heroTag
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    height: parent.radius
                    color: parent.color
                }
                CustomCachedImage {
                    anchors.fill: parent
                    imageUrl: view.posterUrl
                    tier: CachedImageRules.Hero
                }
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.3) }
                        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.7) }
                    }
                }
                Column {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: view.tablet ? 30 : 20
                    spacing: view.tablet ? 10 : 8
                    Rectangle { width: view.w * (view.tablet ? 0.4 : 0.6); height: view.tablet ? 25 : 20; radius: 6; color: Qt.rgba(1, 1, 1, 0.18) }
                    Rectangle { width: view.w * (view.tablet ? 0.25 : 0.4); height: view.tablet ? 18 : 16; radius: 6; color: Qt.rgba(1, 1, 1, 0.12) }
                }
            }
            Item {
                width: parent.width
                height: view.height - posterCard.height
                Column {
                    anchors.centerIn: parent
                    ProgressRing { anchors.horizontalCenter: parent.horizontalCenter; lineWidth: 3.5 }
                    Item { width: 1; height: view.tablet ? 25 : 20 }
                    MyText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "در حال بارگذاری اطلاعات..."
                        size: view.tablet ? 18 : 16
                        color: Qt.rgba(1, 1, 1, 0.8)
                    }
                    Item { width: 1; height: view.tablet ? 16 : 12 }
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: view.w * (view.tablet ? 0.4 : 0.6)
                        height: 4
                        radius: 2
                        color: Qt.rgba(1, 1, 1, 0.08)
                    }
                }
            }
        }
    }
}
