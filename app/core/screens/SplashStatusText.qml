import QtQuick
import Lunaveo

// A line of status text whose changes cross-fade over 200 ms: the old text
// fades out while the new one fades in.
Item {
    id: status
    property string text: ""
    property font font: Theme.bodyMedium.font
    property color color: Theme.secondaryText
    property int maximumLineCount: 2
    property int horizontalAlignment: Text.AlignHCenter

    implicitWidth: current.implicitWidth
    implicitHeight: Math.max(current.implicitHeight, previous.implicitHeight)

    // The text now shown, for tests and accessibility.
    readonly property string shownText: current.text

    onTextChanged: {
        if (current.text === text)
            return
        previous.text = current.text
        current.text = text
        crossFade.restart()
    }
    Component.onCompleted: current.text = text

    Text {
        id: previous
        width: status.width
        opacity: 0
        font: status.font
        color: status.color
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        maximumLineCount: status.maximumLineCount
        horizontalAlignment: status.horizontalAlignment
        textFormat: Text.PlainText
    }
    Text {
        id: current
        objectName: "statusText"
        width: status.width
        font: status.font
        color: status.color
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        maximumLineCount: status.maximumLineCount
        horizontalAlignment: status.horizontalAlignment
        textFormat: Text.PlainText
    }

    ParallelAnimation {
        id: crossFade
        NumberAnimation { target: previous; property: "opacity"; from: 1; to: 0; duration: AppMotion.duration(200) }
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: AppMotion.duration(200) }
    }
}
