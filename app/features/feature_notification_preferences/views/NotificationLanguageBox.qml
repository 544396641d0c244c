import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The notification language drop-down: "fa" shown as فارسی, "en" as English.
Column {
    id: box
    property string language: "fa"
    property bool busy: false
    signal chosen(string language)

    readonly property var codes: ["fa", "en"]
    spacing: 6
    MyText { width: parent.width; text: "زبان اعلان"; color: Qt.rgba(1, 1, 1, 0.7); size: 10 }
    ComboBox {
        id: combo
        objectName: "languageBox"
        width: parent.width
        enabled: !box.busy
        model: ["فارسی", "English"]
        currentIndex: Math.max(0, box.codes.indexOf(box.language))
        font.family: Theme.fontFamily
        font.pixelSize: 14
        onActivated: (index) => box.chosen(box.codes[index])
    }
}
