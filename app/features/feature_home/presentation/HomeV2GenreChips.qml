import QtQuick
import Lunaveo

// The genre strip of the narrow v2 home: a header with "بیشتر" to the
// categories tab and one card per genre; the genre opened last is drawn
// selected.
Column {
    id: strip
    objectName: "HomeV2GenreChips"
    property QtObject homeController: null
    property HomeV2ContentController content: null
    property var metrics: HomeV2WideLayoutScope.metrics
    readonly property int chipCount: homeController ? homeController.genreChips.count : 0
    readonly property string selectedSlug: homeController ? homeController.selectedGenreSlug : ""

    width: parent ? parent.width : 0
    visible: chipCount > 0
    height: visible ? implicitHeight : 0

    component GenreCard: DsPressable {
        id: card
        property string label: ""
        property string imageUrl: ""
        property bool selected: false
        readonly property bool hasImage: imageUrl.trim().length > 0
        width: 108
        height: 72
        pressedScale: 0.96
        duration: 150
        Behavior on width { NumberAnimation { duration: AppMotion.duration(150) } }
        Behavior on height { NumberAnimation { duration: AppMotion.duration(150) } }

        Rectangle {
            width: card.width
            height: card.height
            radius: 12
            color: "#1E1F25"
            clip: true
            CustomCachedImage {
                visible: card.hasImage
                anchors.fill: parent
                imageUrl: card.imageUrl.trim()
                memCacheWidth: 320
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(0, 0, 0, card.hasImage ? 0.15 : 0.35) }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, card.hasImage ? 0.72 : 0.55) }
                }
            }
            Rectangle {
                anchors.fill: parent
                visible: card.selected
                color: Qt.rgba(0.9, 0.04, 0.08, 0.22)
            }
            Text {
                anchors.centerIn: parent
                width: parent.width - 12
                horizontalAlignment: Text.AlignHCenter
                text: card.label
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.bold: true
                color: "white"
                style: card.hasImage ? Text.Raised : Text.Normal
                styleColor: Qt.rgba(0, 0, 0, 0.6)
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }
        Rectangle {
            objectName: "genreCardBorder"
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: card.selected ? 2 : 1
            border.color: card.selected ? "#E50914" : Qt.rgba(1, 1, 1, 0.12)
        }
    }

    HomeV2SectionHeader {
        title: "ژانرها"
        metrics: strip.metrics
        hasAction: true
        actionLabel: "بیشتر"
        showArrow: true
        onAction: HomeViewRules.selectTab(4)
    }

    ListView {
        objectName: "home_v2_genre_chips"
        width: strip.width
        height: 72
        orientation: ListView.Horizontal
        spacing: strip.metrics.cardGap
        leftMargin: strip.metrics.horizontalPadding
        rightMargin: strip.metrics.horizontalPadding
        boundsBehavior: Flickable.StopAtBounds
        model: strip.homeController ? strip.homeController.genreChips : null
        delegate: GenreCard {
            required property string slug
            required label
            required property var iconUrl
            objectName: "home_v2_genre_chip_" + slug
            imageUrl: iconUrl ? String(iconUrl) : ""
            selected: strip.selectedSlug.length > 0 && strip.selectedSlug === slug
            onTapped: if (strip.content) strip.content.openGenre(slug, label, imageUrl.trim())
        }
    }

    Item { width: 1; height: strip.metrics.sectionSpacing }
}
