import QtQuick
import Lunaveo

// The classic home's genre strip: one picture tile per legacy genre with its
// name over it; a tile opens the genre's page.
Item {
    id: strip
    objectName: "homeZhannerView"
    property QtObject homeController: null
    readonly property var genres: homeController ? homeController.genres : null

    implicitHeight: genres && genres.count > 0 ? 60 : 0
    height: implicitHeight
    visible: implicitHeight > 0

    ListView {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        model: strip.genres
        delegate: Rectangle {
            id: tile
            required property var model
            readonly property string heroTag: Math.random().toString(36).slice(2) + (model.id || "")
            width: strip.width * 0.3
            height: 60
            radius: 10
            clip: true
            color: "#22222C"
            CustomCachedImage {
                anchors.fill: parent
                imageUrl: HomeClassicRules.genreImage(tile.model.id)
                borderRadius: 10
            }
            Text {
                anchors.fill: parent
                anchors.margins: 6
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: tile.model.tag || ""
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.bold: true
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                style: Text.Outline
                styleColor: Qt.rgba(0, 0, 0, 0.5)
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: HomeClassicRules.openGenre({ id: tile.model.id, tag: tile.model.tag, pics: tile.model.pics },
                                                      tile.heroTag)
            }
        }
    }
}
