import QtQuick
import Qt5Compat.GraphicalEffects
import Lunaveo

// One message of the assistant's conversation. The user's messages stand at
// the left edge (also in the right-to-left layout), the assistant's at the
// right; under each its time and, under the assistant's, feedback and copy.
// What is drawn comes from AiBubbleContent; this view only lays it out.
Item {
    id: bubble
    // The message, as the conversation's rows give it (by their role names
    // when the bubble is a list's delegate).
    required property string messageId
    required property string content
    required property bool isUser
    required property string type
    required property date timestamp
    required property var metadata
    property AiAssistantController controller: null
    readonly property alias shown: rules

    readonly property real maxWidth: Math.max(120, width - 60)
    readonly property bool wide: rules.showRecommendations || rules.showNextAnswers || rules.showBuyTokens
                                 || rules.showUpgrade || rules.showImages || rules.showMovieRows
    readonly property color textColor: isUser ? "white" : (rules.isError ? AiLook.onErrorContainer : Theme.text)

    implicitHeight: (rules.waiting ? waitingBubble.height : frame.height + footer.height + 4) + 12
    // Sides here are the screen's own: the user's bubble stands at the left
    // whichever way the page runs, and rows run right to left as written.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    AiBubbleContent {
        id: rules
        content: bubble.content
        isUser: bubble.isUser
        type: bubble.type
        timestamp: bubble.timestamp
        metadata: bubble.metadata || ({})
    }

    component Caption: Text {
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 13
        color: bubble.textColor
        horizontalAlignment: Text.AlignRight
    }

    // --- the waiting bubble ------------------------------------------------
    Item {
        id: waitingBubble
        objectName: "waitingBubble"
        visible: rules.waiting
        width: waitingRow.implicitWidth + 32
        height: 44
        x: bubble.width - width
        AiBubbleShape {
            anchors.fill: parent
            color: Qt.rgba(AiLook.surfaceVariant.r, AiLook.surfaceVariant.g, AiLook.surfaceVariant.b, 0.5)
        }
        Row {
            id: waitingRow
            anchors.centerIn: parent
            spacing: 8
            layoutDirection: Qt.RightToLeft
            ProgressRing { width: 16; height: 16; lineWidth: 2; anchors.verticalCenter: parent.verticalCenter }
            Caption { text: "در حال تایپ..."; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    // --- the bubble --------------------------------------------------------
    Item {
        id: frame
        objectName: "bubbleFrame"
        visible: !rules.waiting
        width: bubble.wide ? bubble.maxWidth
                           : Math.min(bubble.maxWidth, Math.max(column.naturalWidth, 140) + 32)
        height: column.implicitHeight + 28
        x: bubble.isUser ? 0 : bubble.width - width

        Rectangle {
            // A faint shadow.
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -2
            radius: 20
            color: Qt.rgba(0, 0, 0, 0.18)
        }
        AiBubbleShape {
            anchors.fill: parent
            smallCornerLeft: bubble.isUser
            gradientFill: bubble.isUser
            color: bubble.isUser ? AiLook.primary
                                 : rules.isError ? AiLook.errorContainer
                                                 : Qt.rgba(AiLook.surfaceVariant.r, AiLook.surfaceVariant.g, AiLook.surfaceVariant.b, 0.5)
            endColor: AiLook.secondary
        }

        Column {
            id: column
            x: 16
            y: 14
            width: parent.width - 32
            spacing: 10
            readonly property real naturalWidth: Math.max(body.visible ? body.implicitWidth : typingRow.implicitWidth,
                                                          header.visible ? header.implicitWidth : 0)

            // Header: who speaks.
            Row {
                id: header
                objectName: "bubbleHeader"
                visible: rules.header.length > 0
                anchors.right: parent.right
                layoutDirection: Qt.RightToLeft
                spacing: 6
                Rectangle {
                    width: 24
                    height: 24
                    radius: 6
                    color: Qt.rgba(AiLook.primary.r, AiLook.primary.g, AiLook.primary.b, 0.2)
                    Text { anchors.centerIn: parent; text: "🤖"; font.pixelSize: 13 }
                }
                Text {
                    objectName: "headerLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: rules.header
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.bold: true
                    color: rules.isError ? AiLook.error : AiLook.primary
                }
            }

            // Body: the text, or the typing row before the first token.
            TextEdit {
                id: body
                objectName: "bubbleBody"
                visible: !rules.showTyping
                width: parent.width
                text: bubble.content
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: 15
                color: bubble.textColor
                selectionColor: Qt.rgba(1, 1, 1, 0.3)
            }
            Row {
                id: typingRow
                objectName: "typingRow"
                visible: rules.showTyping
                anchors.right: parent.right
                layoutDirection: Qt.RightToLeft
                spacing: 8
                ProgressRing { width: 14; height: 14; lineWidth: 2; anchors.verticalCenter: parent.verticalCenter }
                Caption { text: "در حال تایپ..."; anchors.verticalCenter: parent.verticalCenter }
            }

            // Attached images, a strip that scrolls when it overflows.
            Flickable {
                objectName: "imagesBlock"
                visible: rules.showImages
                width: parent.width
                height: visible ? 100 : 0
                contentWidth: imageRow.width
                contentHeight: 100
                contentX: Math.max(0, contentWidth - width)
                interactive: contentWidth > width
                clip: true
                Row {
                    id: imageRow
                    spacing: 8
                    layoutDirection: Qt.RightToLeft
                    Repeater {
                        model: rules.images
                        Item {
                            id: attached
                            required property string source
                            height: 100
                            width: picture.status === Image.Ready && picture.implicitHeight > 0
                                   ? Math.min(200, picture.implicitWidth * 100 / picture.implicitHeight) : 100
                            Image {
                                id: picture
                                anchors.fill: parent
                                source: attached.source
                                fillMode: Image.PreserveAspectCrop
                                sourceSize.height: 200
                                visible: status === Image.Ready
                                layer.enabled: true
                                layer.effect: OpacityMask {
                                    maskSource: Rectangle { width: picture.width; height: picture.height; radius: 8 }
                                }
                            }
                            Rectangle {
                                visible: picture.status !== Image.Ready
                                anchors.fill: parent
                                radius: 8
                                color: Qt.rgba(1, 1, 1, 0.15)
                                AppIcon { anchors.centerIn: parent; name: "image"; size: 28; color: Qt.rgba(1, 1, 1, 0.6) }
                            }
                        }
                    }
                }
            }

            // The titles chosen to go with the message.
            Column {
                objectName: "selectedMoviesBlock"
                visible: rules.showSelectedMovies
                width: parent.width
                spacing: 6
                Caption { width: parent.width; text: "🎬 فیلم‌های انتخابی:"; font.bold: true }
                Repeater {
                    model: rules.selectedMovies
                    Rectangle {
                        required property string title
                        anchors.right: parent.right
                        width: Math.min(parent.width, movieLabel.implicitWidth + 40)
                        height: 28
                        radius: 8
                        color: Qt.rgba(1, 1, 1, 0.18)
                        Row {
                            anchors.centerIn: parent
                            layoutDirection: Qt.RightToLeft
                            spacing: 6
                            AppIcon { name: "movie"; size: 14; color: bubble.textColor; anchors.verticalCenter: parent.verticalCenter }
                            Caption { id: movieLabel; text: parent.parent.title; font.pixelSize: 12 }
                        }
                    }
                }
            }

            // The recommended titles.
            Rectangle {
                objectName: "recommendationsBlock"
                visible: rules.showRecommendations
                width: parent.width
                height: visible ? cards.implicitHeight + 20 : 0
                radius: 12
                color: Qt.rgba(AiLook.primary.r, AiLook.primary.g, AiLook.primary.b, 0.08)
                border.width: 1
                border.color: Qt.rgba(AiLook.primary.r, AiLook.primary.g, AiLook.primary.b, 0.3)
                Column {
                    id: cards
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 8
                    Row {
                        anchors.right: parent.right
                        layoutDirection: Qt.RightToLeft
                        spacing: 6
                        AppIcon { name: "movie_filter"; size: 18; color: AiLook.primary; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "فیلم‌های پیشنهادی"
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            font.bold: true
                            color: AiLook.primary
                        }
                    }
                    Repeater {
                        model: rules.recommendations
                        AiRecommendationCard {
                            required property int index
                            required property string posterUrl
                            required property string title
                            required property string desc
                            required property string rating
                            objectName: "recommendation_" + index
                            width: cards.width
                            onTapped: rules.openRecommendation(index)
                        }
                    }
                }
            }

            // Next answers: chips that send themselves.
            Column {
                objectName: "nextAnswersBlock"
                visible: rules.showNextAnswers
                width: parent.width
                spacing: 8
                Caption { width: parent.width; text: "پیشنهادات بعدی:"; opacity: 0.6 }
                Flow {
                    width: parent.width
                    spacing: 8
                    layoutDirection: Qt.RightToLeft
                    Repeater {
                        model: rules.nextAnswers
                        DsPressable {
                            id: answerChip
                            required property int index
                            required property string text
                            objectName: "nextAnswer_" + index
                            width: Math.min(chipRow.implicitWidth + 24, cards.width)
                            height: 34
                            onTapped: if (bubble.controller) bubble.controller.send(text)
                            Rectangle {
                                anchors.fill: parent
                                radius: 17
                                color: Qt.rgba(AiLook.primary.r, AiLook.primary.g, AiLook.primary.b, 0.12)
                                border.width: 1
                                border.color: Qt.rgba(AiLook.primary.r, AiLook.primary.g, AiLook.primary.b, 0.5)
                                Row {
                                    id: chipRow
                                    anchors.centerIn: parent
                                    layoutDirection: Qt.RightToLeft
                                    spacing: 6
                                    AppIcon { name: "auto_awesome"; size: 14; color: AiLook.primary; anchors.verticalCenter: parent.verticalCenter }
                                    Caption { text: answerChip.text; font.pixelSize: 12; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
                                }
                            }
                        }
                    }
                }
            }

            // Movie rows, after a divider.
            Column {
                objectName: "movieRowsBlock"
                visible: rules.showMovieRows
                width: parent.width
                spacing: 4
                Rectangle { objectName: "movieRowsDivider"; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.2) }
                Repeater {
                    model: rules.movieRows
                    DsPressable {
                        id: movieRow
                        required property string title
                        width: parent.width
                        height: 36
                        Item {
                            width: parent.width
                            height: 36
                            AppIcon { x: parent.width - width; anchors.verticalCenter: parent.verticalCenter; name: "local_movies"; size: 16; color: bubble.textColor }
                            Caption {
                                x: 28
                                width: parent.width - 56
                                anchors.verticalCenter: parent.verticalCenter
                                text: movieRow.title
                                elide: Text.ElideRight
                            }
                            AppIcon { x: 0; anchors.verticalCenter: parent.verticalCenter; name: "chevron_left"; size: 18; color: bubble.textColor }
                        }
                    }
                }
            }

            // The ways out of a notice.
            Column {
                objectName: "actionsBlock"
                visible: rules.showUpgrade
                width: parent.width
                spacing: 0
                Item { width: 1; height: 6 }
                DsPressable {
                    objectName: "buyTokensAction"
                    visible: rules.showBuyTokens
                    width: parent.width
                    height: visible ? 48 : 0
                    onTapped: AiNavigation.openCreditPurchase()
                    Rectangle {
                        width: parent.width
                        height: 48
                        radius: 12
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: AiLook.orangeLight }
                            GradientStop { position: 1; color: AiLook.orangeDeep }
                        }
                        Rectangle { z: -1; anchors.fill: parent; anchors.topMargin: 3; anchors.bottomMargin: -3; radius: 12; color: Qt.rgba(AiLook.orangeDeep.r, AiLook.orangeDeep.g, AiLook.orangeDeep.b, 0.3) }
                        AppIcon { x: parent.width - width - 14; anchors.verticalCenter: parent.verticalCenter; name: "shopping_cart"; size: 20; color: "white" }
                        Text {
                            anchors.centerIn: parent
                            text: "خرید توکن"
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            font.bold: true
                            color: "white"
                        }
                        AppIcon { x: 14; anchors.verticalCenter: parent.verticalCenter; name: "chevron_left"; size: 20; color: "white" }
                    }
                }
                Item { width: 1; height: rules.showBuyTokens ? 8 : 0 }
                DsButton {
                    objectName: "upgradeAction"
                    width: parent.width
                    height: Math.max(44, implicitHeight)
                    variant: "secondary"
                    accent: bubble.textColor
                    icon: "workspace_premium"
                    label: "ارتقا اشتراک"
                    onClicked: AiNavigation.openPlans()
                }
            }
        }
    }

    // --- the footer --------------------------------------------------------
    Row {
        id: footer
        objectName: "bubbleFooter"
        visible: !rules.waiting
        y: frame.height + 4
        x: bubble.isUser ? 4 : bubble.width - width - 4
        layoutDirection: Qt.RightToLeft
        spacing: 10
        height: 20
        Text {
            objectName: "timeLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: rules.timeLabel
            font.family: Theme.fontFamily
            font.pixelSize: 11
            color: Theme.text
            opacity: 0.5
        }
        Repeater {
            model: rules.showFooterIcons ? [ { name: "thumb_up", key: "up" }, { name: "thumb_down", key: "down" }, { name: "content_copy", key: "copy" } ] : []
            AppIcon {
                required property var modelData
                objectName: "footer_" + modelData.key
                anchors.verticalCenter: parent.verticalCenter
                name: modelData.name
                size: 14
                opacity: 0.5
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (!bubble.controller)
                            return
                        if (modelData.key === "copy")
                            bubble.controller.copyMessage(bubble.content)
                        else
                            bubble.controller.giveFeedback(bubble.messageId, modelData.key === "up")
                    }
                }
            }
        }
    }
}
