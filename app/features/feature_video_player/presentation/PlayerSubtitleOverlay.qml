import QtQuick
import Lunaveo

// The engine's current cue drawn in the viewer's style: cleaned of
// promotional lines, right to left when it holds Arabic-script letters (or
// when forced), placed by the vertical-position setting.
Item {
    id: overlay
    property var engine: null
    property var settings: null
    readonly property string cue: engine ? PlayerViewHelpers.cueText(engine.subtitleText) : ""
    readonly property bool rightToLeft: settings && settings.subtitleForceRtl || PlayerViewHelpers.isRightToLeft(cue)

    visible: settings !== null && settings.subtitleEnabled && cue.length > 0 && height > 0

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: overlay.settings ? PlayerViewHelpers.subtitleBottomOffset(overlay.settings.subtitleVerticalPosition,
                                                                                        overlay.height) : 8
        width: Math.min(cueText.implicitWidth + 16, overlay.width - 32)
        height: cueText.implicitHeight + 6
        radius: 4
        color: overlay.settings && overlay.settings.subtitleBackgroundDark ? "#8C000000" : "transparent"
        Text {
            id: cueText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, overlay.width - 48)
            text: overlay.cue
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            LayoutMirroring.enabled: overlay.rightToLeft
            color: overlay.settings ? overlay.settings.subtitleColor : "white"
            font.pixelSize: overlay.settings ? overlay.settings.subtitleFontSize : 18
            font.weight: Font.DemiBold
            style: overlay.settings && overlay.settings.subtitleShadow ? Text.Raised : Text.Normal
            styleColor: "#E6000000"
        }
    }
}
