import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// Who is watching: the account's profiles as tiles on the dark backdrop,
// right to left. A locked profile asks for its PIN first.
ProfileFlowBackground {
    id: screen
    property var page: ({})
    readonly property var session: controller.session
    readonly property bool hasProfiles: session && session.profiles.count > 0

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    ProfileChoosePageController {
        id: controller
        page: screen.page
    }

    Component.onCompleted: {
        FirstFrameGate.releaseAfterFirstFrame(screen)
        Qt.callLater(controller.start)
    }

    ProgressRing {
        objectName: "chooseSpinner"
        anchors.centerIn: parent
        visible: screen.session && screen.session.loading && !screen.hasProfiles
    }

    Column {
        id: header
        visible: !(screen.session && screen.session.loading && !screen.hasProfiles)
        anchors.top: parent.top
        anchors.topMargin: 40
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 32, 1040)
        spacing: 8

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/Lunaveo/assets/images/icon.png"
            width: 56
            height: 56
            fillMode: Image.PreserveAspectFit
            visible: status === Image.Ready
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "کی می‌خواد تماشا کنه؟"
            font.family: Theme.fontFamily
            font.pixelSize: 26
            font.bold: true
            color: "white"
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "پروفایل موردنظرت رو انتخاب کن"
            font.family: Theme.fontFamily
            font.pixelSize: 15
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        Text {
            objectName: "chooseWarning"
            visible: screen.hasProfiles && screen.session.errorText.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: screen.session ? screen.session.errorText : ""
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: "#FFB300"
        }
    }

    ProfileGrid {
        id: grid
        objectName: "profileGrid"
        visible: header.visible && screen.hasProfiles
        anchors.top: header.bottom
        anchors.topMargin: 28
        anchors.bottom: footer.top
        anchors.bottomMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        windowWidth: screen.width
        profiles: screen.session ? screen.session.profiles : null
        canAdd: screen.session ? screen.session.canAddProfile : false
        enteringProfileId: controller.enteringProfileId
        onSelect: (row) => controller.select(row)
        onAdd: controller.openCreate()
    }

    // No profiles: the error, the empty line and the two actions.
    Column {
        objectName: "chooseEmpty"
        visible: header.visible && !screen.hasProfiles
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        spacing: 14
        Text {
            visible: screen.session && screen.session.errorText.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: screen.session ? screen.session.errorText : ""
            font.family: Theme.fontFamily
            font.pixelSize: 14
            color: Theme.error
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "هنوز پروفایلی ساخته نشده"
            font.family: Theme.fontFamily
            font.pixelSize: 16
            color: "white"
        }
        DsButton {
            anchors.horizontalCenter: parent.horizontalCenter
            variant: "secondary"
            icon: "refresh"
            label: "تازه‌سازی"
            onClicked: controller.refresh()
        }
        DsButton {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: screen.session && screen.session.canAddProfile
            label: "ساخت پروفایل"
            icon: "add"
            onClicked: controller.openCreate()
        }
    }

    Column {
        id: footer
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12

        Rectangle {
            objectName: "enteringBox"
            visible: controller.enteringProfileId.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: enteringRow.implicitWidth + 32
            height: 44
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.08)
            Row {
                id: enteringRow
                anchors.centerIn: parent
                spacing: 10
                ProgressRing { width: 20; height: 20; lineWidth: 2; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "در حال ورود به پروفایل..."
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    color: "white"
                }
            }
        }
        DsButton {
            objectName: "manageButton"
            anchors.horizontalCenter: parent.horizontalCenter
            variant: "text"
            icon: "manage_accounts"
            label: "مدیریت پروفایل‌ها"
            accent: "white"
            onClicked: controller.openManage()
        }
    }
}
