import QtQuick
import Lunaveo

// The "carousel_slider" row: the gallery, and for a signed-in user the genre
// strip, a 10-pixel gap and the artists row.
Column {
    id: galleryRow
    objectName: "homeGalleryRow"
    property var row: null
    property int rowIndex: -1
    property QtObject homeController: null
    readonly property var choice: homeController, rowIndex >= 0 ? HomeClassicRules.rowChoice(rowIndex) : ({})

    HomeGalleryVideos {
        width: galleryRow.width
        rowIndex: galleryRow.rowIndex
        homeController: galleryRow.homeController
    }
    HomeZhannerView {
        visible: galleryRow.choice.signedIn === true
        width: galleryRow.width
        homeController: galleryRow.homeController
    }
    Item { width: 1; height: 10 }
    ArtistHomeWidget {
        visible: galleryRow.choice.signedIn === true
        width: galleryRow.width
        homeController: galleryRow.homeController
    }
}
