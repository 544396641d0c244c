import QtQuick
import Lunaveo

// The title page of "/detail/:tag": its own controller pair, the loading
// view, the error view or the title in one of three arrangements by the
// window's width, the back control on top, and Alt with an arrow to walk the
// titles opened inside the page.
Rectangle {
    id: root
    property var page: ({})
    readonly property alias controller: pageController
    readonly property alias actions: pageActions
    readonly property string widthClass: DetailPageLogic.widthClass(width)
    readonly property bool loading: pageController.status === PageStatus.PageStatus.loading
    readonly property bool failed: pageController.status === PageStatus.PageStatus.error

    objectName: "detailPage"
    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    DetailPageController {
        id: pageController
        page: root.page
    }
    DetailPageActions {
        id: pageActions
        controller: pageController
    }

    // A step is taken, and the key consumed, only when it is allowed.
    Keys.onPressed: (event) => {
        event.accepted = false
        if (!(event.modifiers & Qt.AltModifier))
            return
        if (event.key === Qt.Key_Left && pageController.canGoBack()) {
            pageController.showPreviousTitle()
            event.accepted = true
        } else if (event.key === Qt.Key_Right && pageController.canGoForward()) {
            pageController.showNextTitle()
            event.accepted = true
        }
    }

    Loader {
        id: body
        anchors.fill: parent
        sourceComponent: root.loading ? loadingView : (root.failed ? errorView : layoutView)
    }

    Component {
        id: loadingView
        DetailPageLoadingView {
            width: root.width
            height: root.height
            posterUrl: DetailPageLogic.loadingPoster(root.widthClass, pageController.placeholder, pageController.tag)
            heroTag: pageController.heroTag
        }
    }

    Component {
        id: errorView
        Item {
            objectName: "detailErrorView"
            Column {
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 12
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "error_outline"
                    size: root.widthClass === "desktop" ? 100 : (root.widthClass === "tablet" ? 80 : root.width / 4)
                    color: Theme.error
                }
                MyText {
                    width: parent.width
                    text: "خطا"
                    size: 22
                    fontWeight: Font.Bold
                    color: Theme.text
                    textAlign: Text.AlignHCenter
                }
                MyText {
                    width: parent.width
                    text: "مشکلی در ارتباط با سرور پیش آمده است"
                    size: 15
                    color: Theme.secondaryText
                    textAlign: Text.AlignHCenter
                }
            }
        }
    }

    Component {
        id: layoutView
        ResponsiveDetailLayout {
            id: shown
            controller: pageController
            actions: pageActions
            heroTag: pageController.heroTag
            widthClass: root.widthClass
            opacity: 0
            Component.onCompleted: {
                if (AppMotion.reduceMotion)
                    opacity = 1
                else
                    fadeIn.start()
            }
            NumberAnimation {
                id: fadeIn
                target: shown
                property: "opacity"
                from: 0
                to: 1
                duration: 260
                easing.type: Easing.OutCubic
            }
        }
    }

    // Back control over the top corner: the start corner on desktop (left in
    // the page's mirrored layout counts from the left edge), the right one on
    // tablet and phone.
    AppBackButton {
        id: back
        objectName: "detailBack"
        y: root.widthClass === "desktop" ? 40 : (root.widthClass === "tablet" ? 35 : 30)
        x: root.widthClass === "desktop" ? 40 : root.width - width - (root.widthClass === "tablet" ? 30 : 20)
        LayoutMirroring.enabled: false
        onBack: Router.back()
    }
}
