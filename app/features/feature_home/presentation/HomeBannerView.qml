import QtQuick
import Lunaveo

// The "banner" row: the first item as a raised card with its picture, title
// chip, badges and play badge; a rating of 8 or more adds the "TOP" chip.
Item {
    id: view
    objectName: "homeBannerView"
    property var row: null
    property int rowIndex: -1
    property QtObject homeController: null
    readonly property var card: row && row.items && row.items.length > 0 ? row.items[0] : ({})
    readonly property real w: width
    readonly property real margin: w > 1200 ? 24 : w > 800 ? 20 : 16
    readonly property real cornerRadius: w > 1200 ? 16 : w > 800 ? 14 : 12
    readonly property real pictureHeight: w > 1200 ? 0.3 * w : w > 800 ? 0.4 * w
                                          : (Window.height > 800 ? 0.55 * w : 0.6 * w)
    readonly property real textSize: w > 1200 ? 20 : w > 800 ? 18 : 16

    implicitHeight: pictureHeight + margin

    Rectangle {
        id: bannerCard
        x: view.margin
        y: view.margin / 2
        width: view.width - 2 * view.margin
        height: view.pictureHeight
        radius: view.cornerRadius
        clip: true
        color: "#1A1A22"
        CustomCachedImage {
            anchors.fill: parent
            imageUrl: HomeClassicRules.posterUrl(view.card, "hero")
            borderRadius: view.cornerRadius
        }
        Rectangle {
            anchors.fill: parent
            radius: view.cornerRadius
            gradient: Gradient {
                GradientStop { position: 0.4; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.85) }
            }
        }
        Rectangle {
            objectName: "bannerTopChip"
            visible: HomeClassicRules.showsTopRating(view.card.imdb === undefined ? null : view.card.imdb)
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: view.margin
            width: topRow.implicitWidth + 16
            height: 28
            radius: 14
            color: "#FFB300"
            Row {
                id: topRow
                anchors.centerIn: parent
                spacing: 4
                DsImdbRating { rating: view.card.imdb || ""; color: "black"; logoHeight: 12 }
                Text { text: "TOP"; color: "black"; font.bold: true; font.pixelSize: view.textSize - 4 }
            }
        }
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: view.margin
            spacing: 8
            Rectangle {
                width: Math.min(titleText.implicitWidth + 20, parent.width)
                height: titleText.implicitHeight + 10
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.6)
                Text {
                    id: titleText
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.parent.width - 20)
                    text: view.card.title || ""
                    color: "white"
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: view.textSize
                    font.weight: Font.DemiBold
                }
            }
            Item {
                width: parent.width
                height: view.textSize + 12
                VideoItemHeader {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    hasDubbing: view.card.dubble !== undefined && view.card.dubble !== null
                    hasSubtitle: view.card.subtitle !== undefined && view.card.subtitle !== null
                }
                Rectangle {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: view.textSize + 12
                    height: width
                    radius: width / 2
                    color: "#E50914"
                    AppIcon { anchors.centerIn: parent; name: "play_arrow"; size: view.textSize + 4; color: "white" }
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: HomeClassicRules.openItem(view.rowIndex, 0)
        }
    }
}
