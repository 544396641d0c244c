import QtQuick
import Lunaveo

// A labelled text field of the profile completion with its icon; a read-only
// one is greyed and, for numbers, runs left to right keeping digits only.
Column {
    id: field
    property string label: ""
    property string icon: ""
    property string text: ""
    property bool readOnly: false
    property bool leftToRight: false
    signal edited(string value)

    spacing: 8

    Text {
        width: field.width
        text: field.label
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: Theme.secondaryText
    }
    Rectangle {
        width: field.width
        height: 52
        radius: Theme.inputRadius
        color: field.readOnly ? Qt.rgba(1, 1, 1, 0.04) : Theme.raisedSurface
        border.width: input.activeFocus ? 2 : 1
        border.color: input.activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.16)
        opacity: field.readOnly ? 0.7 : 1
        AppIcon {
            id: glyph
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            name: field.icon
            size: 22
            color: Theme.secondaryText
        }
        TextInput {
            id: input
            objectName: "input"
            anchors.left: glyph.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: field.text
            readOnly: field.readOnly
            activeFocusOnPress: !field.readOnly
            // Tab walks the form's fields.
            activeFocusOnTab: !field.readOnly
            font.family: Theme.fontFamily
            font.pixelSize: 16
            color: field.readOnly ? Theme.secondaryText : Theme.text
            clip: true
            selectByMouse: !field.readOnly
            // A number reads left to right, against the page's direction
            // (the page mirrors the alignment).
            horizontalAlignment: field.leftToRight ? TextInput.AlignRight : TextInput.AlignLeft
            onTextEdited: field.edited(text)
        }
    }
}
