import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The AI-token page, right to left: the balance, the packages as cards by
// window width, and the connecting layer while a purchase starts.
Rectangle {
    id: screen
    property var page: ({})
    readonly property real w: width
    readonly property int columns: w > 1200 ? 3 : (w > 600 ? 2 : 1)
    readonly property real ratio: w > 1200 ? 1.15 : (w > 600 ? 0.95 : 0.78)
    readonly property color accent: "#7C4DFF"

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    CreditPurchaseController {
        id: controller
        page: screen.page
    }

    Component.onCompleted: {
        FirstFrameGate.releaseAfterFirstFrame(screen)
        Qt.callLater(controller.startPendingCheck)
    }
    Keys.onEscapePressed: Router.back()

    // Header. The page is mirrored: a left anchor is the right edge, and a
    // column's children sit at the start only when anchored to its left.
    Item {
        id: header
        width: parent.width
        height: 72
        Text {
            objectName: "backButton"
            anchors.left: parent.left; anchors.leftMargin: 16; anchors.verticalCenter: parent.verticalCenter
            text: "→"; color: "white"; font.pixelSize: 22
            MouseArea { anchors.fill: parent; anchors.margins: -10; onClicked: Router.back() }
        }
        Column {
            anchors.centerIn: parent
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "خرید توکن AI"; color: "white"; font.pixelSize: 18; font.bold: true }
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "مصرف بر اساس توکن واقعی مدل"; color: "#9E9E9E"; font.pixelSize: 12 }
        }
        Text {
            objectName: "infoButton"
            anchors.right: parent.right; anchors.rightMargin: 16; anchors.verticalCenter: parent.verticalCenter
            text: "ⓘ"; color: "white"; font.pixelSize: 22
            MouseArea { anchors.fill: parent; anchors.margins: -10; onClicked: controller.showInfo() }
        }
    }

    CreditLoadingWidget {
        objectName: "loadingView"
        anchors.top: header.bottom; anchors.bottom: parent.bottom; width: parent.width
        visible: controller.isLoading
    }
    CreditErrorWidget {
        objectName: "errorView"
        anchors.top: header.bottom; anchors.bottom: parent.bottom; width: parent.width
        visible: !controller.isLoading && controller.hasError
        onRetry: controller.retry()
    }

    Flickable {
        objectName: "packagesView"
        anchors.top: header.bottom; anchors.bottom: parent.bottom; width: parent.width
        visible: !controller.isLoading && !controller.hasError
        contentHeight: body.implicitHeight + 32
        clip: true
        Column {
            id: body
            x: 16; y: 8
            width: parent.width - 32
            spacing: 16

            Rectangle {
                objectName: "balanceCard"
                width: parent.width
                height: 96
                radius: 16
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "#311B92" }
                    GradientStop { position: 1; color: "#6A1B9A" }
                }
                Column {
                    anchors.left: parent.left; anchors.leftMargin: 20; anchors.verticalCenter: parent.verticalCenter
                    Text { anchors.left: parent.left; text: "موجودی فعلی شما"; color: "#E1BEE7"; font.pixelSize: 13 }
                    Row {
                        anchors.left: parent.left
                        spacing: 6
                        Text { objectName: "balance"; text: controller.balance; color: "white"; font.pixelSize: 30; font.bold: true }
                        Text { anchors.bottom: parent.bottom; anchors.bottomMargin: 6; text: "توکن"; color: "white"; font.pixelSize: 14 }
                    }
                }
                Text {
                    objectName: "refreshButton"
                    anchors.right: parent.right; anchors.rightMargin: 20; anchors.verticalCenter: parent.verticalCenter
                    text: "⟳"; color: "white"; font.pixelSize: 26
                    MouseArea { anchors.fill: parent; anchors.margins: -10; onClicked: controller.refreshFromCard() }
                }
            }

            Column {
                width: parent.width
                Text { anchors.left: parent.left; text: "پکیج‌های توکن"; color: "white"; font.pixelSize: 16; font.bold: true }
                Text { anchors.left: parent.left; text: "بهترین پکیج رو برای خودت انتخاب کن"; color: "#9E9E9E"; font.pixelSize: 12 }
            }

            Grid {
                objectName: "packageGrid"
                visible: controller.packageCount > 0
                width: parent.width
                columns: screen.columns
                columnSpacing: 16
                rowSpacing: 16
                Repeater {
                    model: controller.packagesModel
                    delegate: CreditPackageCard {
                        required property int index
                        width: (parent.width - (screen.columns - 1) * 16) / screen.columns
                        height: width / screen.ratio
                        selected: controller.selectedPackageId === packageId
                        purchasing: controller.purchasingPackageId === packageId
                        enabled: !controller.isPurchasing
                        onTapped: controller.buy(index)
                    }
                }
            }
            CreditEmptyPackagesWidget {
                objectName: "emptyView"
                visible: controller.packageCount === 0
                width: parent.width
                height: visible ? implicitHeight : 0
                onRetry: controller.retry()
            }
        }
    }

    // The connecting layer while a purchase starts.
    Rectangle {
        objectName: "connectingLayer"
        anchors.fill: parent
        visible: controller.isPurchasing
        color: Qt.rgba(0, 0, 0, 0.6)
        MouseArea { anchors.fill: parent }
        Rectangle {
            anchors.centerIn: parent
            width: 260; height: 120; radius: 16
            color: Theme.surface
            Column {
                anchors.centerIn: parent
                spacing: 12
                ProgressRing { anchors.horizontalCenter: parent.horizontalCenter; width: 36; height: 36 }
                Text { text: "در حال اتصال به درگاه پرداخت…"; color: "white"; font.pixelSize: 13 }
            }
        }
    }
}
