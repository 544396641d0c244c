import QtQuick
import Lunaveo

// Muted explanatory text, at most six lines.
Text {
    width: parent ? parent.width : implicitWidth
    topPadding: 8
    bottomPadding: 8
    color: PlayerSettingsKit.muted
    font.pixelSize: 12
    wrapMode: Text.Wrap
    maximumLineCount: 6
    elide: Text.ElideRight
    horizontalAlignment: Text.AlignLeft
}
