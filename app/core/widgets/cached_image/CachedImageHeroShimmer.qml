import QtQuick
import Lunaveo

// The hero tier's placeholder: a panel with an outlined picture icon under a
// sweeping shimmer.
Rectangle {
    id: view
    property bool dark: Theme.dark
    property color baseColor: "transparent"
    readonly property color base: baseColor.a > 0 ? baseColor : (dark ? "#424242" : "#E0E0E0")
    readonly property color highlight: dark ? "#616161" : "#F5F5F5"

    color: dark ? "#424242" : "#E0E0E0"
    clip: true

    AppIcon {
        anchors.centerIn: parent
        name: "image"
        size: 40
        color: view.dark ? "#757575" : "#BDBDBD"
    }
    Rectangle {
        id: sweep
        width: view.width
        height: view.height
        x: -view.width
        opacity: 0.6
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.5; color: view.highlight }
            GradientStop { position: 1; color: "transparent" }
        }
        NumberAnimation on x {
            from: -view.width
            to: view.width
            duration: 1500
            loops: Animation.Infinite
            running: view.visible
        }
    }
}
