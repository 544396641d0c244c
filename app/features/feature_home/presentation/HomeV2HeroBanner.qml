import QtQuick
import Lunaveo

// The large rotating banner of the v2 home: one slide per featured title,
// advancing by itself every five seconds while it is on screen, with the
// film-or-series badge, up to two tag chips, the title, the meta line, the
// description, the play button and the watch-list button of the current one.
Item {
    id: banner
    objectName: "home_wide_hero_banner"
    property HomeV2ContentController content: null
    property real bannerHeight: 360
    readonly property alias state_: heroState
    readonly property bool isShort: bannerHeight < 430

    width: parent ? parent.width : 0
    implicitHeight: heroState.count > 0 ? bannerHeight : 0
    visible: heroState.count > 0

    HomeV2HeroBannerState {
        id: heroState
        content: banner.content
        Component.onCompleted: start()
        onAdvanced: function(index) { slides.positionViewAtIndexAnimated(index) }
        onItemsChanged: if (slides.currentIndex !== currentIndex) slides.positionViewAtIndex(currentIndex, ListView.Beginning)
    }

    VisibilityDetector {
        anchors.fill: parent
        key: "home_wide_hero_banner"
        onVisibleFractionChanged: heroState.visibleFraction = visibleFraction
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 16
        color: "#15151A"
        clip: true

        ListView {
            id: slides
            anchors.fill: parent
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: AppMotion.duration(500)
            boundsBehavior: Flickable.StopAtBounds
            model: heroState.count
            interactive: heroState.count > 1
            onCurrentIndexChanged: heroState.currentIndex = currentIndex
            onMovingChanged: heroState.pressed = moving && draggingHorizontally
            function positionViewAtIndexAnimated(index) { currentIndex = index }
            delegate: CustomCachedImage {
                required property int index
                width: slides.width
                height: slides.height
                imageUrl: heroState.imageAt(index)
                tier: CachedImageRules.Hero
                heroShimmer: true
            }
        }

        // Shading: from the left edge, and towards the bottom.
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.93) }
                GradientStop { position: 0.48; color: Qt.rgba(0, 0, 0, 0.65) }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.05) }
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.45) }
            }
        }

        // Tag chips, top left.
        Row {
            x: 24
            y: 22
            spacing: 8
            Repeater {
                model: heroState.chips
                Rectangle {
                    required property string modelData
                    width: Math.min(chipText.implicitWidth + 16, 130)
                    height: chipText.implicitHeight + 8
                    radius: 4
                    color: Qt.rgba(0, 0, 0, 0.4)
                    border.color: Qt.rgba(1, 1, 1, 0.18)
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, 130 - 16)
                        text: parent.modelData
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        color: "white"
                        elide: Text.ElideRight
                    }
                }
            }
        }

        // Film or series, top right.
        Rectangle {
            objectName: "heroKindBadge"
            anchors.right: parent.right
            anchors.rightMargin: 20
            y: 18
            width: badgeText.implicitWidth + 16
            height: badgeText.implicitHeight + 8
            radius: 6
            color: Qt.rgba(0, 0, 0, 0.5)
            border.color: Qt.rgba(1, 1, 1, 0.18)
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: heroState.badge
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 11
                color: "white"
            }
        }

        // Texts at the left, from 88 below the top down to 16 above the
        // buttons. The buttons stand at the banner's foot, in one place
        // whatever the slide: a title of one line and one of four would
        // otherwise move them, under a pointer that was on them.
        Column {
            id: textBlock
            objectName: "heroTextBlock"
            x: 26
            y: 88
            width: Math.min(440, parent.width - 52)
            spacing: 0

            Text {
                id: heroTitle
                objectName: "heroTitle"
                width: parent.width
                text: heroState.current.title ? heroState.current.title : ""
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: banner.isShort ? 30 : 40
                font.weight: Font.Black
                lineHeight: 1.12
                maximumLineCount: 4
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                color: "white"
                horizontalAlignment: Text.AlignLeft
                property string shownKey: ""
                // The 280 ms switch: the new title fades in while rising.
                onTextChanged: if (!AppMotion.reduceMotion) titleSwitch.restart()
                transform: Translate { id: titleShift }
                SequentialAnimation {
                    id: titleSwitch
                    ParallelAnimation {
                        NumberAnimation { target: heroTitle; property: "opacity"; from: 0; to: 1; duration: 280; easing.type: Easing.OutCubic }
                        NumberAnimation { target: titleShift; property: "y"; from: heroTitle.height * 0.08; to: 0; duration: 280; easing.type: Easing.OutCubic }
                    }
                }
            }

            Item { width: 1; height: 10 }

            Row {
                id: metaRow
                objectName: "_MetaRow"
                spacing: 8
                visible: heroState.rating.length > 0 || heroState.metaText.length > 0
                DsImdbRating {
                    visible: heroState.rating.length > 0
                    rating: heroState.rating
                    color: "#B8BAC4"
                    logoHeight: 14
                }
                Text {
                    visible: heroState.metaSeparator
                    text: "•"
                    font.pixelSize: 12
                    color: "#B8BAC4"
                }
                Text {
                    visible: heroState.metaText.length > 0
                    text: heroState.metaText
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    color: "#B8BAC4"
                }
            }

            Item {
                width: 1
                height: 10
                visible: description.visible
            }
            Text {
                id: description
                width: parent.width
                visible: text.length > 0 && room >= font.pixelSize * lineHeight
                text: heroState.current.desc ? String(heroState.current.desc).trim() : ""
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                lineHeight: 1.45
                // The lines that fit above the buttons, at most 2 (short) or 3.
                readonly property real room: buttons.y - 16 - textBlock.y - heroTitle.height - 10 - metaRow.height - 10
                maximumLineCount: Math.max(1, Math.min(banner.isShort ? 2 : 3, Math.floor(room / (font.pixelSize * lineHeight * 1.25))))
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                color: "#D0D2DA"
                horizontalAlignment: Text.AlignLeft
            }

        }

        Row {
            id: buttons
            objectName: "heroButtons"
            x: 26
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 26
            spacing: 12
            DsPressable {
                objectName: "heroPlay"
                width: 156
                height: 48
                onTapped: heroState.play()
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: "#EE197B"
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        AppIcon { name: "play_arrow"; size: 24; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "پخش"
                            textFormat: Text.PlainText
                            font.family: Theme.designFontFamily
                            font.pixelSize: 14
                            font.bold: true
                            color: "white"
                        }
                    }
                }
            }
            DsPressable {
                objectName: "_WideSecondaryAction"
                width: 158
                height: 48
                onTapped: heroState.toggleWatchlist()
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: "#2A2B31"
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        AppIcon {
                            objectName: "watchlistIcon"
                            name: heroState.bookmarked ? "bookmark" : "bookmark_border"
                            size: 21
                            color: "white"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "لیست تماشا"
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                    }
                }
            }
        }
    }
}
