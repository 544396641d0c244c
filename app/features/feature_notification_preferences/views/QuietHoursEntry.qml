import QtQuick
import Lunaveo

// The quiet hours as one tappable line: the start, " تا " and the end, the
// times written left to right.
Rectangle {
    id: entry
    property string start: ""
    property string end: ""
    property string icon: "access_time"
    signal tapped()

    objectName: "quietHoursEntry"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    implicitHeight: 52
    radius: 12
    color: "#1A1A25"
    AppIcon {
        id: glyph
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        name: entry.icon
        size: 20
        color: "#EE197B"
    }
    MyText {
        objectName: "quietHoursText"
        anchors.left: glyph.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        // Each time is isolated left to right inside the right-to-left line
        // (the marks made at run time: as literals the compiled view would
        // carry lone direction marks in its generated source).
        readonly property string isolateStart: String.fromCharCode(0x2066)
        readonly property string isolateEnd: String.fromCharCode(0x2069)
        text: isolateStart + entry.start + isolateEnd + " تا " + isolateStart + entry.end + isolateEnd
        color: "white"
        size: 12
    }
    TapHandler { onTapped: entry.tapped() }
}
