import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The feedback text area: hint "لطفا وارد نمایید", at least `minLines`
// lines, growing up to `maxLines` (0: without limit).
TextArea {
    id: area
    property real fontSize: 14
    property int minLines: 3
    property int maxLines: 0
    readonly property string hintPrefix: "لطفا "
    readonly property real lineStep: fontSize * 1.6

    objectName: "criticismText"
    // Persian text from the right, whatever the surrounding layout.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    placeholderText: hintPrefix + "وارد نمایید"
    font.family: "vazir"
    font.pixelSize: fontSize
    color: "white"
    wrapMode: TextEdit.Wrap
    horizontalAlignment: TextEdit.AlignRight
    padding: 14
    height: {
        const least = minLines * lineStep + 2 * padding
        const most = maxLines > 0 ? maxLines * lineStep + 2 * padding : Infinity
        return Math.min(Math.max(implicitHeight, least), most)
    }
    background: Rectangle {
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.05)
        border.color: area.activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.12)
    }
}
