import QtQuick
import Lunaveo

// In place of the composer when no message may be sent: why, and the two
// ways out (the AI-token packages only with `showBuyTokens`, and the plans).
Rectangle {
    id: panel
    property bool showBuyTokens: true
    // Empty: the panel's own text.
    property string message: ""
    readonly property string defaultMessage: "سهمیه توکن دستیار شما تمام شده. برای ادامه گفتگو توکن بخرید یا اشتراکتان را ارتقا دهید."

    implicitHeight: column.implicitHeight + 28
    color: Qt.rgba(AiLook.errorContainer.r, AiLook.errorContainer.g, AiLook.errorContainer.b, 0.35)

    Rectangle {
        width: parent.width
        height: 1
        color: Qt.rgba(AiLook.error.r, AiLook.error.g, AiLook.error.b, 0.25)
    }
    Column {
        id: column
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 0
        Row {
            width: parent.width
            spacing: 10
            AppIcon {
                id: icon
                name: "info_outline"
                size: 22
                color: AiLook.error
            }
            Text {
                objectName: "panelText"
                width: parent.width - icon.width - 10
                text: panel.message.length > 0 ? panel.message : panel.defaultMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeight: 1.45
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: AiLook.onErrorContainer
            }
        }
        Item { width: 1; height: 14 }
        DsButton {
            objectName: "buyTokensButton"
            visible: panel.showBuyTokens
            width: parent.width
            height: visible ? Math.max(48, implicitHeight) : 0
            label: "خرید توکن"
            icon: "shopping_cart"
            variant: "primary"
            onClicked: AiNavigation.openCreditPurchase()
        }
        Item { width: 1; height: panel.showBuyTokens ? 8 : 0 }
        DsButton {
            objectName: "upgradeButton"
            width: parent.width
            height: Math.max(48, implicitHeight)
            label: "ارتقا اشتراک"
            icon: "workspace_premium"
            variant: "secondary"
            accent: "white"
            onClicked: AiNavigation.openPlans()
        }
    }
}
