import QtQuick
import Qt5Compat.GraphicalEffects
import Lunaveo

// The premium offer over the blurred screen, right to left: the orange
// premium mark, the title and message, then "بعداً" and "خرید اشتراک" (and,
// when watching after a short ad is offered, a green button above them).
// Each button answers its choice; a tap outside answers nothing.
Item {
    id: dialog
    property string title: "اشتراک ویژه"
    property string message: ""
    property bool watchWithAds: false
    property Item backdrop: null
    signal answered(var answer)

    readonly property var inset: DialogInset.dialogInsetPadding(width, 32)
    readonly property color orange: "#FF9800"
    readonly property real labelSize: watchWithAds ? 13 : 14

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: dialog.answered(undefined)

    DialogBarrier {
        color: Qt.rgba(0, 0, 0, 0.72)
        backdrop: dialog.backdrop
        blurDeviation: 6
        onTapped: dialog.answered(undefined)
    }

    RectangularGlow {
        anchors.fill: card
        glowRadius: 18
        spread: 0.1
        cornerRadius: card.radius + glowRadius
        color: Qt.rgba(0, 0, 0, 0.35)
    }

    Rectangle {
        id: card
        objectName: "premium_subscription_card"
        anchors.centerIn: parent
        width: Math.min(dialog.width - dialog.inset.left - dialog.inset.right, 420)
        height: Math.min(content.implicitHeight + 48, dialog.height - dialog.inset.top - dialog.inset.bottom)
        radius: 20
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.25)
        MouseArea { anchors.fill: parent }

        Flickable {
            anchors.fill: parent
            anchors.margins: 24
            contentHeight: content.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: content
                width: parent.width
                spacing: 12

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 64
                    height: 64
                    radius: 32
                    color: Qt.rgba(1, 0x98 / 255, 0, 0.12)
                    AppIcon {
                        anchors.centerIn: parent
                        name: "workspace_premium"
                        size: 36
                        color: dialog.orange
                    }
                }
                MyText {
                    objectName: "premiumTitle"
                    width: parent.width
                    text: dialog.title
                    size: 20
                    fontWeight: Font.Bold
                    textAlign: Text.AlignHCenter
                    color: Theme.text
                }
                MyText {
                    objectName: "premiumMessage"
                    width: parent.width
                    text: dialog.watchWithAds
                          ? dialog.message + "\n\nهمچنین می‌توانید با دیدن یک تبلیغ کوتاه، همین حالا این محتوا را تماشا کنید."
                          : dialog.message
                    size: 14
                    textAlign: Text.AlignHCenter
                    color: Theme.secondaryText
                }
                Row {
                    objectName: "adFreeLine"
                    visible: !dialog.watchWithAds
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 6
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "movie"
                        size: 16
                        color: Theme.accent
                    }
                    MyText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "تماشای بدون تبلیغات"
                        size: 13
                        fontWeight: Font.DemiBold
                        color: Theme.accent
                    }
                }
                Item { width: 1; height: 4 }
                DsButton {
                    objectName: "watchWithAdsButton"
                    visible: dialog.watchWithAds
                    width: parent.width
                    variant: "primary"
                    accent: "#10B981"
                    fillLabelColor: "white"
                    icon: "play_circle"
                    label: "تماشا با دیدن تبلیغ"
                    onClicked: dialog.answered("watch_with_ads")
                }
                Row {
                    width: parent.width
                    spacing: 12
                    DsButton {
                        objectName: "laterButton"
                        width: (parent.width - parent.spacing) / 2
                        variant: "secondary"
                        accent: Theme.secondaryText
                        label: "بعداً"
                        onClicked: dialog.answered("later")
                    }
                    DsButton {
                        objectName: "subscribeButton"
                        width: (parent.width - parent.spacing) / 2
                        variant: "primary"
                        label: "خرید اشتراک"
                        onClicked: dialog.answered("subscribe")
                    }
                }
            }
        }
    }
}
