import QtQuick
import Lunaveo

// The side panel of a series' seasons and episodes, right to left: a header
// per season with its episode count, then its episodes; the one playing is
// tinted red with a bar on its right edge and a "playing" badge (a spinner
// in place of its equaliser while a switch runs). It opens with the playing
// row at a fifth of its height and follows the playing row later, animated.
Rectangle {
    id: panel
    // A list model with the roles isHeader, title, episodeCount and flatIndex.
    property var entries: null
    property int currentIndex: 0
    property bool switching: false
    property bool safeTop: false
    property real topInset: 0

    signal play(int index)
    signal close()

    color: "#F2121212"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Item {
        id: header
        anchors.top: parent.top
        anchors.topMargin: panel.safeTop ? panel.topInset : 0
        width: parent.width
        height: 52
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            PlayerIcon { name: "video_library"; size: 20; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "قسمت‌ها"
                color: "white"
                font.pixelSize: 16
                font.bold: true
            }
        }
        PlayerIconButton {
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            compact: true
            icon: "close"
            tooltip: "بستن"
            onTapped: panel.close()
        }
    }
    Rectangle { id: divider; anchors.top: header.bottom; width: parent.width; height: 1; color: "#1FFFFFFF" }

    Flickable {
        id: flick
        objectName: "episodesScroll"
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        contentWidth: width
        contentHeight: column.height + 20
        boundsBehavior: Flickable.StopAtBounds

        NumberAnimation on contentY {
            id: scrollAnimation
            running: false
            duration: 260
            easing.type: Easing.OutCubic
        }

        Column {
            id: column
            width: flick.width
            Repeater {
                id: rows
                model: panel.entries
                delegate: Loader {
                    required property bool isHeader
                    required property string title
                    required property int episodeCount
                    required property int flatIndex
                    width: column.width
                    sourceComponent: isHeader ? seasonHeader : episodeRow
                    readonly property var entry: ({ title: title, episodeCount: episodeCount,
                                                    flatIndex: isHeader ? -1 : flatIndex })
                }
            }
        }
    }

    Component {
        id: seasonHeader
        Rectangle {
            readonly property var entry: parent && parent.entry ? parent.entry : ({ title: "", episodeCount: 0 })
            width: parent ? parent.width : 0
            height: 40
            color: "#0FFFFFFF"
            Text {
                anchors.left: parent.left
                anchors.right: count.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                text: entry.title
                color: "white"
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                id: count
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                text: entry.episodeCount + " قسمت"
                color: "#99FFFFFF"
                font.pixelSize: 12
            }
        }
    }

    Component {
        id: episodeRow
        DsPressable {
            id: row
            readonly property var entry: parent && parent.entry ? parent.entry : ({ title: "", flatIndex: -1 })
            readonly property bool current: entry.flatIndex === panel.currentIndex
            width: parent ? parent.width : 0
            height: 52
            pressedScale: 0.98
            Accessible.role: Accessible.Button
            Accessible.name: entry.title
            onTapped: panel.play(entry.flatIndex)
            Rectangle {
                width: row.width
                height: row.height
                color: row.current ? "#24D32F2F" : "transparent"
                // The red bar along the right edge, whatever the direction.
                Rectangle {
                    visible: row.current
                    LayoutMirroring.enabled: false
                    anchors.right: parent.right
                    width: 3
                    height: parent.height
                    color: "#D32F2F"
                }
                Item {
                    id: mark
                    anchors.left: parent.left
                    anchors.leftMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    PlayerIcon {
                        anchors.centerIn: parent
                        visible: !(row.current && panel.switching)
                        name: row.current ? "equalizer" : "play_circle_outline"
                        size: 20
                        color: row.current ? "#D32F2F" : "#99FFFFFF"
                    }
                    ProgressRing {
                        objectName: "switchingSpinner"
                        anchors.centerIn: parent
                        visible: row.current && panel.switching
                        width: 16
                        height: 16
                        lineWidth: 2
                        color: "#D32F2F"
                    }
                }
                Text {
                    anchors.left: mark.right
                    anchors.right: badge.visible ? badge.left : parent.right
                    anchors.leftMargin: 10
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.title
                    color: row.current ? "white" : "#B3FFFFFF"
                    font.pixelSize: 14
                    font.weight: row.current ? Font.Bold : Font.Medium
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                Rectangle {
                    id: badge
                    visible: row.current
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    radius: 4
                    color: "#D32F2F"
                    width: badgeText.implicitWidth + 10
                    height: 20
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: "در حال پخش"
                        color: "white"
                        font.pixelSize: 10
                        font.bold: true
                    }
                }
            }
        }
    }

    // The playing row's place in the list.
    function _currentRow() {
        for (var i = 0; i < rows.count; ++i) {
            var item = rows.itemAt(i)
            if (item && item.flatIndex === panel.currentIndex)
                return item
        }
        return null
    }
    // Puts the playing row at a fifth of the list's height.
    function _scrollToCurrent(animated) {
        var row = _currentRow()
        if (!row || flick.height <= 0)
            return
        column.forceLayout()
        var target = Math.max(0, Math.min(row.y - flick.height * 0.2, flick.contentHeight - flick.height))
        scrollAnimation.stop()
        if (animated) {
            scrollAnimation.from = flick.contentY
            scrollAnimation.to = target
            scrollAnimation.start()
        } else {
            flick.contentY = target
        }
    }
    property bool _laidOut: false
    onCurrentIndexChanged: if (_laidOut) Qt.callLater(_scrollToCurrent, true)
    onEntriesChanged: if (_laidOut) Qt.callLater(_scrollToCurrent, true)
    Connections {
        target: panel.entries
        ignoreUnknownSignals: true
        function onModelReset() { if (panel._laidOut) Qt.callLater(panel._scrollToCurrent, true) }
    }
    onHeightChanged: if (!_laidOut && height > 0) { _laidOut = true; Qt.callLater(_scrollToCurrent, false) }
    Component.onCompleted: if (height > 0) { _laidOut = true; Qt.callLater(_scrollToCurrent, false) }
}
