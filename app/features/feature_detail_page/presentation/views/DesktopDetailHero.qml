import QtQuick
import Lunaveo

// The wide banner of the desktop and tablet arrangements: the hero image
// under two darkening gradients, the poster card, the pills, the title, the
// facts, the tags, the description and the actions at its foot.
Item {
    id: hero
    property var video: ({})
    property string heroImageUrl: ""
    property string heroTag: ""
    property bool showPoster: true
    property Item actionsSection: null
    readonly property bool narrow: width < 1040
    readonly property bool isSeries: video.type === "session"
    readonly property var pillKinds: DetailPageLogic.pillKinds(video)
    readonly property var pillLabels: DetailPageLogic.pillLabels(video)
    readonly property var factKinds: DetailPageLogic.factKinds(video)
    readonly property var factTexts: DetailPageLogic.factTexts(video)
    readonly property var tags: DetailPageLogic.tagChips(video, true)
    // The synopsis without its markup, as the description card shows it.
    // One paragraph: the hero has room for four lines, not for paragraph gaps.
    readonly property string desc: DetailPageLogic.cleanDescription(String(video.desc || "")).replace(/\s*\n+\s*/g, " ").trim()

    objectName: "desktopDetailHero"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    height: showPoster && !narrow ? 458 : 430
    clip: true

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 24
        color: "#111114"
        clip: true
        CustomCachedImage {
            anchors.fill: parent
            visible: hero.heroImageUrl.length > 0
            imageUrl: hero.heroImageUrl
            tier: CachedImageRules.Hero
        }
        // Across: dense on the left, where the text runs out, lighter behind
        // the poster on the right.
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.92) }
                GradientStop { position: 0.48; color: Qt.rgba(0, 0, 0, 0.7) }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.35) }
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.1) }
                GradientStop { position: 1; color: Qt.rgba(0.04, 0.04, 0.05, 0.95) }
            }
        }
    }

    Row {
        id: foreground
        anchors.fill: parent
        anchors.margins: hero.narrow ? 24 : 30
        spacing: hero.narrow ? 22 : 30

        Item {
            id: posterSlot
            visible: hero.showPoster
            width: visible ? (hero.narrow ? 190 : 218) : 0
            height: foreground.height
            Rectangle {
                objectName: "heroPoster"
                anchors.bottom: parent.bottom
                width: parent.width
                height: hero.narrow ? 286 : 326
                radius: 16
                color: "#1C1C22"
                border.color: Qt.rgba(1, 1, 1, 0.14)
                clip: true
                // The shared-element tag of the card that opened the page.
                property string heroTag: String(hero.heroTag || hero.video.tag || "").trim()
                CustomCachedImage {
                    anchors.fill: parent
                    visible: hero.heroImageUrl.length > 0
                    imageUrl: hero.heroImageUrl
                    tier: CachedImageRules.Hero
                    borderRadius: 16
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: hero.heroImageUrl.length === 0
                    name: "movie"
                    size: 48
                    color: Theme.secondaryText
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: parent.height / 2
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.6) }
                    }
                }
                Rectangle {
                    // Top right corner, whatever the direction.
                    LayoutMirroring.enabled: false
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 10
                    width: badge.implicitWidth + 14
                    height: 22
                    radius: 6
                    color: Qt.rgba(0, 0, 0, 0.6)
                    Text {
                        id: badge
                        anchors.centerIn: parent
                        text: hero.isSeries ? "SERIES" : "MOVIE"
                        color: "white"
                        font.pixelSize: 10
                        font.bold: true
                        font.letterSpacing: 1
                    }
                }
            }
        }

        Column {
            id: info
            width: foreground.width - posterSlot.width - (posterSlot.visible ? foreground.spacing : 0)
            anchors.bottom: parent.bottom
            spacing: 12

            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: hero.pillKinds.length
                    HeroPill {
                        required property int index
                        kind: hero.pillKinds[index]
                        label: hero.pillLabels[index]
                        series: hero.isSeries
                    }
                }
            }
            MyText {
                objectName: "heroTitle"
                width: parent.width
                text: DetailPageLogic.heroDisplayTitle(hero.video)
                size: hero.narrow ? 31 : 38
                fontWeight: Font.Black
                color: "white"
                maxLines: 4
                wrapMode: Text.WordWrap
            }
            Flow {
                width: parent.width
                spacing: 10
                visible: hero.factKinds.length > 0
                Repeater {
                    model: hero.factKinds.length
                    Row {
                        required property int index
                        spacing: 6
                        MetaDot { visible: index > 0; anchors.verticalCenter: parent.verticalCenter }
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: ({ year: "calendar_today", duration: "schedule", views: "visibility" })[hero.factKinds[index]]
                            size: 16
                            color: Qt.rgba(1, 1, 1, 0.7)
                        }
                        MyText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: hero.factTexts[index]
                            size: 14
                            color: Qt.rgba(1, 1, 1, 0.8)
                        }
                    }
                }
            }
            Flow {
                width: parent.width
                spacing: 6
                visible: hero.tags.length > 0
                Repeater {
                    model: hero.tags
                    Rectangle {
                        required property string modelData
                        width: tagText.implicitWidth + 20
                        height: 26
                        radius: 13
                        color: "transparent"
                        border.color: Qt.rgba(1, 1, 1, 0.3)
                        MyText {
                            id: tagText
                            anchors.centerIn: parent
                            text: modelData
                            size: 12
                            color: Qt.rgba(1, 1, 1, 0.85)
                        }
                    }
                }
            }
            MyText {
                // At the reading start of the column.
                anchors.left: parent.left
                width: Math.min(parent.width, 760)
                visible: hero.desc.length > 0
                text: hero.desc
                size: 13
                color: Qt.rgba(1, 1, 1, 0.72)
                maxLines: 4
                wrapMode: Text.WordWrap
                lineHeight: 1.4
            }
            Item {
                width: parent.width
                height: hero.actionsSection ? hero.actionsSection.height : 0
                children: hero.actionsSection ? [hero.actionsSection] : []
                onWidthChanged: if (hero.actionsSection) hero.actionsSection.width = width
                Component.onCompleted: if (hero.actionsSection) hero.actionsSection.width = width
            }
        }
    }
}
