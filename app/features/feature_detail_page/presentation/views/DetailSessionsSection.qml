import QtQuick
import Lunaveo

// A series' seasons and episodes: the episode summary, the season picker
// (chips up to six seasons, the selector dialog from seven), the resume card
// and the episodes in pages of 24.
Rectangle {
    id: section
    property DetailPageController controller
    property DetailPageActions actions
    property bool isDesktop: false
    readonly property alias viewState: sessions
    readonly property bool hasEpisodes: sessions.episodeCount > 0

    objectName: "detailSessionsSection"
    // Right to left wherever it is placed.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    height: column.implicitHeight + (isDesktop ? 48 : 0)
    radius: isDesktop ? 20 : 0
    color: isDesktop ? Qt.rgba(1, 1, 1, 0.04) : "transparent"
    border.color: isDesktop ? Qt.rgba(1, 1, 1, 0.08) : "transparent"

    DetailSessionsState {
        id: sessions
        controller: section.controller
        actions: section.actions
    }

    Column {
        id: column
        x: section.isDesktop ? 24 : 0
        y: section.isDesktop ? 24 : 0
        width: section.width - 2 * x
        spacing: 16

        Row {
            width: parent.width
            spacing: 12
            Rectangle {
                width: 40
                height: 40
                radius: 10
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16)
                AppIcon { anchors.centerIn: parent; name: "video_library"; size: 20; color: Theme.accent }
            }
            Column {
                width: parent.width - 52 - (countBadge.visible ? countBadge.width + 12 : 0)
                anchors.verticalCenter: parent.verticalCenter
                // Full width: a column does not mirror, and a text of its own
                // width would stand at its far (left) end.
                MyText {
                    width: parent.width
                    text: section.isDesktop ? "قسمت‌ها و فصل‌ها" : "قسمت‌ها"
                    size: section.isDesktop ? 20 : 17
                    fontWeight: Font.Bold
                    color: "white"
                }
                MyText {
                    objectName: "episodeSummary"
                    width: parent.width
                    text: sessions.summary
                    size: 12
                    color: Theme.secondaryText
                }
            }
            Rectangle {
                id: countBadge
                visible: section.isDesktop
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 20
                height: 28
                radius: 14
                color: Qt.rgba(1, 1, 1, 0.08)
                MyText { id: badgeText; anchors.centerIn: parent; text: sessions.episodeCount + " قسمت"; size: 12; color: "white" }
            }
        }

        // Season chips (2 to 6 seasons).
        ListView {
            objectName: "seasonChips"
            visible: sessions.picker === "chips"
            width: parent.width
            height: visible ? (section.isDesktop ? 44 : 38) : 0
            orientation: ListView.Horizontal
            spacing: 10
            model: sessions.seasons
            delegate: Rectangle {
                required property int index
                required property string label
                required property int count
                required property bool selected
                height: ListView.view.height
                width: chipRow.implicitWidth + 28
                radius: height / 2
                color: selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.2) : Qt.rgba(1, 1, 1, 0.06)
                border.color: selected ? Theme.accent : Qt.rgba(1, 1, 1, 0.1)
                border.width: selected ? 1.5 : 1
                Behavior on color { ColorAnimation { duration: AppMotion.reduceMotion ? 0 : 180 } }
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 8
                    MyText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: label
                        size: 13
                        fontWeight: selected ? Font.Bold : Font.Normal
                        color: selected ? "white" : Theme.secondaryText
                    }
                    Rectangle {
                        visible: count > 0
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(20, n.implicitWidth + 10)
                        height: 20
                        radius: 10
                        color: Qt.rgba(1, 1, 1, 0.1)
                        MyText { id: n; anchors.centerIn: parent; text: String(count); size: 11; color: "white" }
                    }
                }
                TapHandler { onTapped: sessions.selectSeason(index) }
            }
        }

        // Season selector button (seven seasons and more).
        Rectangle {
            objectName: "seasonSelector"
            visible: sessions.picker === "dialog"
            width: parent.width
            height: visible ? 60 : 0
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.06)
            border.color: Qt.rgba(1, 1, 1, 0.1)
            Row {
                anchors.fill: parent
                anchors.margins: 14
                spacing: 12
                AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "video_library"; size: 22; color: Theme.accent }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 80
                    MyText { text: sessions.selectedSeasonLabel; size: 15; fontWeight: Font.Bold; color: "white" }
                    MyText { text: "از بین " + sessions.seasonCount + " فصل انتخاب کنید"; size: 12; color: Theme.secondaryText }
                }
                AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "unfold_more"; size: 22; color: Theme.secondaryText }
            }
            TapHandler { onTapped: sessions.chooseSeason() }
        }

        // No episodes in this season.
        Column {
            objectName: "noEpisodesNotice"
            visible: !section.hasEpisodes
            width: parent.width
            spacing: 8
            AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "video_library"; size: 40; color: Theme.secondaryText }
            MyText {
                width: parent.width
                text: "برای این فصل قسمتی ثبت نشده است"
                size: 14
                color: Theme.secondaryText
                textAlign: Text.AlignHCenter
            }
        }

        // Resume card.
        Rectangle {
            objectName: "resumeCard"
            visible: section.hasEpisodes
            width: parent.width
            height: visible ? (section.isDesktop ? 114 : 92) : 0
            radius: 14
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.1)
            border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
            Row {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 14
                Rectangle {
                    width: section.isDesktop ? 160 : 118
                    height: section.isDesktop ? 90 : 68
                    anchors.verticalCenter: parent.verticalCenter
                    radius: 10
                    color: "#1C1C22"
                    clip: true
                    CustomCachedImage { anchors.fill: parent; imageUrl: sessions.resumeImage; tier: CachedImageRules.Row; borderRadius: 10 }
                    Rectangle {
                        anchors.centerIn: parent
                        width: 36
                        height: 36
                        radius: 18
                        color: Qt.rgba(0, 0, 0, 0.55)
                        AppIcon { anchors.centerIn: parent; name: "play_arrow"; size: 22; color: "white" }
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (section.isDesktop ? 160 : 118) - 14 - (sessions.locked ? 40 : 0)
                    spacing: 4
                    MyText { objectName: "resumeCaption"; text: sessions.resumeCaption; size: 12; color: Theme.accent; fontWeight: Font.Bold }
                    MyText { width: parent.width; text: sessions.resumeTitle; size: 15; fontWeight: Font.Bold; color: "white"; maxLines: 2 }
                    MyText { text: sessions.resumeLine; size: 12; color: Theme.secondaryText }
                }
                AppIcon {
                    visible: sessions.locked
                    anchors.verticalCenter: parent.verticalCenter
                    name: "workspace_premium"
                    size: 24
                    color: "#FF9800"
                }
            }
            TapHandler { onTapped: sessions.openResume() }
        }

        // Episodes: a list on a phone, a grid on desktop (two columns from 600).
        Grid {
            id: grid
            objectName: "episodeGrid"
            visible: section.hasEpisodes
            width: parent.width
            columns: section.isDesktop && width >= 600 ? 2 : 1
            rowSpacing: 10
            columnSpacing: 12
            readonly property real cell: (width - (columns - 1) * columnSpacing) / columns
            Repeater {
                model: sessions.episodes
                Rectangle {
                    objectName: "episodeRow"
                    required property int index
                    required property string label
                    required property string image
                    required property bool isResume
                    width: grid.cell
                    height: section.isDesktop ? 112 : 88
                    radius: 12
                    color: isResume ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12) : Qt.rgba(1, 1, 1, 0.04)
                    border.color: isResume ? Theme.accent : Qt.rgba(1, 1, 1, 0.06)
                    Row {
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12
                        Rectangle {
                            width: section.isDesktop ? 148 : 112
                            height: section.isDesktop ? 84 : 64
                            anchors.verticalCenter: parent.verticalCenter
                            radius: 8
                            color: "#1C1C22"
                            clip: true
                            CustomCachedImage { anchors.fill: parent; imageUrl: image; tier: CachedImageRules.Row; borderRadius: 8 }
                            Rectangle {
                                anchors.fill: parent
                                gradient: Gradient {
                                    GradientStop { position: 0.4; color: "transparent" }
                                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.6) }
                                }
                            }
                            AppIcon {
                                anchors.centerIn: parent
                                name: sessions.locked ? "lock" : "play_arrow"
                                size: 24
                                color: sessions.locked ? "#FF9800" : "white"
                            }
                            Rectangle {
                                visible: !section.isDesktop
                                LayoutMirroring.enabled: false
                                anchors.left: parent.left
                                anchors.bottom: parent.bottom
                                anchors.margins: 4
                                width: 22
                                height: 18
                                radius: 5
                                color: Qt.rgba(0, 0, 0, 0.7)
                                MyText { anchors.centerIn: parent; text: String(index + 1); size: 10; color: "white" }
                            }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - (section.isDesktop ? 148 : 112) - 12
                            spacing: 6
                            MyText { width: parent.width; text: label; size: 14; fontWeight: Font.DemiBold; color: "white"; maxLines: 2 }
                            Flow {
                                width: parent.width
                                spacing: 8
                                Row {
                                    spacing: 3
                                    visible: String(section.controller.video.duration || "").trim().length > 0
                                    AppIcon { name: "schedule"; size: 12; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                                    MyText { text: section.controller.video.duration || ""; size: 11; color: Theme.secondaryText }
                                }
                                MyText { text: "قسمت " + (index + 1); size: 11; color: Theme.secondaryText }
                                Rectangle {
                                    visible: isResume
                                    width: cont.implicitWidth + 12
                                    height: 18
                                    radius: 6
                                    color: Theme.accent
                                    MyText { id: cont; anchors.centerIn: parent; text: "ادامه"; size: 10; color: "white" }
                                }
                                MyText { visible: sessions.locked; text: "اشتراکی"; size: 11; color: "#FF9800" }
                            }
                        }
                    }
                    TapHandler { onTapped: sessions.openEpisode(index) }
                }
            }
        }

        Row {
            objectName: "showMoreEpisodes"
            visible: section.hasEpisodes && sessions.showMoreLabel.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            MyText { text: sessions.showMoreLabel; size: 14; fontWeight: Font.DemiBold; color: Theme.accent }
            AppIcon { name: "expand_more"; size: 20; color: Theme.accent }
            TapHandler { onTapped: sessions.showMore() }
        }
    }
}
