import QtQuick
import Lunaveo

// The title's controls: play (or the series start), favourite, save, share
// and the watch party; a card under the facts on a phone, a row at the foot
// of the desktop hero.
Item {
    id: section
    property DetailPageController controller
    property DetailPageActions actions
    property var video: ({})
    property bool isDesktop: false
    readonly property var buttons: DetailPageLogic.actionButtons(video, isDesktop)
    readonly property bool mayPlay: DetailPageLogic.playVariant(video) === "play"
    readonly property string playLabel: DetailPageLogic.playLabel(video, isDesktop)
    readonly property bool liked: controller ? controller.isLiked : false
    readonly property bool bookmarked: controller ? controller.isBookmarked : false

    objectName: "detailActions"
    // Right to left wherever it is placed.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    implicitHeight: isDesktop ? heroRow.implicitHeight : card.height
    height: implicitHeight

    function has(name) { return buttons.indexOf(name) >= 0 }
    function tap(name) {
        if (name === "like") controller.toggleLike()
        else if (name === "bookmark") controller.toggleBookmark()
        else if (name === "share") actions.requestShare()
        else if (name === "party") actions.requestWatchParty()
    }
    readonly property var labels: ({ like: "علاقه‌مندی", bookmark: "ذخیره", share: "اشتراک", party: "تماشای گروهی" })
    function iconOf(name) {
        if (name === "like") return liked ? "favorite" : "favorite_border"
        if (name === "bookmark") return bookmarked ? "bookmark" : "bookmark_border"
        if (name === "share") return "share"
        return "groups"
    }
    function active(name) { return (name === "like" && liked) || (name === "bookmark" && bookmarked) }

    component PlayButton: Rectangle {
        id: play
        property string label: ""
        property bool premiumOffer: false
        property bool seriesStart: false
        signal tapped()
        objectName: seriesStart ? "seriesStartButton" : (premiumOffer ? "premiumPlayButton" : "playButton")
        radius: 13
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: play.premiumOffer ? "#FFA726" : Qt.lighter(Theme.accent, 1.15) }
            GradientStop { position: 1; color: play.premiumOffer ? "#EF6C00" : Theme.accent }
        }
        Row {
            anchors.centerIn: parent
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: play.premiumOffer ? "workspace_premium" : "play_arrow"
                size: 22
                color: "white"
            }
            MyText {
                anchors.verticalCenter: parent.verticalCenter
                text: play.label
                size: 15
                fontWeight: Font.Bold
                color: "white"
            }
        }
        DsPressable {
            anchors.fill: parent
            onTapped: play.tapped()
        }
    }
    function playTapped(seriesStart) {
        if (seriesStart)
            actions.requestStartSeries()
        else
            actions.requestPlay()
    }

    // Desktop and tablet: one wrapping row.
    Flow {
        id: heroRow
        visible: section.isDesktop
        width: parent.width
        spacing: 10
        Loader {
            active: section.has("play") || section.has("start")
            visible: active
            sourceComponent: PlayButton {
                width: 176
                height: 50
                seriesStart: section.has("start")
                premiumOffer: section.has("start") ? false : !section.mayPlay
                label: section.has("start") ? "شروع تماشا" : section.playLabel
                onTapped: section.playTapped(seriesStart)
            }
        }
        Repeater {
            model: section.buttons.filter(b => section.labels[b] !== undefined)
            Rectangle {
                required property string modelData
                objectName: "heroAction_" + modelData
                readonly property bool on: section.active(modelData)
                height: 50
                width: pillRow.implicitWidth + 32
                radius: 13
                color: on ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18) : Qt.rgba(1, 1, 1, 0.08)
                border.color: on ? Theme.accent : Qt.rgba(1, 1, 1, 0.14)
                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 8
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: section.iconOf(modelData)
                        size: 20
                        color: parent.parent.on ? Theme.accent : "white"
                    }
                    MyText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: section.labels[modelData]
                        size: 14
                        fontWeight: Font.DemiBold
                        color: parent.parent.on ? Theme.accent : "white"
                    }
                }
                DsPressable {
                    anchors.fill: parent
                    onTapped: section.tap(modelData)
                }
            }
        }
    }

    // Phone: a translucent card.
    Rectangle {
        id: card
        visible: !section.isDesktop
        width: parent.width
        height: cardColumn.implicitHeight + 32
        radius: 18
        color: Qt.rgba(1, 1, 1, 0.05)
        border.color: Qt.rgba(1, 1, 1, 0.08)
        Column {
            id: cardColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16
            Loader {
                width: parent.width
                active: section.has("play")
                visible: active
                sourceComponent: PlayButton {
                    height: 50
                    premiumOffer: !section.mayPlay
                    label: section.playLabel
                    onTapped: section.playTapped(false)
                }
            }
            // As wide as its buttons (72 each, 8 apart) or the card: a flow
            // takes no width of its own, and one of no width puts each
            // button on a line of its own.
            Flow {
                objectName: "cardActions"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, cardButtons.count * 72 + Math.max(0, cardButtons.count - 1) * spacing)
                spacing: 8
                Repeater {
                    id: cardButtons
                    model: section.buttons.filter(b => section.labels[b] !== undefined)
                    Column {
                        required property string modelData
                        objectName: "cardAction_" + modelData
                        spacing: 6
                        width: 72
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 45
                            height: 45
                            radius: 12
                            readonly property bool on: section.active(parent.modelData)
                            color: on ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18) : Qt.rgba(1, 1, 1, 0.08)
                            AppIcon {
                                anchors.centerIn: parent
                                name: section.iconOf(parent.parent.modelData)
                                size: 22
                                color: parent.on ? Theme.accent : "white"
                            }
                            DsPressable {
                                anchors.fill: parent
                                onTapped: section.tap(parent.parent.modelData)
                            }
                        }
                        MyText {
                            width: parent.width
                            text: section.labels[parent.modelData]
                            size: 11
                            color: Theme.secondaryText
                            textAlign: Text.AlignHCenter
                        }
                    }
                }
            }
            DownloadButton {
                visible: section.has("download")
                size: 50
                radius: 12
                tone: "red"
            }
        }
    }
}
