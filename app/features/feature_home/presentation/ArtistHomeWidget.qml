import QtQuick
import Lunaveo

// The artists row under the classic gallery: "هنرمندان" with a "more" link
// to the artist list, and a strip of round photos that opens an artist; the
// end of the strip loads the next artists.
Column {
    id: artistsRow
    objectName: "artistHomeWidget"
    property QtObject homeController: null
    property int footerStatus: LoadFooterState.idle
    spacing: 6

    Item {
        width: artistsRow.width
        height: 32
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: more.left
            anchors.verticalCenter: parent.verticalCenter
            text: "هنرمندان"
            color: "white"
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.bold: true
        }
        Row {
            id: more
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text { text: "بیشتر"; color: Theme.secondaryText; font.family: Theme.fontFamily; font.pixelSize: 13 }
            AppIcon { name: "chevron_left"; size: 18; color: Theme.secondaryText }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: HomeClassicRules.openArtistList()
        }
    }
    ListView {
        id: artistStrip
        objectName: "artistStrip"
        width: artistsRow.width
        height: 120
        orientation: ListView.Horizontal
        spacing: 10
        leftMargin: 12
        rightMargin: 12
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        model: artistsRow.homeController ? artistsRow.homeController.artists : null
        footer: GridLoadingEnded {
            width: 80
            height: 120
            status: artistsRow.footerStatus
        }
        onAtXEndChanged: {
            if (atXEnd && count > 0 && artistsRow.homeController && artistsRow.footerStatus !== LoadFooterState.loading)
                artistsRow.homeController.startArtistSuggestions()
        }
        delegate: Column {
            id: artist
            required property var model
            width: 80
            spacing: 5
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 70
                height: 70
                radius: 35
                clip: true
                color: "#333338"
                CustomCachedImage {
                    anchors.fill: parent
                    imageUrl: HomeClassicRules.artistPhoto(artist.model.artist_tag)
                    borderRadius: 35
                }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: artist.model.artist_name || ""
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.bold: true
            }
            TapHandler {
                onTapped: HomeClassicRules.openArtist({ artist_id: artist.model.artist_id, artist_name: artist.model.artist_name,
                                                        artist_pic: artist.model.artist_pic, artist_tag: artist.model.artist_tag })
            }
        }
    }
}
