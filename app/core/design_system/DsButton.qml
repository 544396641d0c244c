import QtQuick
import Lunaveo

// The app's button, in one of the DsButtonVariant looks: "primary" (filled),
// "secondary" (outlined) or "text" (the label alone), with an optional icon
// before its label, press feedback of 0.96 over
// 150 ms. A button without an action (`actionable` false) shows the disabled
// look and neither reacts nor shrinks.
DsPressable {
    id: button
    property string label: ""
    property string icon: ""
    // DsButtonVariant: "primary", "secondary" or "text".
    property string variant: "primary"
    property bool expand: false
    // An action is set: pressing runs clicked().
    property bool actionable: true
    property color accent: Theme.accent
    // The label's colour on a filled button.
    property color fillLabelColor: Theme.onAccent

    signal clicked()

    enabled: actionable
    implicitWidth: expand ? (parent ? parent.width : row.implicitWidth + 48) : row.implicitWidth + 48
    implicitHeight: row.implicitHeight + 24
    onTapped: button.clicked()

    readonly property color labelColor: {
        if (!actionable)
            return Qt.rgba(1, 1, 1, 0.38)
        return variant === "primary" ? fillLabelColor : accent
    }

    Rectangle {
        objectName: "buttonFace"
        anchors.fill: parent
        radius: 12
        color: {
            if (button.variant !== "primary")
                return "transparent"
            return button.actionable ? button.accent : Qt.rgba(1, 1, 1, 0.12)
        }
        border.width: button.variant === "secondary" ? 1 : 0
        border.color: button.actionable ? button.accent : Qt.rgba(1, 1, 1, 0.12)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            AppIcon {
                visible: button.icon.length > 0
                name: button.icon
                size: 20
                color: button.labelColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "buttonLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                font.family: DsTypography.labelLarge.font.family
                font.pixelSize: DsTypography.labelLarge.size
                font.weight: button.variant === "primary" ? Font.Bold : Font.DemiBold
                color: button.labelColor
            }
        }
    }
}
