import QtQuick
import Lunaveo

// Six code cells, left to right. Typing or pasting fills them (Persian and
// Arabic-Indic digits arrive as ASCII digits, anything else is dropped);
// filling the sixth emits completed(code), and Enter emits submitted() for
// the five-digit codes that never fill it.
Item {
    id: field
    property string code: ""
    property real availableWidth: 400
    // The cells' sizes: the sign-in code by default; the television code
    // sets its own.
    property real minCell: 30
    property real maxCell: 56
    property real cellGap: 8
    property real widthReserve: 40
    property real digitRatio: 0.45
    property real minDigit: 0
    property real maxDigit: 1000
    property color focusColor: Theme.accent
    readonly property real cellSize: availableWidth > 0
                                     ? Math.max(minCell, Math.min(maxCell, (availableWidth - widthReserve) / 6)) : 52
    signal completed(string code)
    signal submitted()

    function clear() {
        input.text = ""
        field.code = ""
    }
    function focusInput() { input.forceActiveFocus() }
    // Fills the cells from outside (a scanned code), without completed().
    function setCode(text) {
        input.text = text.substring(0, 6)
        field.code = input.text
    }

    implicitWidth: cellSize * 6 + cellGap * 5
    implicitHeight: cellSize
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    TextInput {
        id: input
        objectName: "codeInput"
        width: 1
        height: 1
        opacity: 0
        inputMethodHints: Qt.ImhDigitsOnly
        Keys.onReturnPressed: field.submitted()
        Keys.onEnterPressed: field.submitted()
        onTextEdited: {
            const filtered = PersianToEnglishFormatter.filterEdit(text, cursorPosition)
            const digits = filtered.text.substring(0, 6)
            if (digits !== text) {
                text = digits
                cursorPosition = Math.min(filtered.cursor, digits.length)
            }
            const wasComplete = field.code.length === 6
            field.code = digits
            if (digits.length === 6 && !wasComplete)
                field.completed(digits)
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: field.cellGap
        Repeater {
            model: 6
            delegate: Rectangle {
                id: cell
                objectName: "codeCell" + index
                readonly property string digit: index < field.code.length ? field.code.charAt(index) : ""
                readonly property bool current: input.activeFocus && index === Math.min(field.code.length, 5)
                width: field.cellSize
                height: field.cellSize
                radius: 12
                color: Theme.raisedSurface
                border.width: current ? 2 : 1
                border.color: current ? field.focusColor : (digit !== "" ? Qt.rgba(1, 1, 1, 0.4) : Qt.rgba(1, 1, 1, 0.16))
                Text {
                    id: digitText
                    anchors.centerIn: parent
                    text: cell.digit
                    font.family: Theme.fontFamily
                    font.pixelSize: Math.max(field.minDigit, Math.min(field.maxDigit, field.cellSize * field.digitRatio))
                    font.weight: Font.Bold
                    color: Theme.text
                    onTextChanged: if (text !== "") pop.restart()
                    NumberAnimation on scale {
                        id: pop
                        running: false
                        from: 0.6
                        to: 1
                        duration: 180
                        easing.type: Easing.InQuad
                    }
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        onClicked: input.forceActiveFocus()
    }
}
