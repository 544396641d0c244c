import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// "/play_list": a large header over a grid of posters that loads more
// titles near its end; the loading, error and empty states each keep a way
// back.
Rectangle {
    id: screen
    objectName: "PlayListScreen"
    property var page: ({})
    readonly property alias controller: controller
    readonly property real contentWidth: Math.min(width, 1400)
    readonly property real padding: controller.sidePadding(width)
    readonly property int columns: controller.gridColumns(width)
    readonly property int status: controller.status

    color: "#0A0A0A"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: controller.goBack()

    PlayListController {
        id: controller
        page: screen.page
    }

    PlaylistLoadingView {
        anchors.fill: parent
        visible: screen.status === PageStatus.PageStatus.loading
        columns: screen.columns
        padding: screen.padding
        headerHeight: controller.headerHeight(Math.min(width, 1400))
        onBack: controller.goBack()
    }

    PlaylistStateView {
        objectName: "playlistError"
        anchors.fill: parent
        visible: screen.status === PageStatus.PageStatus.error
        icon: "error_outline"
        title: "بارگذاری لیست ناموفق بود"
        message: "اتصال اینترنت را بررسی کنید و دوباره تلاش کنید."
        actionLabel: "تلاش مجدد"
        onAction: controller.retry()
        onBack: controller.goBack()
    }

    PlaylistStateView {
        objectName: "playlistEmpty"
        anchors.fill: parent
        visible: screen.status === PageStatus.PageStatus.empty
        icon: "playlist_play"
        title: "لیستی برای نمایش نیست"
        message: "برای این مجموعه هنوز عنوانی ثبت نشده است."
        actionLabel: "بازگشت"
        onAction: controller.goBack()
        onBack: controller.goBack()
    }

    // The header's picture spans the whole content column; it stands behind
    // the grid and moves with the grid's header space, so its edges are the
    // column's, whatever the grid's own inset.
    PlaylistHeader {
        id: playlistHeader
        visible: grid.visible
        x: (screen.width - screen.contentWidth) / 2
        y: grid.originY - grid.contentY
        width: screen.contentWidth
        title: controller.headerTitle
        kind: controller.headerKind
        count: controller.headerCount
        imageUrl: controller.headerImage
        headerHeight: controller.headerHeight(width)
        titleSize: controller.headerTitleSize(width)
        padding: screen.padding
    }

    GridView {
        id: grid
        objectName: "playlist_grid_" + screen.columns
        visible: screen.status === PageStatus.PageStatus.success
        // Each cell carries the 12-point gap, so the view reaches half a gap
        // past each margin and a full row fits.
        x: (screen.width - screen.contentWidth) / 2 + screen.padding - 6
        width: screen.contentWidth - 2 * screen.padding + 12
        height: parent.height
        model: controller.items
        boundsBehavior: Flickable.DragAndOvershootBounds
        readonly property real innerWidth: width - 12
        readonly property real cellW: cellWidth - 12
        cellWidth: Math.floor(width / screen.columns)
        cellHeight: cellW / 0.58 + 16
        // The list is pulled past its end with the pointer down.
        property bool pulledPastEnd: false
        onContentYChanged: {
            pulledPastEnd = dragging && contentY - originY > contentHeight - height + 60
            controller.maybeLoadMore(contentY - originY, Math.max(0, contentHeight - height))
        }
        onDragEnded: {
            if (pulledPastEnd)
                controller.loadMore()
        }

        // Room for the header drawn behind the grid.
        header: Item {
            width: grid.innerWidth
            height: playlistHeader.height + 4
        }

        delegate: Item {
            required property var row
            width: grid.cellWidth
            height: grid.cellHeight
            // Half the gap on each side of the card, so the outer cards
            // meet the margins on both sides.
            PlaylistPosterCard {
                x: 6
                width: grid.cellW
                height: grid.cellW / 0.58
                item: row
            }
        }

        footer: Item {
            width: grid.innerWidth
            height: footerWidget.height + 24
            RefreshCustomWidget {
                id: footerWidget
                width: parent.width
                status: controller.isLoadingMore ? 2 : !controller.hasMore ? 4 : grid.pulledPastEnd ? 1 : 0
            }
        }
    }

    CircleBackButton {
        visible: screen.status === PageStatus.PageStatus.success
        x: screen.padding - 8 + (screen.width - screen.contentWidth) / 2
        y: 8
        onClicked: controller.goBack()
    }

    component CircleBackButton: DsPressable {
        id: back
        objectName: "_CircleBackButton"
        signal clicked()
        width: 40
        height: 40
        onTapped: back.clicked()
        ToolTip.visible: backHover.hovered
        ToolTip.text: "بازگشت"
        HoverHandler { id: backHover }
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: Qt.rgba(0, 0, 0, 0.45)
            AppIcon {
                anchors.centerIn: parent
                name: "arrow_forward"
                size: 22
                color: "white"
            }
        }
    }

    component PlaylistHeader: Item {
        id: header
        objectName: "_PlaylistHeader"
        property string title: ""
        property string kind: ""
        property string count: ""
        property string imageUrl: ""
        property real headerHeight: 240
        property real titleSize: 28
        property real padding: 16
        height: headerHeight
        clip: true

        Rectangle {
            anchors.fill: parent
            visible: header.imageUrl.length === 0
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#2A1A2E" }
                GradientStop { position: 1; color: "#0F0F14" }
            }
        }
        CustomCachedImage {
            objectName: "playlistHeaderImage"
            anchors.fill: parent
            visible: header.imageUrl.length > 0
            imageUrl: header.imageUrl
            tier: CachedImageRules.Hero
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0.04, 0.04, 0.04, 0.1) }
                GradientStop { position: 0.6; color: Qt.rgba(0.04, 0.04, 0.04, 0.55) }
                GradientStop { position: 1; color: "#0A0A0A" }
            }
        }
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: header.padding
            anchors.rightMargin: header.padding
            anchors.bottomMargin: 24
            spacing: 6
            // The kind, a bar, then the count: a dot between them would
            // read as a zero of the count.
            Row {
                objectName: "playlistSubtitle"
                width: parent.width
                spacing: 8
                Text {
                    objectName: "playlistKind"
                    text: header.kind
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.bold: true
                    color: "#E53935"
                }
                Rectangle {
                    visible: header.count.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1.5
                    height: 12
                    color: "#E53935"
                    opacity: 0.7
                }
                Text {
                    objectName: "playlistCount"
                    visible: header.count.length > 0
                    text: header.count
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.bold: true
                    color: "#E53935"
                }
            }
            Text {
                objectName: "playlistTitle"
                width: parent.width
                text: header.title
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: header.titleSize
                font.weight: Font.Black
                color: "white"
                maximumLineCount: 4
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    component PlaylistPosterCard: MovieCard {
        objectName: "_PlaylistPosterCard"
        imageUrl: item && item.posterUrl ? item.posterUrl : ""
        titlePlacement: "below"
        showImdb: item && item.imdb ? String(item.imdb).length > 0 : false
    }

    component PlaylistStateView: Item {
        id: state
        objectName: "_PlaylistStateView"
        property string icon: ""
        property string title: ""
        property string message: ""
        property string actionLabel: ""
        signal action()
        signal back()

        Column {
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 32)
            spacing: 12
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 88
                height: 88
                radius: 44
                color: Qt.rgba(0.83, 0.18, 0.18, 0.14)
                AppIcon {
                    anchors.centerIn: parent
                    name: state.icon
                    size: 40
                    color: "#D32F2F"
                }
            }
            Text {
                width: parent.width
                text: state.title
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.bold: true
                color: "white"
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Text {
                width: parent.width
                text: state.message
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: "#B3B3B3"
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            DsPressable {
                objectName: "playlistStateAction"
                anchors.horizontalCenter: parent.horizontalCenter
                width: actionText.implicitWidth + 40
                height: 44
                onTapped: state.action()
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: "#D32F2F"
                    Text {
                        id: actionText
                        anchors.centerIn: parent
                        text: state.actionLabel
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.bold: true
                        color: "white"
                    }
                }
            }
        }
        CircleBackButton {
            x: 16
            y: 8
            onClicked: state.back()
        }
    }

    component PlaylistLoadingView: Item {
        id: loading
        objectName: "_PlaylistLoadingView"
        property int columns: 2
        property real padding: 16
        property real headerHeight: 240
        signal back()
        readonly property real w: Math.min(width, 1400)
        readonly property int cols: columns
        readonly property real pad: padding
        readonly property real cellW: (w - 2 * pad - (cols - 1) * 12) / cols
        clip: true

        Column {
            width: loading.w
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Rectangle {
                width: parent.width
                height: loading.headerHeight
                color: "#17171B"
                SequentialAnimation on opacity {
                    loops: Animation.Infinite
                    NumberAnimation { from: 0.6; to: 1; duration: 700 }
                    NumberAnimation { from: 1; to: 0.6; duration: 700 }
                }
            }
            Grid {
                x: loading.pad
                columns: loading.cols
                rowSpacing: 16
                columnSpacing: 12
                Repeater {
                    model: loading.cols * 3
                    Rectangle {
                        width: loading.cellW
                        height: loading.cellW / 0.58
                        radius: 10
                        color: "#1C1C21"
                    }
                }
            }
        }
        CircleBackButton {
            x: 16
            y: 8
            onClicked: loading.back()
        }
    }
}
