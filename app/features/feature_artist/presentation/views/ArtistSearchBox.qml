import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The artist list's search field: every keystroke searches; the close
// button (while active with text) clears it. Its text is the controller's,
// so it is still there when the list opens again.
Rectangle {
    id: box
    objectName: "ArtistSearchBox"
    height: 48
    radius: 15
    color: "#1E1F25"
    border.color: field.activeFocus ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(1, 1, 1, 0.1)

    AppIcon {
        id: searchIcon
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 22
        color: "#B3B3B3"
    }
    TextField {
        id: field
        objectName: "artistSearchField"
        anchors.right: searchIcon.left
        anchors.left: clearButton.visible ? clearButton.right : parent.left
        anchors.margins: 6
        anchors.verticalCenter: parent.verticalCenter
        text: ArtistListController.fieldText
        placeholderText: "  جستجو نمایید"
        placeholderTextColor: "#8A8A8A"
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 15
        horizontalAlignment: TextInput.AlignRight
        background: null
        onTextEdited: ArtistListController.searchEdited(text)
        onAccepted: ArtistListController.searchSubmitted(text)
        TapHandler {
            onTapped: {
                field.forceActiveFocus()
                field.cursorPosition = ArtistListController.searchTapped(field.cursorPosition, field.selectionStart,
                                                                         field.selectionEnd, field.length)
            }
        }
    }
    AppIcon {
        id: clearButton
        objectName: "artistSearchClear"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: ArtistListController.searchActive && field.text.length > 0
        name: "close"
        size: 20
        color: "white"
        TapHandler { onTapped: ArtistListController.clearSearch() }
    }
}
