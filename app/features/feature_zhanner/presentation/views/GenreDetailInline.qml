import QtQuick
import Lunaveo

// The genre view shown in place in the categories tab: a controller of its
// own for each inline view, and a back button that closes the genre.
Item {
    id: inline
    property string slug: ""
    property string title: ""
    property string image: ""
    // The enclosing home shell's wide layout, when it has one; otherwise a
    // window wider than 600 counts as wide.
    property var wideLayout: undefined
    readonly property alias controller: controller
    signal closeRequested()
    objectName: "genreDetailInline"

    GenreDetailController { id: controller }
    Component.onCompleted: controller.openGenre(slug, title, image)

    GenreDetailView {
        anchors.fill: parent
        controller: controller
        closable: true
        onClosed: inline.closeRequested()
        extraBottomInset: (inline.wideLayout !== undefined ? inline.wideLayout : (Window.width > 600)) ? 0 : 88
    }
}
