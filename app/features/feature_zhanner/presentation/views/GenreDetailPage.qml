import QtQuick
import Lunaveo

// The v2 genre page of the route "/genreDetail": its own controller, made
// from the route's arguments, and the genre view without a close action.
Item {
    id: root
    property var page: ({})
    readonly property alias controller: controller
    objectName: "genreDetailPage"

    GenreDetailController {
        id: controller
        page: root.page
    }

    GenreDetailView {
        anchors.fill: parent
        controller: controller
        extraBottomInset: 0
    }
}
