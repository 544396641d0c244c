import QtQuick
import Lunaveo

// The titles and images chosen to go with the next message, each with its
// own close button and a "پاک کردن همه" for its kind.
Rectangle {
    id: strip
    property AiAssistantController assistant: null
    readonly property bool hasMovies: assistant !== null && assistant.selectedMovies.count > 0
    readonly property bool hasImages: assistant !== null && assistant.selectedImages.count > 0

    implicitHeight: content.implicitHeight + 20
    color: Theme.raisedSurface
    // Sides as written: headers at the right, tiles from the right, each
    // close button at its tile's top-left corner.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.12) }

    component Header: Item {
        property string icon: ""
        property string title: ""
        signal clearAll()
        width: parent.width
        height: 28
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            layoutDirection: Qt.RightToLeft
            spacing: 6
            AppIcon { name: parent.parent.icon; size: 16; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: parent.parent.title
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.bold: true
                color: Theme.text
            }
        }
        DsPressable {
            objectName: "clearAll"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: clearRow.implicitWidth + 12
            height: 28
            onTapped: parent.clearAll()
            Row {
                id: clearRow
                anchors.centerIn: parent
                layoutDirection: Qt.RightToLeft
                spacing: 4
                AppIcon { name: "delete_outline"; size: 14; color: AiLook.error; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "پاک کردن همه"
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: AiLook.error
                }
            }
        }
    }
    component CloseBadge: DsPressable {
        width: 22
        height: 22
        Rectangle {
            anchors.fill: parent
            radius: 11
            color: Qt.rgba(0, 0, 0, 0.7)
            AppIcon { anchors.centerIn: parent; name: "close"; size: 14; color: "white" }
        }
    }

    Column {
        id: content
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 8

        Column {
            objectName: "selectedMoviesSection"
            visible: strip.hasMovies
            width: parent.width
            spacing: 6
            Header {
                icon: "movie"
                title: "فیلم‌های انتخابی:"
                onClearAll: strip.assistant.clearSelectedMovies()
            }
            ListView {
                width: parent.width
                height: 100
                orientation: ListView.Horizontal
                layoutDirection: Qt.RightToLeft
                spacing: 8
                model: strip.assistant ? strip.assistant.selectedMovies : null
                delegate: Item {
                    required property string movieId
                    required property string thumbnail_1x
                    width: 70
                    height: 100
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: Theme.surface
                        AppIcon { anchors.centerIn: parent; name: "movie"; size: 24; color: Qt.rgba(1, 1, 1, 0.5) }
                    }
                    CustomCachedImage {
                        anchors.fill: parent
                        visible: !failed
                        imageUrl: parent.thumbnail_1x
                        borderRadius: 8
                    }
                    CloseBadge {
                        // The top-left corner, whichever way the text runs.
                        x: 4
                        y: 4
                        onTapped: strip.assistant.removeSelectedMovie(parent.movieId)
                    }
                }
            }
        }

        Column {
            objectName: "selectedImagesSection"
            visible: strip.hasImages
            width: parent.width
            spacing: 6
            Header {
                icon: "image"
                title: "عکس‌های انتخابی:"
                onClearAll: strip.assistant.clearSelectedImages()
            }
            ListView {
                width: parent.width
                height: 80
                orientation: ListView.Horizontal
                layoutDirection: Qt.RightToLeft
                spacing: 8
                model: strip.assistant ? strip.assistant.selectedImages : null
                delegate: Item {
                    required property string path
                    required property string source
                    width: 80
                    height: 80
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: Theme.surface
                        AppIcon { anchors.centerIn: parent; name: "image"; size: 24; color: Qt.rgba(1, 1, 1, 0.5) }
                    }
                    Image {
                        anchors.fill: parent
                        source: parent.source
                        fillMode: Image.PreserveAspectCrop
                        sourceSize.width: 160
                        asynchronous: true
                    }
                    CloseBadge {
                        x: 4
                        y: 4
                        onTapped: strip.assistant.removeSelectedImage(parent.path)
                    }
                }
            }
        }
    }
}
