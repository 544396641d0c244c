import QtQuick
import Lunaveo

// The legacy home tab: one scrolling column of the update notice (when the
// layout's version is newer than this build), the classic rows and, for a
// signed-in legacy user, the genre strip. The classic row views and the
// genre strip join through their own parts; until then the column holds the
// notice and the pull-to-load footer.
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
    model: 0
    header: Column {
        width: column.width
        UpdateWidget {
            visible: column.updateDue
            width: parent.width
        }
    }
    footer: RefreshCustomWidget {
        width: column.width
        status: column.homeController && column.homeController.isLoadingMore ? 2
                : column.homeController && !column.homeController.canLoadMore ? 4 : 0
    }
    onAtYEndChanged: {
        if (atYEnd && homeController && homeController.canLoadMore && homeController.status !== PageStatus.loading && homeController.status !== PageStatus.empty)
            homeController.loadMore()
    }
    onDragEnded: {
        if (contentY - originY < -80 - topMargin && homeController)
            homeController.refresh()
    }
}
