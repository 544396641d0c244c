import QtQuick
import Lunaveo

// The suggestions for the text being typed: a spinner while the first answer
// is awaited, then the top result as a card and the other suggestions as
// tiles, or a line saying that nothing was found for the text.
Flickable {
    id: view
    objectName: "searchSuggestionsView"
    property QtObject search: null
    property real headerHeight: 0
    property real bottomSpace: 24
    property color accent: "#D32F2F"
    readonly property real headerShift: contentY + topMargin
    readonly property bool hasSuggestions: search !== null && search.hasMergedSuggestions
    readonly property string query: search ? search.text.trim() : ""

    topMargin: headerHeight
    contentWidth: width
    contentHeight: column.height + bottomSpace
    boundsBehavior: Flickable.DragAndOvershootBounds
    clip: true

    TapHandler {
        onTapped: view.forceActiveFocus()
    }

    Column {
        id: column
        x: 22
        width: view.width - 44
        spacing: 12

        TwoColourLoader {
            objectName: "suggestionsSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: view.search !== null && view.search.isSuggestionsLoading && !view.hasSuggestions
            dotSize: 7
            firstColor: view.accent
            secondColor: "#59D0D0D0"
        }

        SearchSectionHeader {
            visible: view.hasSuggestions && view.search.hasTopResult
            width: parent.width
            title: "بهترین نتیجه"
        }
        DsPressable {
            id: topCard
            objectName: "topResultCard"
            visible: view.hasSuggestions && view.search.hasTopResult
            readonly property var result: view.search ? view.search.topResult : ({})
            width: parent.width
            height: 132
            onTapped: view.search.openSuggestion(topCard.result)
            Rectangle {
                anchors.fill: parent
                radius: 14
                color: "#17181D"
            }
            CustomCachedImage {
                id: topPoster
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.margins: 10
                width: 75
                imageUrl: view.search ? view.search.topResultPoster : ""
                borderRadius: 10
            }
            Column {
                anchors.left: topPoster.right
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                spacing: 4
                Rectangle {
                    width: badge.implicitWidth + 12
                    height: 20
                    radius: 10
                    color: view.accent
                    Text {
                        id: badge
                        anchors.centerIn: parent
                        text: "نتیجه برتر"
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        font.bold: true
                        color: "white"
                    }
                }
                MyText {
                    id: topTitle
                    objectName: "topResultTitle"
                    width: parent.width
                    text: topCard.result && topCard.result.title ? String(topCard.result.title) : ""
                    size: 15
                    fontWeight: Font.Bold
                    color: "white"
                    maxLines: 2
                }
                MyText {
                    width: parent.width
                    text: topCard.result && topCard.result.description ? String(topCard.result.description) : ""
                    size: 12
                    color: "#9A9DA8"
                    maxLines: 4
                    // What the card's 132 leaves beside the badge, the title
                    // and the label; a longer text ends in an ellipsis.
                    height: Math.max(0, Math.min(implicitHeight, topCard.height - 24 - 20 - topTitle.height
                                                                 - detailsLabel.height - 3 * 4))
                    clip: true
                }
                Text {
                    id: detailsLabel
                    objectName: "topResultDetails"
                    text: "جزئیات"
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: view.accent
                }
            }
        }

        SearchSectionHeader {
            visible: view.hasSuggestions
            width: parent.width
            title: "پیشنهادها"
        }
        Repeater {
            model: view.hasSuggestions ? view.search.suggestionTiles : null
            delegate: DsPressable {
                id: tile
                required property string title
                required property string poster
                required property string rating
                required property var item
                objectName: "suggestionTile"
                width: column.width
                height: 46
                onTapped: view.search.openSuggestion(tile.item)
                CustomCachedImage {
                    id: tilePoster
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 46
                    height: 46
                    imageUrl: tile.poster
                    borderRadius: 8
                }
                Column {
                    anchors.left: tilePoster.right
                    anchors.leftMargin: 10
                    anchors.right: chevron.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    MyText {
                        width: parent.width
                        text: tile.title
                        size: 13
                        fontWeight: Font.Bold
                        color: "white"
                        maxLines: 2
                    }
                    // At the start of the line (the right), under the title.
                    DsImdbRating {
                        anchors.left: parent.left
                        visible: tile.rating.length > 0
                        rating: tile.rating
                        logoHeight: 12
                        color: "#C9CBD3"
                        font.family: Theme.designFontFamily
                        font.pixelSize: 11
                    }
                    Text {
                        objectName: "unratedLabel"
                        anchors.left: parent.left
                        visible: tile.rating.length === 0
                        text: "فیلم سینمایی"
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        color: "#9A9DA8"
                    }
                }
                AppIcon {
                    id: chevron
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron_left"
                    size: 20
                    color: "#6B6E78"
                }
            }
        }

        Item {
            objectName: "noSuggestions"
            visible: view.search !== null && !view.hasSuggestions && !view.search.isSuggestionsLoading
            width: parent.width
            height: visible ? 120 : 0
            Text {
                anchors.centerIn: parent
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "پیشنهادی برای «" + view.query + "» پیدا نشد"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: "#9A9DA8"
            }
        }
    }
}
