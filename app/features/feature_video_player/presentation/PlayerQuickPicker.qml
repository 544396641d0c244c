import QtQuick
import QtQuick.Controls
import Lunaveo

// A control-bar button that opens a short list of choices floating above
// itself, on the window's overlay with a faint barrier. One list at a time:
// while it is open a further tap opens nothing. Choosing an option closes
// the list first, then reports the option's value.
PlayerIconButton {
    id: picker
    property string title: ""
    // A list model with the roles value, label and subtitle.
    property var options: []
    property var selected: undefined
    property string footerLabel: ""
    property string footerIcon: ""
    property var overlay: null
    // A list of this picker is open.
    property bool open: false
    // The open list's dialog (null while closed).
    property var dialog: null

    signal optionSelected(var value)
    signal footer()

    onTapped: _openPicker()

    // What had the keyboard focus while the list was opened.
    property Item _focusBefore: null

    // Answers whether a list was opened.
    function _openPicker() {
        if (open || width <= 0 || height <= 0 || !Window.window)
            return false
        open = true
        _focusBefore = Window.activeFocusItem
        var title = picker.title
        var options = picker.options
        var selected = picker.selected
        var footerLabel = picker.footerLabel
        var footerIcon = picker.footerIcon
        if (overlay)
            overlay.showControlsBriefly()
        var topLeft = picker.mapToItem(null, 0, 0)
        var geometry = PlayerViewHelpers.pickerGeometry(Window.window.width, Window.window.height,
                                                        Qt.rect(topLeft.x, topLeft.y, width, height))
        var made = dialogComponent.createObject(Overlay.overlay, {
            title: title, options: options, selected: selected,
            footerLabel: footerLabel, footerIcon: footerIcon, geometry: geometry
        })
        if (!made) {
            _closed()
            return false
        }
        dialog = made
        made.open()
        return true
    }

    function _closed() {
        open = false
        dialog = null
        // The keys go back to where they went before the list (the page's
        // own keys), not to the window's root.
        var before = _focusBefore
        _focusBefore = null
        if (before)
            before.forceActiveFocus()
        if (overlay)
            overlay.showControlsBriefly()
    }

    Component {
        id: dialogComponent
        Popup {
            id: popup
            property string title: ""
            property var options: []
            property var selected: undefined
            property string footerLabel: ""
            property string footerIcon: ""
            property var geometry: ({ left: 0, bottom: 0, width: 0, maxHeight: 0 })
            // What to report once the list has gone.
            property var after: null

            parent: Overlay.overlay
            x: 0
            y: 0
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            padding: 0
            modal: true
            dim: false
            // The open list takes the keys: Escape closes it.
            focus: true
            closePolicy: Popup.CloseOnEscape
            enter: Transition {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
            }
            // The barrier: black at 18 %, a tap on it closes the list.
            background: Rectangle {
                color: "#2E000000"
                Accessible.role: Accessible.Button
                Accessible.name: "بستن"
                TapHandler { onTapped: popup.close() }
            }
            contentItem: Item {
                PlayerQuickPickerPanel {
                    id: panel
                    objectName: "quickPickerPanel"
                    x: popup.geometry.left
                    y: parent.height - popup.geometry.bottom - height
                    width: popup.geometry.width
                    maxHeight: popup.geometry.maxHeight
                    title: popup.title
                    options: popup.options
                    selected: popup.selected
                    footerLabel: popup.footerLabel
                    footerIcon: popup.footerIcon
                    onCloseRequested: popup.close()
                    onRowTapped: (value) => { popup.after = function() { picker.optionSelected(value) }; popup.close() }
                    onFooterTapped: { popup.after = function() { picker.footer() }; popup.close() }
                }
            }
            onClosed: {
                var after = popup.after
                picker._closed()
                if (after)
                    after()
                popup.destroy()
            }
        }
    }
}
