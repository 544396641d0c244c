import QtQuick
import Lunaveo

// The photo gallery: a strip (phone) or a six-column grid (desktop) of at
// most 12 images; a tap opens the image in the photo viewer under
// "gallery_<position>".
Column {
    id: section
    property var gallery: null
    property bool isDesktop: false
    readonly property int count: gallery ? gallery.count : 0
    readonly property int shown: Math.min(count, 12)

    objectName: "detailGallerySection"
    // Right to left wherever it is placed.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    visible: count > 0
    height: visible ? implicitHeight : 0
    spacing: 14

    function urlOf(index) { return DetailPageLogic.imageUrl(DetailPageLogic.galleryPath(gallery.get(index).entry)) }
    function open(index) {
        const path = DetailPageLogic.galleryPath(gallery.get(index).entry)
        Router.toNamed(AppRoutes.photoViewer, { heroTag: "gallery_" + index, photoUrl: DetailPageLogic.imageUrl(path) })
    }

    SectionHeader {
        icon: "photo_library"
        title: "گالری عکس"
        countText: section.count + " تصویر"
        large: section.isDesktop
    }

    component GalleryTile: Rectangle {
        id: tile
        property int position: 0
        property string imageUrl: ""
        signal tapped(int position)
        readonly property string heroTag: "gallery_" + position
        objectName: "galleryTile_" + position
        radius: 12
        color: "#1C1C22"
        clip: true
        CustomCachedImage {
            anchors.fill: parent
            imageUrl: tile.imageUrl
            borderRadius: 12
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.45) }
            }
        }
        Rectangle {
            LayoutMirroring.enabled: false
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            width: 26
            height: 26
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.55)
            AppIcon { anchors.centerIn: parent; name: "zoom_in"; size: 16; color: "white" }
        }
        DsPressable {
            anchors.fill: parent
            onTapped: tile.tapped(tile.position)
        }
    }

    ListView {
        visible: !section.isDesktop
        width: parent.width
        height: visible ? 120 : 0
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        model: section.isDesktop ? 0 : section.shown
        delegate: GalleryTile {
            required property int index
            position: index
            imageUrl: section.urlOf(index)
            onTapped: (position) => section.open(position)
            width: 160
            height: 120
        }
    }
    Grid {
        id: galleryGrid
        visible: section.isDesktop
        width: parent.width
        columns: 6
        spacing: 16
        readonly property real cell: (width - 5 * spacing) / 6
        Repeater {
            model: section.isDesktop ? section.shown : 0
            GalleryTile {
                required property int index
                position: index
                imageUrl: section.urlOf(index)
                onTapped: (position) => section.open(position)
                width: galleryGrid.cell
                height: galleryGrid.cell / 1.2
            }
        }
    }
}
