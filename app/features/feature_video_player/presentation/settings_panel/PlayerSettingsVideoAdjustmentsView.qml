import QtQuick
import Lunaveo

// Brightness, contrast and saturation of the picture, continuous, and a
// reset to the neutral picture; the done bar closes the panel.
PlayerSettingsPageShell {
    id: view
    property PlayerSettingsHostState host: null
    readonly property var display: host ? host.display : null

    component LabelledSlider: Column {
        id: labelled
        property string label: ""
        property real value: 0
        property real from: 0
        property real to: 1
        signal moved(real value)
        width: parent ? parent.width : 0
        Text {
            width: parent.width
            topPadding: 8
            text: labelled.label
            color: "white"
            font.pixelSize: 14
            horizontalAlignment: Text.AlignLeft
        }
        PlayerSettingsSlider {
            objectName: "adjust-" + labelled.label
            width: parent.width
            from: labelled.from
            to: labelled.to
            value: labelled.value
            onMoved: labelled.moved(value)
        }
    }

    LabelledSlider {
        label: "روشنایی"
        from: -0.8
        to: 0.8
        value: view.display ? view.display.brightness : 0
        onMoved: (value) => view.display.setBrightness(value)
    }
    LabelledSlider {
        label: "کنتراست"
        from: 0.5
        to: 2
        value: view.display ? view.display.contrast : 1
        onMoved: (value) => view.display.setContrast(value)
    }
    LabelledSlider {
        label: "اشباع"
        from: 0
        to: 2
        value: view.display ? view.display.saturation : 1
        onMoved: (value) => view.display.setSaturation(value)
    }
    DsPressable {
        objectName: "adjustmentsReset"
        anchors.left: parent.left
        width: resetText.implicitWidth + 24
        height: 44
        Text {
            id: resetText
            anchors.centerIn: parent
            text: "بازنشانی"
            color: PlayerSettingsKit.accent
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        // The three setters in this order, each saved and told.
        onTapped: {
            view.display.setBrightness(0)
            view.display.setContrast(1)
            view.display.setSaturation(1)
        }
    }
    footer: PlayerSettingsDoneBar { onConfirmed: view.host._closeAll() }
}
