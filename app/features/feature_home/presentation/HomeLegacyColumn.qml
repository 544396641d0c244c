import QtQuick
import Lunaveo

// The legacy home tab: one scrolling column of the update notice (when the
// layout's version is newer than this build), the classic rows and, for a
// signed-in legacy user, the genre strip. Each row's view comes from the
// classic rows by its view name; a row without cards, or whose view is not
// part of this build, takes no room.
ListView {
    id: column
    objectName: "homeLegacyColumn"
    property QtObject homeController: null
    readonly property bool updateDue: homeController ? HomeViewRules.legacyUpdateDue(homeController.homeSettingVersion) : false

    clip: true
    // Right to left, as the rest of the app outside the v2 home body.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    topMargin: 64
    boundsBehavior: Flickable.DragAndOvershootBounds
    model: homeController ? homeController.homeData : null
    delegate: Loader {
        required property string viewName
        required property int itemCount
        required property int index
        required property var model
        readonly property string view: HomeViewRules.classicRowView(viewName, itemCount)
        width: column.width
        height: active && item ? item.implicitHeight : 0
        active: view.length > 0
        source: view
        onLoaded: {
            item.row = model
            item.rowIndex = index
            item.homeController = column.homeController
        }
    }
    header: Column {
        width: column.width
        UpdateWidget {
            visible: column.updateDue
            width: parent.width
        }
    }
    footer: Column {
        width: column.width
        Loader {
            readonly property string view: HomeViewRules.classicGenreStripView()
            width: parent.width
            height: active && item ? item.implicitHeight : 0
            active: view.length > 0
            source: view
            onLoaded: item.homeController = column.homeController
        }
        RefreshCustomWidget {
            width: parent.width
        status: column.homeController && column.homeController.isLoadingMore ? 2
                : column.homeController && !column.homeController.canLoadMore ? 4 : 0
        }
    }
    onAtYEndChanged: {
        if (atYEnd && homeController && homeController.canLoadMore && homeController.status !== PageStatus.PageStatus.loading && homeController.status !== PageStatus.PageStatus.empty)
            homeController.loadMore()
    }
    HomePullRefreshIndicator {
        parent: column
        anchors.horizontalCenter: parent.horizontalCenter
        topInset: column.topMargin
        pull: Math.max(0, column.originY - column.contentY - column.topMargin)
    }
    onDragEnded: {
        if (contentY - originY < -80 - topMargin && homeController)
            homeController.refresh()
    }
}
