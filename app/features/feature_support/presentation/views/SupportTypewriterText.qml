import QtQuick
import Lunaveo

// An answer typed out word by word (45 ms a word), with a blinking cursor
// while words remain; `done` comes after the frame that follows the last
// step.
Item {
    id: typewriter
    property string text
    property color color: "white"
    property string linkColour
    property bool active: true
    signal progress()
    signal done()

    implicitHeight: shown.implicitHeight

    SupportTypewriter {
        id: steps
        text: typewriter.text
        speedMs: 45
        onProgressed: typewriter.progress()
        onCompleted: Qt.callLater(function() { typewriter.done() })
    }
    onActiveChanged: if (active) steps.start()
    Component.onCompleted: if (active) steps.start()

    Text {
        id: shown
        objectName: "typedText"
        width: typewriter.width
        text: SupportText.markup(steps.shownText, typewriter.linkColour)
        textFormat: Text.StyledText
        linkColor: typewriter.linkColour
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: 15
        lineHeight: 1.45
        color: typewriter.color
        onLinkActivated: function(link) { SupportText.openLink(link) }
    }
    TypingCursor {
        visible: steps.typing
        x: shown.contentWidth < shown.width ? shown.width - shown.contentWidth - width - 2 : 0
        anchors.bottom: shown.bottom
        color: typewriter.color
    }

    component TypingCursor: Text {
        id: cursor
        text: "|"
        font.pixelSize: 15
        font.weight: Font.Light
        color: "white"
        property bool lit: true
        opacity: lit ? 0.85 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
        Timer {
            interval: 480
            repeat: true
            running: cursor.visible
            onTriggered: cursor.lit = !cursor.lit
        }
    }
}
