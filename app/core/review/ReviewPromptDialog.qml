import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import Lunaveo

// The review prompt: a modal card over the blurred screen behind it, laid
// out right to left. Every button closes it with its answer ("positive",
// "negative", "feedback"); a tap on the barrier closes it with "dismissed".
// The dialog presenter fills the window with it and passes the screen behind
// as `backdrop`.
Item {
    id: dialog

    property string title: ""
    property string message: ""
    property string positiveLabel: ""
    property string negativeLabel: ""
    property string feedbackLabel: ""
    property bool feedbackEnabled: true
    // The screen behind the dialog, shown blurred.
    property Item backdrop: null

    signal answered(string outcome)

    // The app's dialog insets: 24 at the sides up to a 600 wide window, then
    // whatever centres a 560 wide card; 32 above and below.
    readonly property real horizontalInset: width <= 600 ? 24 : Math.max(24, (width - 560) / 2)
    readonly property real verticalInset: 32
    readonly property color starColor: "#FFC107"

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    GaussianBlur {
        objectName: "review_prompt_blur"
        anchors.fill: parent
        visible: dialog.backdrop !== null
        source: ShaderEffectSource {
            sourceItem: dialog.backdrop
            live: true
        }
        deviation: 6
        radius: 18
        samples: 37
    }

    Rectangle {
        objectName: "review_prompt_barrier"
        anchors.fill: parent
        color: "black"
        opacity: 0.72

        MouseArea {
            anchors.fill: parent
            onClicked: dialog.answered("dismissed")
        }
    }

    Rectangle {
        id: card
        objectName: "review_prompt_card"
        x: dialog.horizontalInset
        width: Math.max(0, dialog.width - 2 * dialog.horizontalInset)
        height: Math.min(content.implicitHeight, Math.max(0, dialog.height - 2 * dialog.verticalInset))
        anchors.verticalCenter: parent.verticalCenter
        radius: Theme.dialogRadius
        color: Theme.surface
        border.color: Qt.rgba(1, 1, 1, 0.08)

        // Taps on the card never reach the barrier.
        MouseArea {
            anchors.fill: parent
        }

        Flickable {
            anchors.fill: parent
            contentHeight: content.implicitHeight
            interactive: contentHeight > height
            clip: true

            Column {
                id: content
                width: card.width
                topPadding: 24
                bottomPadding: 20
                leftPadding: 24
                rightPadding: 24
                spacing: 12

                readonly property real innerWidth: width - leftPadding - rightPadding

                Rectangle {
                    objectName: "review_prompt_emblem"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 64
                    height: 64
                    radius: 32
                    color: Qt.rgba(1, 0.757, 0.027, 0.12)

                    Text {
                        anchors.centerIn: parent
                        text: "\ue838"
                        font.family: "Material Icons"
                        font.pixelSize: 36
                        color: dialog.starColor
                    }
                }

                Text {
                    objectName: "review_prompt_title"
                    width: content.innerWidth
                    text: dialog.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.titleLarge.font.family
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: Theme.text
                }

                Row {
                    objectName: "review_prompt_stars"
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 4

                    Repeater {
                        model: 5
                        Text {
                            text: "\ue838"
                            font.family: "Material Icons"
                            font.pixelSize: 28
                            color: dialog.starColor
                        }
                    }
                }

                Text {
                    objectName: "review_prompt_message"
                    width: content.innerWidth
                    text: dialog.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.bodyMedium.font.family
                    font.pixelSize: 14
                    lineHeight: 1.2
                    color: Theme.secondaryText
                }

                Item {
                    width: 1
                    height: 4
                }

                Button {
                    id: positive
                    objectName: "review_prompt_positive"
                    width: content.innerWidth
                    height: 48
                    onClicked: dialog.answered("positive")

                    background: Rectangle {
                        radius: 12
                        color: positive.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent
                    }
                    contentItem: Item {
                        // Mirrored with the layout: the star comes first, at
                        // the right.
                        Row {
                            anchors.centerIn: parent
                            spacing: 8

                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "\ue838"
                                font.family: "Material Icons"
                                font.pixelSize: 20
                                color: Theme.onAccent
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: dialog.positiveLabel
                                textFormat: Text.PlainText
                                font.family: Theme.labelLarge.font.family
                                font.pixelSize: 15
                                font.weight: Font.Bold
                                color: Theme.onAccent
                            }
                        }
                    }
                }

                Button {
                    id: negative
                    objectName: "review_prompt_negative"
                    width: content.innerWidth
                    height: 48
                    onClicked: dialog.answered("negative")

                    background: Rectangle {
                        radius: 12
                        color: negative.down ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.3)
                    }
                    contentItem: Text {
                        text: dialog.negativeLabel
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.family: Theme.labelLarge.font.family
                        font.pixelSize: 15
                        color: Theme.text
                    }
                }

                Button {
                    id: feedback
                    objectName: "review_prompt_feedback"
                    visible: dialog.feedbackEnabled
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: 40
                    onClicked: dialog.answered("feedback")

                    background: Item {}
                    contentItem: Text {
                        text: dialog.feedbackLabel
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.family: Theme.labelLarge.font.family
                        font.pixelSize: 14
                        color: feedback.down ? Theme.text : Theme.secondaryText
                    }
                }
            }
        }
    }
}
