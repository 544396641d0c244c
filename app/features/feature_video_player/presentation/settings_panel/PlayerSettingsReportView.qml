import QtQuick
import QtQuick.Controls
import Lunaveo

// What is wrong with the playback: the categories to tick (ticked ones in
// red), an optional note, and the send button at the bottom.
PlayerSettingsPageShell {
    id: view
    property PlayerSettingsHostState host: null

    PlayerSettingsReportViewState {
        id: report
        host: view.host
    }
    Repeater {
        model: report.categories
        delegate: DsPressable {
            required property var model
            objectName: "report-" + model.value
            width: parent ? parent.width : 0
            height: 44
            pressedScale: 0.98
            Accessible.role: Accessible.CheckBox
            Accessible.name: model.label
            Accessible.checked: model.selected
            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                PlayerIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: model.selected ? "check_box" : "check_box_outline_blank"
                    size: 22
                    color: model.selected ? PlayerSettingsKit.accent : PlayerSettingsKit.muted
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.label
                    color: "white"
                    font.pixelSize: 14
                }
            }
            onTapped: report.toggle(model.value)
        }
    }
    Item { width: 1; height: 12 }
    TextArea {
        id: note
        objectName: "reportNote"
        width: parent.width
        height: Math.min(implicitHeight, 6 * 20 + topPadding + bottomPadding)
        placeholderText: "توضیح اختیاری..."
        placeholderTextColor: PlayerSettingsKit.muted
        text: report.note
        onTextChanged: report.note = text
        color: "white"
        font.pixelSize: 14
        wrapMode: TextArea.Wrap
        horizontalAlignment: TextEdit.AlignLeft
        background: Rectangle { radius: 12; color: "#14FFFFFF" }
    }
    footer: Item {
        implicitHeight: 72
        PlayerSettingsFilledButton {
            objectName: "reportSend"
            anchors.fill: parent
            anchors.margins: 16
            anchors.topMargin: 8
            enabled: !report.sending
            text: report.sending ? "در حال ارسال..." : "ارسال گزارش"
            onTapped: report._send()
        }
    }
}
