import QtQuick
import Lunaveo

// The classic home's carousel: one page per item, each showing the item at
// the gallery's current index, advancing every 5 s; a play pill and the
// position marks over a gradient along the bottom.
Item {
    id: galleryView
    objectName: "homeGalleryVideos"
    property int rowIndex: -1
    property QtObject homeController: null
    readonly property QtObject gallery: rowIndex >= 0 ? HomeClassicRules.gallery(rowIndex) : null
    readonly property var current: gallery ? gallery.currentItem : ({})

    implicitHeight: gallery && gallery.count > 0 ? Math.max(240, (Window.height > 0 ? Window.height : 800) / 2) : 0
    height: implicitHeight
    visible: implicitHeight > 0
    clip: true
    Component.onDestruction: HomeClassicRules.releaseGallery()

    Connections {
        target: galleryView.gallery
        function onAdvanced(index) { pages.currentIndex = index }
    }

    ListView {
        id: pages
        objectName: "galleryPages"
        anchors.fill: parent
        anchors.bottomMargin: 20
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 500
        boundsBehavior: Flickable.StopAtBounds
        model: galleryView.gallery ? galleryView.gallery.count : 0
        onCurrentIndexChanged: if (galleryView.gallery && currentIndex !== galleryView.gallery.currentIndex)
                                   galleryView.gallery.pageChanged(currentIndex)
        delegate: Item {
            id: pageItem
            property bool _hovered: false
            width: pages.width
            height: pages.height
            Rectangle {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                radius: 12
                clip: true
                color: "#1A1A22"
                CustomCachedImage {
                    anchors.fill: parent
                    imageUrl: HomeClassicRules.posterUrl(galleryView.current, "hero")
                    borderRadius: 12
                    scale: pageItem._hovered ? 1.05 : 1
                    Behavior on scale { NumberAnimation { duration: 200 } }
                }
                AppIcon {
                    anchors.centerIn: parent
                    name: "play_circle_filled"
                    size: 60
                    color: "white"
                    opacity: pageItem._hovered ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 200 } }
                }
            }
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
                onHoveredChanged: pageItem._hovered = hovered
            }
            TapHandler {
                onTapped: {
                    const item = galleryView.current
                    HomeClassicRules.openCard(item, (item.thumbnail_1x || "") + "_slider_item_" + (item.tag || ""))
                    if (galleryView.homeController)
                        galleryView.homeController.rebuildViews()
                }
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 110
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Theme.background }
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            spacing: 10
            Rectangle {
                objectName: "galleryPlay"
                anchors.horizontalCenter: parent.horizontalCenter
                width: playRow.implicitWidth + 32
                height: 40
                radius: 20
                color: "#E50914"
                Row {
                    id: playRow
                    anchors.centerIn: parent
                    spacing: 6
                    AppIcon { name: "play_arrow"; size: 22; color: "white" }
                    Text {
                        objectName: "galleryPlayLabel"
                        text: "پخش " + (galleryView.current.type === "video" ? "فیلم" : "سریال")
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.bold: true
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: HomeClassicRules.openCard(galleryView.current,
                                                         (galleryView.current.thumbnail_1x || "") + "_slider_gallery_"
                                                         + (galleryView.gallery ? galleryView.gallery.currentIndex : 0))
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                Repeater {
                    model: galleryView.gallery ? galleryView.gallery.count : 0
                    delegate: Rectangle {
                        required property int index
                        readonly property bool current: galleryView.gallery && index === galleryView.gallery.currentIndex
                        anchors.verticalCenter: parent.verticalCenter
                        width: current ? 24 : 1
                        height: current ? 8 : 4
                        radius: height / 2
                        color: current ? Theme.accent : "grey"
                        Behavior on width { NumberAnimation { duration: 300 } }
                    }
                }
            }
        }
    }
}
