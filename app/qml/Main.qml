import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The application shell: the navigation stack rendered from the router.
Rectangle {
    id: root
    color: "#0A0A0A"

    function componentFor(screen) {
        var component = Qt.createComponent("qrc:/Lunaveo/qml/" + screen + ".qml")
        if (component.status !== Component.Ready)
            component = Qt.createComponent("qrc:/Lunaveo/qml/RoutePlaceholder.qml")
        return component
    }

    StackView {
        id: stack
        anchors.fill: parent
        visible: FirstFrameGate.released

        pushEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 280 } }
        pushExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 1; duration: 280 } }
        popEnter: Transition { NumberAnimation { property: "opacity"; from: 1; to: 1; duration: 280 } }
        popExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 280 } }
        replaceEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 280 } }
        replaceExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 280 } }
    }

    Connections {
        target: Router
        function onPushed(page) { stack.push(root.componentFor(page.screen), { page: page }) }
        function onReplaced(page) { stack.replace(root.componentFor(page.screen), { page: page }) }
        function onResetTo(page) {
            stack.clear(StackView.Immediate)
            stack.push(root.componentFor(page.screen), { page: page }, StackView.Immediate)
        }
        function onPopped() { stack.pop() }
    }
}
