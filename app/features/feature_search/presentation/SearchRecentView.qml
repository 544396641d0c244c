import QtQuick
import Lunaveo

// The recent searches, shown while the field is focused and empty: the
// newest six as chips that search again when tapped (the close mark before
// each entry has no action of its own), with "پاک کردن همه" asking to clear
// them; without any, a hint.
Flickable {
    id: view
    objectName: "searchRecentView"
    property SearchPageState pageState: null
    property QtObject search: null
    property real headerHeight: 0
    property color accent: "#D32F2F"
    readonly property real headerShift: contentY + topMargin
    readonly property var chips: pageState ? pageState.historyChips : []

    topMargin: headerHeight
    contentWidth: width
    contentHeight: column.height + (pageState ? pageState.bottomSpace : 24)
    boundsBehavior: Flickable.DragAndOvershootBounds
    clip: true

    TapHandler {
        onTapped: view.forceActiveFocus()
    }

    Column {
        id: column
        x: 22
        width: view.width - 44
        spacing: 12

        SearchSectionHeader {
            visible: view.chips.length > 0
            width: parent.width
            title: "جستجوهای اخیر"
            action: "پاک کردن همه"
            accent: view.accent
            onActionTapped: view.search.startConfirmClearHistory()
        }
        Flow {
            objectName: "recentChips"
            visible: view.chips.length > 0
            width: parent.width
            spacing: 8
            Repeater {
                model: view.chips
                delegate: DsPressable {
                    id: chip
                    required property string modelData
                    objectName: "recentChip"
                    width: chipRow.implicitWidth + 24
                    height: 36
                    onTapped: view.search.submitSearch(chip.modelData)
                    Rectangle {
                        anchors.fill: parent
                        radius: 18
                        color: "#1B1C22"
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.10)
                    }
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 6
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "close"
                            size: 14
                            color: "#9A9DA8"
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            color: "white"
                        }
                    }
                }
            }
        }
        MyText {
            objectName: "recentHint"
            visible: view.chips.length === 0
            width: parent.width
            text: "عبارتی برای جستجو بنویس؛ نتایج همان لحظه پیشنهاد می‌شوند."
            size: 14
            color: "#9A9DA8"
        }
    }
}
