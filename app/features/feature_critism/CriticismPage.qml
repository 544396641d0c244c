import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The feedback form: an introduction, the text area and "ثبت". Mobile up to
// 600 wide, tablet below 1200 (at most 700 wide), desktop (at most 900,
// inside a raised card).
Rectangle {
    id: root
    property var page: ({})
    readonly property alias controller: controller
    readonly property alias text: area.text
    readonly property string widthClass: controller.widthClass(width)
    readonly property bool mobile: widthClass === "mobile"
    readonly property bool desktop: widthClass === "desktop"
    function sized(m, t, d) { return mobile ? m : (desktop ? d : t) }

    objectName: "criticismPage"
    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    CriticismPageController {
        id: controller
        page: root.page
        onAccepted: Router.back()
    }

    // App bar.
    Item {
        id: bar
        width: parent.width
        height: 64
        AppIcon {
            objectName: "criticismBack"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 16
            name: "arrow_forward"
            size: root.sized(24, 26, 28)
            color: "white"
            TapHandler { onTapped: Router.back() }
        }
        MyText {
            anchors.centerIn: parent
            text: "نظرات و پیشنهادات"
            size: root.sized(16, 18, 20)
            fontWeight: Font.Bold
            color: "white"
        }
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: width
        contentHeight: card.height + 48
        clip: true

        Rectangle {
            id: card
            objectName: "criticismCard"
            x: (parent.width - width) / 2
            y: 16
            width: Math.min(root.width - 32, root.mobile ? root.width - 32 : (root.desktop ? 900 : 700))
            height: form.implicitHeight + (root.desktop ? 64 : 0)
            radius: root.desktop ? 24 : 0
            color: root.desktop ? "#17171B" : "transparent"
            border.color: root.desktop ? Qt.rgba(1, 1, 1, 0.06) : "transparent"

            Column {
                id: form
                x: root.desktop ? 32 : 0
                y: root.desktop ? 32 : 0
                width: parent.width - 2 * x
                spacing: 20

                Rectangle {
                    width: parent.width
                    height: intro.implicitHeight + (root.mobile ? 0 : 32)
                    radius: 12
                    color: root.mobile ? "transparent" : Qt.rgba(1, 1, 1, 0.05)
                    MyText {
                        id: intro
                        x: root.mobile ? 0 : 16
                        y: root.mobile ? 0 : 16
                        width: parent.width - 2 * x
                        text: "لطفا انتقادات و پیشنهادات خود را از این قسمت اضافه نمایید \n در صورتیکه می‌خواهید درخواست اضافه کردن فیلم را داشته باشید هم می‌توانید از گزینه درخواست فیلم فیلم مورد نظر را بنویسید تا بعد از بررسی در برنامه اضافه شود"
                        size: root.sized(15, 16, 18)
                        color: Qt.rgba(1, 1, 1, 0.85)
                        lineHeight: 1.5
                    }
                }
                DropDown {
                    id: area
                    width: parent.width
                    fontSize: root.sized(14, 15, 16)
                    minLines: root.sized(3, 4, 6)
                    maxLines: root.sized(0, 6, 8)
                }
                Rectangle {
                    objectName: "criticismSend"
                    width: parent.width
                    height: root.sized(46, 50, 60)
                    radius: 12
                    color: Theme.accent
                    MyText {
                        anchors.centerIn: parent
                        text: "ثبت"
                        size: root.sized(15, 16, 18)
                        fontWeight: root.mobile ? Font.Normal : Font.Bold
                        color: "white"
                    }
                    TapHandler { onTapped: controller.requestSubmit(area.text) }
                }
            }
        }
    }
}
