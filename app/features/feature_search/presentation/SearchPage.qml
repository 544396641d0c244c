import QtQuick
import Lunaveo

// The search screen (the route "/search" and the home's search tab), right to
// left: the header with its search box, then one of five forms chosen from
// the search controller's state: the results' placeholder, the results, the
// suggestions, the recent searches or the explore grid. Until the app's
// start-up is done it shows a spinner.
Item {
    id: root
    objectName: "SearchPage"
    property var page: ({})
    readonly property color accent: "#D32F2F"
    readonly property QtObject search: searchState.controller
    // How far the active form has scrolled the header up.
    readonly property bool canGoBack: page && page.id > 0 && Router.depth > 1
    readonly property real headerShift: form.item && form.item.headerShift !== undefined ? form.item.headerShift : 0

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    SearchPageState {
        id: searchState
        page: root.page
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    TwoColourLoader {
        objectName: "searchStartupSpinner"
        anchors.centerIn: parent
        visible: !searchState.ready
        dotSize: 9
        firstColor: root.accent
        secondColor: "#59D0D0D0"
    }

    // A tap beside the controls takes the keyboard focus from the field.
    MouseArea {
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }

    Item {
        id: frame
        objectName: "searchFrame"
        visible: searchState.ready
        width: Math.min(parent.width, 1400)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        clip: true

        Loader {
            id: form
            objectName: "searchForm"
            anchors.fill: parent
            active: searchState.ready && root.search !== null
            sourceComponent: {
                switch (searchState.form) {
                case "loading": return loadingForm
                case "results": return resultsForm
                case "suggestions": return suggestionsForm
                case "recent": return recentForm
                default: return exploreForm
                }
            }
        }

        // One header for every form, so the field keeps its focus when the
        // form changes; scrolling forms move it up with their content.
        SearchHeader {
            id: pageHeader
            width: parent.width
            y: -root.headerShift
            pageState: searchState
            search: root.search
            accent: root.accent
            onChipTapped: (key, chip) => filterMenu.openAt(key, chip)
        }

        // Pushed as a page of its own (not the home's tab): a way back, in the
        // title's line at its end.
        AppBackButton {
            objectName: "searchBack"
            visible: root.canGoBack
            anchors.right: parent.right
            anchors.rightMargin: 22
            y: 20 - root.headerShift
            onBack: Router.back()
        }
    }

    SearchFilterMenu {
        id: filterMenu
        pageState: searchState
        accent: root.accent
    }

    Component {
        id: loadingForm
        Item {
            SearchShimmer {
                anchors.fill: parent
                anchors.topMargin: pageHeader.height
            }
        }
    }
    Component {
        id: resultsForm
        SearchResultsView {
            pageState: searchState
            search: root.search
            headerHeight: pageHeader.height
            accent: root.accent
            onChipTapped: (key, chip) => filterMenu.openAt(key, chip)
        }
    }
    Component {
        id: suggestionsForm
        SearchSuggestionsView {
            search: root.search
            headerHeight: pageHeader.height
            bottomSpace: searchState.bottomSpace
            accent: root.accent
        }
    }
    Component {
        id: recentForm
        SearchRecentView {
            pageState: searchState
            search: root.search
            headerHeight: pageHeader.height
            accent: root.accent
        }
    }
    Component {
        id: exploreForm
        SearchExploreView {
            search: root.search
            headerHeight: pageHeader.height
            bottomSpace: searchState.bottomSpace
            accent: root.accent
        }
    }
}
