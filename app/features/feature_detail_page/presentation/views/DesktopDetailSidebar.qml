import QtQuick
import Lunaveo

// The side column of the desktop and tablet arrangements: the title's facts
// and the similar titles (six shown, the whole list counted).
Column {
    id: sidebar
    property var video: ({})
    property var suggestions: null
    property bool showInfo: true
    readonly property int count: suggestions ? suggestions.count : 0
    readonly property var labels: DetailPageLogic.infoLabels(video)
    readonly property var values: DetailPageLogic.infoValues(video)
    readonly property var tags: (video.tag_data || []).slice(0, 6)

    signal suggestionTapped(string tag, string thumbnail)

    objectName: "desktopDetailSidebar"
    // Right to left wherever it is placed.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    spacing: showInfo && count > 0 ? 20 : 0

    // _InfoPanel
    Rectangle {
        objectName: "infoPanel"
        visible: sidebar.showInfo
        width: parent.width
        height: visible ? infoColumn.implicitHeight + 36 : 0
        radius: 18
        color: "#141416"
        border.color: Qt.rgba(1, 1, 1, 0.06)
        Column {
            id: infoColumn
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 12
            MyText { text: "جزئیات عنوان"; size: 16; fontWeight: Font.Bold; color: "white" }
            Repeater {
                model: sidebar.labels.length
                Column {
                    required property int index
                    width: infoColumn.width
                    spacing: 12
                    Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.06); visible: index > 0 }
                    Row {
                        objectName: "infoRow_" + index
                        width: parent.width
                        spacing: 8
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: ["movie", "calendar_today", "schedule", "visibility", "star"][Math.min(index, 4)]
                            size: 16
                            color: Theme.secondaryText
                        }
                        MyText {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 24 - valueText.implicitWidth - 16
                            text: sidebar.labels[index]
                            size: 13
                            color: Theme.secondaryText
                        }
                        MyText {
                            id: valueText
                            anchors.verticalCenter: parent.verticalCenter
                            text: sidebar.values[index]
                            size: 13
                            fontWeight: Font.DemiBold
                            color: "white"
                        }
                    }
                }
            }
            Flow {
                width: parent.width
                spacing: 6
                visible: sidebar.tags.length > 0
                Repeater {
                    model: sidebar.tags
                    Rectangle {
                        required property string modelData
                        height: 24
                        width: t.implicitWidth + 16
                        radius: 7
                        color: Qt.rgba(1, 1, 1, 0.06)
                        MyText { id: t; anchors.centerIn: parent; text: modelData; size: 11; color: Theme.secondaryText }
                    }
                }
            }
        }
    }

    // _SuggestionsPanel
    Rectangle {
        objectName: "suggestionsPanel"
        visible: sidebar.count > 0
        width: parent.width
        height: visible ? suggestionsColumn.implicitHeight + 36 : 0
        radius: 18
        color: "#141416"
        border.color: Qt.rgba(1, 1, 1, 0.06)
        Column {
            id: suggestionsColumn
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 8
            Row {
                width: parent.width
                MyText {
                    width: parent.width - countText.implicitWidth
                    text: "پیشنهادهای مشابه"
                    size: 16
                    fontWeight: Font.Bold
                    color: "white"
                }
                MyText {
                    id: countText
                    objectName: "suggestionsCount"
                    text: sidebar.count + " مورد"
                    size: 12
                    color: Theme.secondaryText
                }
            }
            Repeater {
                objectName: "suggestionTiles"
                model: Math.min(sidebar.count, 6)
                Rectangle {
                    id: tile
                    required property int index
                    readonly property var item: sidebar.suggestions.get(index)
                    readonly property string poster: DetailPageLogic.posterUrl(item.thumbnail_1x || "", item.tag || "", "card")
                    width: suggestionsColumn.width
                    height: 86
                    radius: 12
                    color: hover.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                    HoverHandler { id: hover }
                    TapHandler {
                        onTapped: if (String(tile.item.tag || "").length > 0)
                                      sidebar.suggestionTapped(tile.item.tag, tile.item.thumbnail_1x || "")
                    }
                    Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.05); visible: tile.index > 0 }
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 6
                        width: parent.width - 12
                        spacing: 12
                        Rectangle {
                            width: 52
                            height: 70
                            radius: 8
                            color: "#222228"
                            clip: true
                            CustomCachedImage {
                                anchors.fill: parent
                                visible: tile.poster.length > 0
                                imageUrl: tile.poster
                                borderRadius: 8
                            }
                            AppIcon {
                                anchors.centerIn: parent
                                visible: tile.poster.length === 0
                                name: "image"
                                size: 20
                                color: Theme.secondaryText
                            }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 52 - 24 - 24
                            spacing: 4
                            MyText {
                                width: parent.width
                                text: tile.item.title || "بدون عنوان"
                                size: 13
                                fontWeight: Font.DemiBold
                                color: "white"
                                maxLines: 4
                                wrapMode: Text.WordWrap
                            }
                            Row {
                                spacing: 6
                                AppIcon { visible: String(tile.item.imdb || "").length > 0; name: "star"; size: 12; color: "#F5C518" }
                                MyText { visible: String(tile.item.imdb || "").length > 0; text: tile.item.imdb || ""; size: 11; color: "#F5C518" }
                                MyText {
                                    visible: tile.item.type !== undefined && tile.item.type !== null
                                    text: tile.item.type === "session" ? "سریال" : "فیلم"
                                    size: 11
                                    color: Theme.secondaryText
                                }
                            }
                        }
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron_left"
                            size: 20
                            color: Theme.secondaryText
                        }
                    }
                }
            }
        }
    }
}
