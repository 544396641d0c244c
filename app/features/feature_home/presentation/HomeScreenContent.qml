import QtQuick
import Lunaveo

// The home tab: the skeleton while the home controller is missing or
// loading, the error view when a load failed with no row to show, otherwise
// the v2 content or the legacy column.
Item {
    id: content
    property QtObject homeController: null
    property bool useV2: true
    readonly property string state_: HomeViewRules.contentState(homeController !== null,
                                                               homeController ? homeController.status : 0,
                                                               homeController ? homeController.homeData.count > 0 : false,
                                                               useV2)

    Loader {
        anchors.fill: parent
        sourceComponent: content.state_ === "skeleton" ? skeleton
                         : content.state_ === "error" ? errorView
                         : content.state_ === "v2" ? v2Content : legacyColumn
    }

    Component {
        id: skeleton
        HomeShimmerContent {
            screenHeight: content.height
            screenWidth: content.width
        }
    }
    Component {
        id: errorView
        HomeV2ErrorView {
            onRetry: content.homeController.refresh()
        }
    }
    Component {
        id: v2Content
        HomeV2Content {
            homeController: content.homeController
        }
    }
    Component {
        id: legacyColumn
        HomeLegacyColumn {
            homeController: content.homeController
        }
    }
}
