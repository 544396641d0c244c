import QtQuick
import Lunaveo

// The "continue_watchin" row: a card of the row's colour with a heading and
// the last played titles of this machine, each with its time chip, a
// progress bar coloured by how far it got and a check past 90 %.
Rectangle {
    id: view
    objectName: "countinuisWatching"
    property var row: null
    property int rowIndex: -1
    property QtObject homeController: null
    readonly property var config: HomeClassicRules.continueConfig(width)
    readonly property color rowColor: HomeClassicRules.rowColor(rowIndex)

    implicitHeight: cards.count > 0 ? config.rowHeight : 0
    visible: implicitHeight > 0
    radius: 16
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: view.rowColor }
        GradientStop { position: 1; color: Qt.rgba(view.rowColor.r, view.rowColor.g, view.rowColor.b, view.rowColor.a * 0.8) }
    }
    Behavior on implicitHeight { NumberAnimation { duration: 300 } }
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    HistoryCardsModel {
        id: cards
        maxCards: view.config.maxCards
    }
    // Every card keeps room for two lines of title, so a title on one line
    // and one on two give posters of one size.
    FontMetrics {
        id: titleMetrics
        font.family: Theme.fontFamily
        font.pixelSize: view.config.textSize
        font.weight: Font.DemiBold
    }

    Column {
        id: headingBlock
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: view.config.marginHorizontal
        anchors.rightMargin: view.config.marginHorizontal
        anchors.topMargin: view.config.marginVertical
        spacing: 2
        Row {
            width: parent.width
            spacing: 8
            AppIcon { name: "history"; size: view.config.headingSize + 2; color: "white" }
            Text {
                width: parent.width - 120
                text: view.row && view.row.title ? view.row.title : ""
                color: "white"
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: view.config.headingSize
                font.bold: true
            }
        }
        Text {
            visible: view.config.device !== "mobile"
            text: cards.count + " ویدیو"
            color: Qt.rgba(1, 1, 1, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: view.config.textSize - 1
        }
    }
    Rectangle {
        visible: view.config.device === "desktop"
        anchors.right: parent.right
        anchors.rightMargin: view.config.marginHorizontal
        anchors.top: parent.top
        anchors.topMargin: view.config.marginVertical
        width: chipText.implicitWidth + 20
        height: 28
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.12)
        Text {
            id: chipText
            anchors.centerIn: parent
            text: "ادامه تماشا"
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: view.config.textSize - 1
        }
    }
    ListView {
        id: list
        anchors.top: headingBlock.bottom
        anchors.topMargin: view.config.gap
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: view.config.marginVertical
        leftMargin: view.config.marginHorizontal
        rightMargin: view.config.marginHorizontal
        orientation: ListView.Horizontal
        spacing: view.config.gap
        clip: true
        model: cards
        delegate: Column {
            id: entry
            required property int index
            required property var model
            width: view.config.cardWidth
            spacing: view.config.gap / 2
            Rectangle {
                objectName: "continuePoster"
                width: parent.width
                height: list.height - titleText.height - parent.spacing
                radius: 12
                clip: true
                color: "#202028"
                CustomCachedImage {
                    anchors.fill: parent
                    imageUrl: entry.model.imageUrl
                    borderRadius: 12
                }
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop { position: 0.5; color: "transparent" }
                        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
                    }
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: view.config.headingSize + 20
                    height: width
                    radius: width / 2
                    color: "white"
                    AppIcon { anchors.centerIn: parent; name: "play_arrow"; size: view.config.headingSize + 4; color: "black" }
                }
                Rectangle {
                    objectName: "continueCheck"
                    visible: entry.model.checkBadge
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 8
                    width: 24
                    height: 24
                    radius: 12
                    color: "#43A047"
                    AppIcon { anchors.centerIn: parent; name: "check"; size: 16; color: "white" }
                }
                Column {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 8
                    spacing: 6
                    Rectangle {
                        width: timeRow.implicitWidth + 12
                        height: 22
                        radius: 6
                        color: Qt.rgba(0, 0, 0, 0.6)
                        Row {
                            id: timeRow
                            anchors.centerIn: parent
                            spacing: 4
                            AppIcon { name: "access_time"; size: 14; color: "white" }
                            Text {
                                objectName: "continueTime"
                                text: entry.model.positionText + " / " + entry.model.durationText
                                color: "white"
                                font.pixelSize: 11
                            }
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: 5
                        radius: 2.5
                        color: Qt.rgba(1, 1, 1, 0.25)
                        Rectangle {
                            width: parent.width * entry.model.progress
                            height: parent.height
                            radius: 2.5
                            color: entry.model.barColor === "green" ? "#43A047"
                                   : entry.model.barColor === "orange" ? "#FB8C00" : "#FF5252"
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: cards.openContinue(entry.index)
                }
            }
            Text {
                id: titleText
                objectName: "continueTitle"
                width: parent.width
                height: Math.ceil(titleMetrics.lineSpacing * 2)
                text: entry.model.title
                color: "white"
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: view.config.textSize
                font.weight: Font.DemiBold
            }
        }
    }
}
