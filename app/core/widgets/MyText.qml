import QtQuick
import Lunaveo

// The app's text in its display font "peyda". Without a colour it takes the
// theme's body text colour; without `maxLines` it wraps without limit.
Text {
    id: myText
    property real size: 14
    property int fontWeight: Font.Normal
    property int textAlign: Text.AlignRight
    property int maxLines: 0
    property int overflow: Text.ElideRight
    // Text shadows: a list of {color}; the first one is drawn.
    property var shadows: null

    color: Theme.bodyMedium.color
    font.family: Theme.designFontFamily
    font.pixelSize: size
    font.weight: fontWeight
    // The alignment is the side on screen: a mirrored (right-to-left)
    // layout mirrors a text's alignment, so left and right are swapped
    // beforehand to keep "right" on the right.
    horizontalAlignment: {
        if (!LayoutMirroring.enabled)
            return textAlign
        if (textAlign === Text.AlignRight)
            return Text.AlignLeft
        if (textAlign === Text.AlignLeft)
            return Text.AlignRight
        return textAlign
    }
    wrapMode: Text.WordWrap
    maximumLineCount: maxLines > 0 ? maxLines : 2147483647
    elide: maxLines > 0 ? overflow : Text.ElideNone
    style: shadows && shadows.length > 0 ? Text.Raised : Text.Normal
    styleColor: shadows && shadows.length > 0 ? shadows[0].color : "transparent"
    textFormat: Text.PlainText
}
