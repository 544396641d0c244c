import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The Jalali birth year and the age confirmation that showing 18+ titles
// needs: the year list (newest first, in Persian digits), a warning for a
// year that is not adult, and the tick. Each change, and the first frame,
// report the validity once.
Column {
    id: section
    property int initialYear: 0
    property int selectedYear: initialYear
    property bool confirmed: false
    readonly property bool valid: selectedYear > 0 && MatureContentRules.isEligibleBirthYear(selectedYear) && confirmed
    readonly property var yearOptions: MatureContentRules.yearOptions()

    signal validityReported(bool valid)

    function notifyValidity() { section.validityReported(section.valid) }

    spacing: 12

    Component.onCompleted: {
        selectedYear = initialYear
        const w = Window.window
        if (w)
            w.frameSwapped.connect(section.reportFirstFrame)
        else
            Qt.callLater(section.notifyValidity)
    }
    property bool firstReported: false
    function reportFirstFrame() {
        if (section.firstReported)
            return
        section.firstReported = true
        if (Window.window)
            Window.window.frameSwapped.disconnect(section.reportFirstFrame)
        section.notifyValidity()
    }

    Text {
        width: section.width
        wrapMode: Text.WordWrap
        text: "برای نمایش فیلم‌ها و سریال‌های +۱۸، سال تولد خود را به شمسی وارد کنید."
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: Qt.rgba(1, 1, 1, 0.8)
    }

    ComboBox {
        id: yearBox
        objectName: "birthYearBox"
        width: Math.min(section.width, 320)
        model: section.yearOptions
        currentIndex: section.yearOptions.indexOf(section.selectedYear)
        displayText: currentIndex < 0 ? "سال تولد (شمسی)" : MatureContentRules.persianDigits(String(section.selectedYear))
        font.family: Theme.fontFamily
        font.pixelSize: 15
        delegate: ItemDelegate {
            required property int modelData
            required property int index
            width: yearBox.width
            text: MatureContentRules.persianDigits(String(modelData))
            font.family: Theme.fontFamily
            highlighted: yearBox.highlightedIndex === index
        }
        onActivated: (index) => {
            section.selectedYear = section.yearOptions[index]
            section.notifyValidity()
        }
    }

    Text {
        objectName: "birthYearWarning"
        visible: section.selectedYear > 0 && !MatureContentRules.isEligibleBirthYear(section.selectedYear)
        width: section.width
        wrapMode: Text.WordWrap
        text: "با این سال تولد، حداقل سن ۱۸ سال محقق نمی‌شود."
        font.family: Theme.fontFamily
        font.pixelSize: 13
        color: "#FFB300"
    }

    CheckBox {
        id: tick
        objectName: "ageTick"
        width: section.width
        checked: section.confirmed
        text: "تأیید می‌کنم حداقل ۱۸ سال سن دارم و اطلاعاتم صحیح است."
        font.family: Theme.fontFamily
        font.pixelSize: 14
        contentItem: Text {
            text: tick.text
            font: tick.font
            color: "white"
            wrapMode: Text.WordWrap
            verticalAlignment: Text.AlignVCenter
            leftPadding: tick.indicator.width + tick.spacing
        }
        onToggled: {
            section.confirmed = checked
            section.notifyValidity()
        }
    }
}
