import QtQuick
import Lunaveo

// The phone's title card: the title, the fact chips and the tags.
Rectangle {
    id: info
    property var video: ({})
    readonly property string title: DetailPageLogic.infoDisplayTitle(video)
    readonly property var kinds: DetailPageLogic.chipKinds(video)
    readonly property var texts: DetailPageLogic.chipTexts(video)
    readonly property var tags: DetailPageLogic.tagChips(video, false)
    readonly property var tones: ({ imdb: "#F5C518", quality: "#AB47BC", subtitle: "#42A5F5", dubbing: "#66BB6A" })
    readonly property var icons: ({ year: "calendar_today", duration: "schedule", views: "visibility",
                                    quality: "high_quality", subtitle: "subtitles", dubbing: "record_voice_over" })

    objectName: "detailInfoSection"
    // Right to left wherever it is placed.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    height: column.implicitHeight + 32
    radius: 18
    color: Qt.rgba(1, 1, 1, 0.05)
    border.color: Qt.rgba(1, 1, 1, 0.08)

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12
        MyText {
            objectName: "infoTitle"
            width: parent.width
            visible: info.video.title !== undefined && info.video.title !== null
            text: info.title
            size: 24
            fontWeight: Font.Black
            color: "white"
            maxLines: 4
            wrapMode: Text.WordWrap
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: info.kinds.length
                Rectangle {
                    required property int index
                    readonly property string kind: info.kinds[index]
                    readonly property color tone: info.tones[kind] || "#B0B0B8"
                    objectName: "infoChip_" + kind
                    height: 30
                    width: chip.implicitWidth + 20
                    radius: 15
                    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
                    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.35)
                    Row {
                        id: chip
                        anchors.centerIn: parent
                        spacing: 6
                        AppIcon {
                            visible: parent.parent.kind !== "imdb"
                            anchors.verticalCenter: parent.verticalCenter
                            name: info.icons[parent.parent.kind] || "info"
                            size: 14
                            color: parent.parent.tone
                        }
                        DsImdbRating {
                            visible: parent.parent.kind === "imdb"
                            anchors.verticalCenter: parent.verticalCenter
                            rating: info.texts[index]
                            logoHeight: 14
                            color: parent.parent.tone
                        }
                        MyText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.parent.kind === "imdb" ? "امتیاز IMDb" : info.texts[index]
                            size: 12
                            color: parent.parent.tone
                        }
                    }
                }
            }
        }
        Flow {
            width: parent.width
            spacing: 6
            visible: info.tags.length > 0
            Repeater {
                model: info.tags
                Rectangle {
                    required property string modelData
                    height: 26
                    width: tagRow.implicitWidth + 16
                    radius: 8
                    color: Qt.rgba(1, 1, 1, 0.06)
                    Row {
                        id: tagRow
                        anchors.centerIn: parent
                        spacing: 4
                        AppIcon { name: "local_offer"; size: 12; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                        MyText { text: modelData; size: 12; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }
        }
    }
}
