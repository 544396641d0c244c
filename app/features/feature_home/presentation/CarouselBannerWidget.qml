import QtQuick
import Lunaveo

// The banner card placed before every second grid row: one carousel item's
// picture darkening towards the right, with a play badge, its title and its
// rating.
Item {
    id: banner
    objectName: "carouselBannerWidget"
    property var item: ({})
    property int index: 0
    implicitHeight: 196

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        radius: 14
        clip: true
        color: "#1A1A22"
        CustomCachedImage {
            anchors.fill: parent
            imageUrl: HomeClassicRules.posterUrl(banner.item, "row")
            borderRadius: 14
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.85) }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            layoutDirection: Qt.RightToLeft
            spacing: 12
            Rectangle {
                width: 44
                height: 44
                radius: 22
                color: "#E50914"
                AppIcon { anchors.centerIn: parent; name: "play_arrow"; size: 26; color: "white" }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "bannerTitle"
                    width: Math.min(implicitWidth, banner.width * 0.6)
                    text: banner.item.title || ""
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.bold: true
                }
                DsImdbRating {
                    visible: banner.item.imdb !== undefined && banner.item.imdb !== null
                    rating: (Number(banner.item.imdb) || 0).toFixed(1)
                    color: "white"
                    logoHeight: 12
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: HomeClassicRules.openCard(banner.item, "banner_" + (banner.item.tag || "") + "_" + banner.index)
        }
    }
}
