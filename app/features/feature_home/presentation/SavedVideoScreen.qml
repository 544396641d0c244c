import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The user's watch list ("bookmark") or favourites ("favorite"): a type
// selector, the sort and downloaded-only chips, the first title featured and
// a grid of the rest. Up to 600 wide inside the settings frame, wider inside
// the settings shell.
Rectangle {
    id: screen
    objectName: "savedVideoScreen"
    property var page: ({})
    readonly property bool wide: controller.wide(width)
    readonly property bool favorite: controller.listType === "favorite"
    readonly property bool loading: controller.status === PageStatus.PageStatus.loading
    color: "#0A0A0A"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    BookMarkScreenController {
        id: controller
        page: screen.page
    }
    Component.onCompleted: FirstFrameGate.releaseAfterFirstFrame(screen)
    Keys.onEscapePressed: Router.back()

    component Label: Text {
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 14
        elide: Text.ElideRight
    }
    component Chip: Rectangle {
        property alias text: chipLabel.text
        property bool highlighted: false
        signal tapped()
        height: 36
        radius: 18
        color: highlighted ? "#E50914" : Qt.rgba(1, 1, 1, 0.08)
        border.color: Qt.rgba(1, 1, 1, 0.15)
        Label {
            id: chipLabel
            anchors.centerIn: parent
            font.pixelSize: 13
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: parent.tapped()
        }
    }
    component TypeSelector: Row {
        property real segmentWidth: 90
        spacing: 6
        Repeater {
            model: [{ key: "all", label: "همه" }, { key: "movie", label: "فیلم" }, { key: "series", label: "سریال" }]
            delegate: Chip {
                required property var modelData
                objectName: "segment_" + modelData.key
                width: parent.segmentWidth
                text: modelData.label
                highlighted: controller.typeFilter === modelData.key
                onTapped: controller.typeFilter = modelData.key
            }
        }
    }
    component FilterChips: Row {
        property real chipWidth: 150
        spacing: 8
        Chip {
            objectName: "sortChip"
            width: parent.chipWidth
            text: controller.sortMode === "recent" ? "اخیرا اضافه شده" : "امتیاز بالاتر"
            onTapped: controller.toggleSort()
        }
        Chip {
            objectName: "downloadedChip"
            width: parent.chipWidth
            text: "فقط دانلود شده‌ها"
            highlighted: controller.downloadedOnly
            onTapped: controller.toggleDownloadedOnly()
        }
    }
    component Featured: Rectangle {
        objectName: "featuredCard"
        readonly property var item: controller.featured
        height: 190
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.05)
        border.color: Qt.rgba(1, 1, 1, 0.1)
        CustomCachedImage {
            id: featuredPoster
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            width: 110
            height: 165
            imageUrl: parent.item.thumbnail_1x || ""
            borderRadius: 10
        }
        Column {
            anchors.right: featuredPoster.left
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 6
            Rectangle {
                width: badge.implicitWidth + 14
                height: 22
                radius: 6
                color: "#E50914"
                Label { id: badge; anchors.centerIn: parent; text: "نتیجه برتر"; font.pixelSize: 11 }
            }
            Label {
                width: parent.width
                text: parent.parent.item.title || ""
                wrapMode: Text.WordWrap
                maximumLineCount: 4
                font.pixelSize: 16
                font.bold: true
            }
            Label {
                width: parent.width
                text: parent.parent.item.desc ? parent.parent.item.desc : "توضیحی ثبت نشده است"
                wrapMode: Text.WordWrap
                maximumLineCount: 4
                color: Qt.rgba(1, 1, 1, 0.65)
                font.pixelSize: 12
            }
            Rectangle {
                width: 90
                height: 30
                radius: 8
                color: "transparent"
                border.color: Qt.rgba(1, 1, 1, 0.5)
                Label { anchors.centerIn: parent; text: "جزئیات"; font.pixelSize: 12 }
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: controller.open(0)
        }
    }
    component SavedGrid: GridView {
        id: savedGrid
        property int columns: 3
        property real rowSpacing: 10
        property real columnSpacing: 12
        interactive: false
        cellWidth: width / columns
        cellHeight: cellWidth / 0.6
        height: Math.ceil(count / columns) * cellHeight
        model: controller.others
        delegate: Item {
            id: cell
            required property int index
            required property var model
            width: savedGrid.cellWidth
            height: savedGrid.cellHeight
            MovieCard {
                anchors.fill: parent
                anchors.leftMargin: savedGrid.columnSpacing / 2
                anchors.rightMargin: savedGrid.columnSpacing / 2
                anchors.bottomMargin: savedGrid.rowSpacing
                item: cell.model.item
                imageUrl: cell.model.poster
                titlePlacement: "below"
                customTap: true
                onTapped: controller.open(cell.index + 1)
            }
            Rectangle {
                objectName: "savedRemove"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.margins: 8
                width: 26
                height: 26
                radius: 13
                color: Qt.rgba(0, 0, 0, 0.7)
                AppIcon { anchors.centerIn: parent; name: "close"; size: 16; color: "white" }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: controller.remove(cell.index + 1)
                }
            }
        }
    }
    component EmptyList: Column {
        property bool withBack: true
        objectName: "savedEmpty"
        spacing: 12
        AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "bookmark_border"; size: 72; color: Qt.rgba(1, 1, 1, 0.4) }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "لیست شما خالی است"; font.pixelSize: 17; font.bold: true }
        MyButton { anchors.horizontalCenter: parent.horizontalCenter; width: 220; height: 40; label: "تلاش مجدد"; color: "#E50914"; onPressed: controller.reloadPage() }
        MyButton { visible: parent.withBack; anchors.horizontalCenter: parent.horizontalCenter; width: 220; height: 40; label: "بازگشت به عقب"; color: "#333338"; onPressed: Router.back() }
    }
    component NoMatch: Column {
        property bool withRetry: true
        objectName: "savedNoMatch"
        spacing: 12
        AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "sort"; size: 56; color: Qt.rgba(1, 1, 1, 0.4) }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "موردی با این فیلتر پیدا نشد"; font.pixelSize: 16 }
        MyButton { anchors.horizontalCenter: parent.horizontalCenter; width: 220; height: 40; label: "پاک کردن فیلترها"; color: "#E50914"; onPressed: controller.resetFilters() }
        MyButton { visible: parent.withRetry; anchors.horizontalCenter: parent.horizontalCenter; width: 220; height: 40; label: "تلاش مجدد"; color: "#333338"; onPressed: controller.reloadPage() }
    }

    LoginRequiredView {
        anchors.fill: parent
        visible: !controller.loggedIn
        title: "ورود به حساب کاربری"
        message: screen.favorite ? "برای مشاهده علاقه‌مندی‌ها ابتدا وارد حساب کاربری خود شوید."
                                 : "برای مشاهده لیست ذخیره‌شده ابتدا وارد حساب کاربری خود شوید."
        buttonKey: "saved_login_button"
    }

    // --- narrow ------------------------------------------------------------
    DesktopSettingsFrame {
        objectName: "savedNarrow"
        anchors.fill: parent
        visible: controller.loggedIn && !screen.wide
        maxWidth: 1180
        Item {
            anchors.fill: parent
            BusyIndicator { anchors.centerIn: parent; running: screen.loading; visible: running }
            EmptyList { anchors.centerIn: parent; visible: !screen.loading && controller.itemCount === 0 }
            NoMatch {
                anchors.centerIn: parent
                visible: !screen.loading && controller.itemCount > 0 && controller.visibleCount === 0
            }
            Flickable {
                anchors.fill: parent
                visible: !screen.loading && controller.visibleCount > 0
                contentHeight: narrowColumn.height + 32
                clip: true
                Column {
                    id: narrowColumn
                    x: 18
                    y: 16
                    width: parent.width - 36
                    spacing: 14
                    AppBackButton { anchors.left: parent.left; onBack: Router.back() }
                    Label { width: parent.width; text: "لیست من"; font.pixelSize: 22; font.bold: true }
                    Label {
                        width: parent.width
                        text: screen.favorite ? "فیلم‌ها و سریال‌های محبوب‌شده" : "فیلم‌ها و سریال‌های ذخیره‌شده"
                        color: Qt.rgba(1, 1, 1, 0.6)
                    }
                    TypeSelector { anchors.left: parent.left }
                    FilterChips { chipWidth: (narrowColumn.width - 8) / 2 }
                    Label { width: parent.width; text: "تماشای بعدی"; font.pixelSize: 16; font.bold: true }
                    Featured { width: narrowColumn.width }
                    Label { width: parent.width; text: "لیست ذخیره‌شده‌ها"; font.pixelSize: 16; font.bold: true }
                    SavedGrid {
                        objectName: "saved_favorites_grid_" + columns
                        width: narrowColumn.width
                        columns: controller.columnsFor(narrowColumn.width, false)
                    }
                    Row {
                        spacing: 10
                        Repeater {
                            model: [
                                [controller.visibleCount + " عنوان ذخیره شده", "سریع به تماشای بعدی"],
                                [controller.filmCount + " فیلم - " + controller.seriesCount + " سریال", "دسته‌بندی خودکار"]
                            ]
                            delegate: Rectangle {
                                required property var modelData
                                width: (narrowColumn.width - 10) / 2
                                height: 64
                                radius: 12
                                color: Qt.rgba(1, 1, 1, 0.05)
                                Column {
                                    anchors.centerIn: parent
                                    spacing: 4
                                    Label { anchors.horizontalCenter: parent.horizontalCenter; text: modelData[0]; font.bold: true }
                                    Label { anchors.horizontalCenter: parent.horizontalCenter; text: modelData[1]; font.pixelSize: 12; color: Qt.rgba(1, 1, 1, 0.6) }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // --- wide --------------------------------------------------------------
    SettingsDesktopShell {
        objectName: "savedWide"
        anchors.fill: parent
        visible: controller.loggedIn && screen.wide
        section: screen.favorite ? 6 : 7 // the favourites / watch-list section
        title: screen.favorite ? "علاقه‌مندی‌ها" : "لیست من"
        subtitle: screen.favorite ? "فیلم‌ها و سریال‌های محبوب‌شده شما" : "عنوان‌های ذخیره‌شده برای تماشا"
        maxWidth: 1100

        Item {
            width: parent.width
            height: 240 + 40
            visible: screen.loading
            BusyIndicator { anchors.centerIn: parent; running: screen.loading }
        }
        Item {
            width: parent.width
            height: 300
            visible: !screen.loading && controller.itemCount === 0
            EmptyList { anchors.centerIn: parent; withBack: false }
        }
        Item {
            width: parent.width
            height: 260
            visible: !screen.loading && controller.itemCount > 0 && controller.visibleCount === 0
            NoMatch { anchors.centerIn: parent; withRetry: false }
        }
        Column {
            id: wideColumn
            width: parent.width
            spacing: 16
            visible: !screen.loading && controller.visibleCount > 0
            SettingsDesktopPanel {
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 12
                    Row {
                        spacing: 10
                        AppIcon { name: "bookmark"; size: 26; color: "#FFB130" }
                        Column {
                            Label { objectName: "savedCount"; text: controller.visibleCount + " عنوان ذخیره‌شده"; font.bold: true; font.pixelSize: 16 }
                            Label { text: controller.filmCount + " فیلم · " + controller.seriesCount + " سریال"; color: Qt.rgba(1, 1, 1, 0.6) }
                        }
                    }
                    Flow {
                        width: parent.width
                        spacing: 10
                        // The three segments share the selector's 360.
                        TypeSelector { segmentWidth: (360 - 2 * spacing) / 3 }
                        FilterChips { chipWidth: 230 }
                    }
                }
            }
            Label { width: parent.width; text: "تماشای بعدی"; font.pixelSize: 17; font.bold: true }
            Featured { anchors.left: parent.left; width: Math.min(parent.width, 760) }
            Label { width: parent.width; text: "ذخیره‌شده‌ها"; font.pixelSize: 17; font.bold: true; visible: controller.visibleCount > 1 }
            SavedGrid {
                visible: controller.visibleCount > 1
                width: parent.width
                columns: controller.columnsFor(wideColumn.width, true)
                rowSpacing: 12
                columnSpacing: 14
            }
        }
    }
}
