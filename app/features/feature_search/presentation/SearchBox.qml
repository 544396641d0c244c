import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The search page's field: the search controller's text (the home's wide
// field edits the same text), the search icon before it and, with text, a
// clear button after it. Each edit asks for suggestions; Enter searches.
// Anchored left to right; the page's mirroring puts the start on the right.
Rectangle {
    id: box
    objectName: "searchBox"
    property QtObject search: null
    property SearchPageState pageState: null
    readonly property alias field: field

    height: 54
    radius: 14
    color: "#17181D"
    border.width: field.activeFocus ? 1 : 0
    border.color: Qt.rgba(1, 1, 1, 0.18)

    AppIcon {
        id: searchIcon
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 22
        color: "#9A9DA8"
    }
    TextField {
        id: field
        objectName: "search_page_field"
        anchors.left: searchIcon.right
        anchors.leftMargin: 10
        anchors.right: clear.visible ? clear.left : parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: "جستجوی فیلم، سریال یا بازیگر"
        placeholderTextColor: "#6B6E78"
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 15
        // Mirrored: the text starts at the right.
        horizontalAlignment: TextInput.AlignLeft
        inputMethodHints: Qt.ImhNoPredictiveText
        background: null
        Component.onCompleted: {
            if (box.search)
                text = box.search.text
        }
        onTextEdited: {
            if (!box.search)
                return
            box.search.setTextWithCursor(text, cursorPosition)
            box.search.loadSuggestions(text)
        }
        onAccepted: {
            if (box.search)
                box.search.submitSearch()
        }
        onActiveFocusChanged: {
            if (box.pageState)
                box.pageState.fieldFocusChanged(activeFocus)
        }
        Connections {
            target: box.search
            function onSearchInputChanged() {
                if (field.text !== box.search.text) {
                    field.text = box.search.text
                    field.cursorPosition = box.search.cursorPosition
                }
            }
        }
    }
    ToolButton {
        id: clear
        objectName: "searchClearButton"
        visible: box.search !== null && box.search.text.trim().length > 0
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        contentItem: AppIcon { name: "close"; size: 20; color: "#9A9DA8" }
        background: null
        onClicked: box.search.clearSearchInput()
    }
}
