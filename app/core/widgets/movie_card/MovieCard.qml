import QtQuick
import Lunaveo

// The poster card of every title list: the poster with its rating, corner
// views and, below or over it, the title, type line, caption and progress.
// `item` is the title's map ("id", "title", "imdb", "tag", the poster,
// "type", "common_tag"). Tapping opens the title page unless `onTap` is
// handled; a long press asks for the quick actions when they are on.
Item {
    id: card
    objectName: "movieCard"
    property var item: ({})
    property string imageUrl: ""
    property real screenWidth: Window.width > 0 ? Window.width : 1280
    property bool showTitle: true
    property bool showImdb: true
    // "below" or "overlay".
    property string titlePlacement: "below"
    property bool showTypeLabel: true
    property string typeLabel: ""
    property string caption: ""
    property real progress: NaN
    property color progressColor: "#D32F2F"
    property Component topLeft: null
    property Component topRight: null
    property string heroTag: ""
    property real cornerRadius: -1
    property real margin: -1
    property bool seriesStack: true
    property bool quickActions: true
    property bool pressable: true
    property int fadeDuration: 180
    // Set when a caller replaces the default tap.
    property bool customTap: false

    signal tapped()
    signal quickActionsRequested()

    readonly property var metrics: MovieCardLogic.dimensions(screenWidth)
    readonly property real radius: cornerRadius >= 0 ? cornerRadius : metrics.radius
    readonly property string title: item && item.title ? String(item.title).trim() : ""
    readonly property string type: item && item.type ? String(item.type) : ""
    readonly property string poster: imageUrl.length > 0 ? imageUrl : MovieCardLogic.posterUrl(item || {})
    readonly property string shownTypeLabel: MovieCardLogic.typeLabel(typeLabel, type)
    readonly property real fill: MovieCardLogic.progressFill(progress)
    readonly property string derivedHeroTag: MovieCardLogic.heroTag(heroTag, item && item.tag ? String(item.tag) : "", card)
    readonly property bool overlay: titlePlacement === "overlay"

    function handleTap() {
        if (customTap) {
            card.tapped()
            return
        }
        MovieCardLogic.openDetail(item || {}, imageUrl, derivedHeroTag)
    }
    function handleLongPress() {
        if (!quickActions)
            return
        card.quickActionsRequested()
        MovieCardLogic.showQuickActions(item || {}, card)
    }

    SeriesStackEffect {
        id: stack
        anchors.fill: parent
        active: MovieCardLogic.hasSeriesStack(card.seriesStack, card.type)
        radius: card.radius

        DsPressable {
            id: press
            objectName: "cardPressable"
            anchors.fill: parent
            anchors.margins: card.margin >= 0 ? card.margin : card.metrics.margin
            pressedScale: card.pressable ? 0.97 : 1
            duration: 140
            onTapped: card.handleTap()
            onLongPressed: card.handleLongPress()

            Column {
                width: press.width
                height: press.height
                Item {
                    id: posterBox
                    objectName: "poster"
                    width: parent.width
                    height: parent.height - texts.height
                    // The box is the card's; the 2:3 picture fills it.
                    DsPosterImage {
                        anchors.fill: parent
                        imageUrl: card.poster
                        cornerRadius: card.radius
                        aspectRatio: 2 / 3
                        tier: CachedImageRules.Card
                        fadeInDuration: card.fadeDuration
                    }
                    // The shade starts where it darkens: its clear upper part
                    // would cost a blended pass over the picture for nothing.
                    Rectangle {
                        objectName: "scrim"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: parent.height * 0.58
                        radius: card.radius
                        visible: card.showTitle
                        gradient: Gradient {
                            GradientStop { position: 0; color: "transparent" }
                            GradientStop { position: 0.3 / 0.58; color: Qt.rgba(0, 0, 0, 0.18) }
                            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.62) }
                        }
                    }
                    DsImdbRating {
                        objectName: "belowRating"
                        visible: card.showImdb && !card.overlay
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        anchors.leftMargin: 7
                        anchors.bottomMargin: 7
                        rating: card.item && card.item.imdb ? String(card.item.imdb) : ""
                        color: "white"
                        font.family: Theme.designFontFamily
                        font.pixelSize: 10
                        font.weight: Font.Bold
                        logoHeight: 11
                    }
                    Rectangle {
                        objectName: "ratingPill"
                        visible: card.showImdb && card.overlay
                        x: card.metrics.cornerInset
                        y: card.metrics.cornerInset
                        width: pillRating.width + 2 * card.metrics.pillPaddingH
                        height: pillRating.height + 2 * card.metrics.pillPaddingV
                        radius: card.metrics.pillRadius
                        color: Qt.rgba(0, 0, 0, 0.6)
                        DsImdbRating {
                            id: pillRating
                            anchors.centerIn: parent
                            rating: card.item && card.item.imdb ? String(card.item.imdb) : ""
                            color: "white"
                            font.family: Theme.designFontFamily
                            font.pixelSize: card.metrics.ratingSize
                            font.weight: Font.Bold
                            logoHeight: card.metrics.ratingSize + 2
                        }
                    }
                    Column {
                        objectName: "overlayText"
                        visible: card.overlay && MovieCardLogic.drawsOverlayText(card.showTitle, card.title, card.caption)
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 8
                        spacing: 2
                        MyText {
                            width: parent.width
                            visible: card.showTitle && card.title.length > 0
                            text: card.title
                            color: "white"
                            size: 13
                            fontWeight: Font.Bold
                            lineHeight: 1.2
                            maxLines: 4
                        }
                        MyText {
                            width: parent.width
                            visible: card.caption.trim().length > 0
                            text: card.caption.trim()
                            color: Qt.rgba(1, 1, 1, 0.78)
                            size: 11
                            lineHeight: 1.2
                            maxLines: 2
                        }
                    }
                    Loader {
                        x: card.metrics.cornerInset
                        y: card.metrics.cornerInset
                        sourceComponent: card.topLeft
                    }
                    Loader {
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: card.metrics.cornerInset
                        sourceComponent: card.topRight
                    }
                }
                Column {
                    id: texts
                    width: parent.width
                    Item { width: 1; height: card.metrics.gap; visible: belowTitle.visible }
                    MyText {
                        id: belowTitle
                        objectName: "belowTitle"
                        visible: !card.overlay && card.showTitle
                        x: card.metrics.textPadding
                        width: parent.width - 2 * card.metrics.textPadding
                        text: card.title
                        color: "white"
                        size: card.metrics.titleSize
                        fontWeight: Font.ExtraBold
                        lineHeight: 1.2
                        maxLines: 2
                    }
                    Item { width: 1; height: 2; visible: typeLine.visible }
                    MyText {
                        id: typeLine
                        objectName: "typeLabel"
                        visible: card.showTypeLabel && card.shownTypeLabel.length > 0
                        width: parent.width
                        text: card.shownTypeLabel
                        color: "#B3B3B3"
                        size: 10
                        lineHeight: 1.2
                        maxLines: 2
                    }
                    Item { width: 1; height: 2; visible: belowCaption.visible }
                    MyText {
                        id: belowCaption
                        visible: !card.overlay && card.caption.trim().length > 0
                        width: parent.width
                        text: card.caption.trim()
                        color: "#B3B3B3"
                        size: 10
                        lineHeight: 1.2
                        maxLines: 2
                    }
                    Item { objectName: "progressGap"; width: 1; height: 6; visible: card.fill >= 0 }
                    Rectangle {
                        objectName: "progressTrack"
                        visible: card.fill >= 0
                        width: parent.width
                        height: 3
                        radius: 1.5
                        color: Qt.rgba(1, 1, 1, 0.15)
                        Rectangle {
                            objectName: "progressBar"
                            // Right to left: the bar grows from the right
                            // edge, whether or not the layout is mirrored.
                            LayoutMirroring.enabled: false
                            anchors.right: parent.right
                            width: parent.width * Math.max(0, card.fill)
                            height: parent.height
                            radius: 1.5
                            color: card.progressColor
                        }
                    }
                }
            }
        }
    }
}
