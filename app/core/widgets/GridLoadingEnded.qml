import QtQuick
import Lunaveo

// The footer of a grid that loads more when pulled past its end (the artist
// list, the classic home's grid row): "بیشتر", the two dots while a page
// loads, "خطا در بارگذاری" after a failed load. It shows whatever the status,
// 60 high, its content centred in a box 55 high. `status` as LoadFooterState.
Item {
    id: footer
    objectName: "GridLoadingEnded"
    property int status: LoadFooterState.idle

    width: parent ? parent.width : 0
    height: 60

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        width: parent.width
        height: 55

        Text {
            objectName: "gridFooterText"
            anchors.centerIn: parent
            visible: footer.status !== LoadFooterState.loading
            text: LoadFooterTexts.gridLoadingEnded(footer.status)
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 14
            color: Theme.text
        }
        TwoColourLoader {
            objectName: "gridFooterLoader"
            anchors.centerIn: parent
            visible: footer.status === LoadFooterState.loading
            width: 20
            height: 20
            dotSize: 6
            firstColor: Theme.accent
            secondColor: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 100 / 255)
        }
    }
}
