import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The required update: a dark page over a barrier of black at 88 %, right to
// left, that nothing closes (a tap outside, Escape and back do nothing).
// It shows the versions, the release notes and the download button, which
// works only with a safe download address.
Item {
    id: overlay
    property string currentLabel: ""
    property string minimumLabel: ""
    property string latestLabel: ""
    property string releaseNotes: ""
    property string actionableUrl: ""
    property Item backdrop: null

    signal answered(var answer)

    readonly property bool actionable: actionableUrl.length > 0

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    // Nothing closes it.
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back)
            event.accepted = true
    }

    UpdateLinks { id: links }

    DialogBarrier {
        color: Qt.rgba(0, 0, 0, 0.88)
    }

    Rectangle {
        objectName: "forceUpdatePage"
        anchors.fill: parent
        color: Theme.background
        MouseArea { anchors.fill: parent }

        Flickable {
            id: scroller
            anchors.fill: parent
            contentWidth: width
            contentHeight: Math.max(height - 40, page.implicitHeight + 48)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: page
                width: Math.min(scroller.width - 48, 520)
                x: (scroller.width - width) / 2
                y: Math.max(24, (scroller.contentHeight - implicitHeight) / 2)
                spacing: 16

                UpdateAnimation {
                    objectName: "updateAnimation"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(scroller.width * 0.52, 220)
                }
                Text {
                    objectName: "forceUpdateTitle"
                    width: parent.width
                    text: "به‌روزرسانی الزامی"
                    font: Theme.headlineMedium.font
                    color: Theme.text
                    horizontalAlignment: Text.AlignHCenter
                }
                Text {
                    width: parent.width
                    text: "نسخه فعلی اپ دیگر پشتیبانی نمی‌شود.\nلطفاً آخرین نسخه را نصب کنید."
                    font: Theme.bodyMedium.font
                    color: Theme.secondaryText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
                VersionCompareCard {
                    width: parent.width
                    currentLabel: overlay.currentLabel
                    minimumLabel: overlay.minimumLabel
                    latestLabel: overlay.latestLabel
                }
                ReleaseNotesCard {
                    objectName: "forceReleaseNotes"
                    width: parent.width
                    visible: overlay.releaseNotes.trim().length > 0
                    notes: overlay.releaseNotes.trim()
                }
                Item {
                    width: parent.width
                    height: 52
                    DsButton {
                        objectName: "downloadButton"
                        anchors.fill: parent
                        visible: !links.opening
                        expand: true
                        icon: "download"
                        label: "دانلود و به‌روزرسانی"
                        actionable: overlay.actionable && !links.opening
                        onClicked: links.openForced(overlay.actionableUrl)
                    }
                    Row {
                        anchors.centerIn: parent
                        visible: links.opening
                        spacing: 10
                        ProgressRing { width: 20; height: 20; lineWidth: 2; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "در حال باز کردن..."
                            font: Theme.bodyMedium.font
                            color: Theme.text
                        }
                    }
                }
                Text {
                    objectName: "forceUpdateHint"
                    width: parent.width
                    visible: !overlay.actionable
                    text: "لینک دانلود هنوز در سرور تنظیم نشده است."
                    font: Theme.bodySmall.font
                    color: Theme.secondaryText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
                Text {
                    objectName: "forceUpdateError"
                    width: parent.width
                    visible: links.errorText.length > 0
                    text: links.errorText
                    font: Theme.bodySmall.font
                    color: Theme.error
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
