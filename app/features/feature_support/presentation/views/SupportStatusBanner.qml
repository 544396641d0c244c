import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lunaveo

// The ticket's state above the conversation: the hand-over notice once a
// person has the ticket, else the offer to talk to one while the server
// suggests it and no answer is being typed. Nothing in legacy mode.
Item {
    id: banner
    property SupportPageController chat: null

    readonly property string kind: !chat || !chat.v2Mode ? ""
                                  : chat.escalated ? "escalated"
                                  : !chat.escalateSuggested ? ""
                                  : chat.bannerTyping ? "" : "suggestion"

    objectName: "supportStatusBanner"
    visible: kind !== ""
    implicitHeight: visible ? strip.implicitHeight + 16 : 0

    component Banner: Rectangle {
        id: bannerStrip
        property string icon
        property string text
        property color tint
        property string buttonLabel
        property bool buttonEnabled: true
        signal pressed()

        implicitHeight: Math.max(44, row.implicitHeight + 16)
        radius: 12
        color: tint
        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 8
            spacing: 10
            AppIcon { name: bannerStrip.icon; size: 20; color: Theme.accent }
            Text {
                Layout.fillWidth: true
                text: bannerStrip.text
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.text
            }
            Button {
                objectName: "bannerButton"
                visible: bannerStrip.buttonLabel !== ""
                enabled: bannerStrip.buttonEnabled
                text: bannerStrip.buttonLabel
                font.family: Theme.fontFamily
                font.pixelSize: 13
                flat: true
                onClicked: bannerStrip.pressed()
            }
        }
    }

    Banner {
        id: strip
        objectName: banner.kind === "escalated" ? "handOverNotice" : "suggestionBanner"
        x: 12
        y: 8
        width: banner.width - 24
        icon: banner.kind === "escalated" ? "support_agent" : "info"
        text: banner.kind === "escalated" ? "درخواست شما برای پشتیبان انسانی ثبت شد."
                                           : (banner.chat ? banner.chat.humanAgentSuggestion : "")
        tint: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.10)
        buttonLabel: banner.kind !== "suggestion" ? ""
                     : banner.chat.escalateStatus === PageStatus.PageStatus.loading ? "در حال اتصال..." : "صحبت با پشتیبان"
        buttonEnabled: banner.chat !== null && banner.chat.escalateStatus !== PageStatus.PageStatus.loading
        onPressed: banner.chat.escalateToHuman()
    }
}
