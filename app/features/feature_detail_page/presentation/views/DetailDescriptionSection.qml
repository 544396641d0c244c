import QtQuick
import Lunaveo

// The synopsis as a card that opens and closes: cleaned once per distinct
// text, five lines (desktop) or four (phone) with "ادامه مطلب", the whole
// text with "بستن". A tap anywhere on the body switches it.
Rectangle {
    id: section
    property string description: ""
    property bool isDesktop: false
    property bool expanded: false
    property string cleaned: ""

    objectName: "detailDescriptionSection"
    // Right to left wherever it is placed.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    onDescriptionChanged: cleaned = DetailPageLogic.cleanDescription(description)
    Component.onCompleted: cleaned = DetailPageLogic.cleanDescription(description)

    height: visible ? body.implicitHeight + (isDesktop ? 48 : 32) : 0
    radius: isDesktop ? 20 : 12
    border.color: Qt.rgba(1, 1, 1, 0.08)
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.06) }
        GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.02) }
    }
    Behavior on height {
        enabled: !AppMotion.reduceMotion
        NumberAnimation {
            duration: 200
            easing.type: Easing.OutCubic
        }
    }
    clip: true

    TapHandler { onTapped: section.expanded = !section.expanded }

    Column {
        id: body
        x: section.isDesktop ? 24 : 16
        y: section.isDesktop ? 24 : 16
        width: section.width - 2 * x
        spacing: 12
        Row {
            spacing: 10
            AppIcon {
                visible: section.expanded
                anchors.verticalCenter: parent.verticalCenter
                name: "auto_stories"
                size: 18
                color: Theme.secondaryText
            }
            Rectangle {
                width: 34
                height: 34
                radius: 10
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16)
                AppIcon { anchors.centerIn: parent; name: "description"; size: 18; color: Theme.accent }
            }
            MyText {
                anchors.verticalCenter: parent.verticalCenter
                text: "خلاصه داستان"
                size: section.isDesktop ? 18 : 16
                fontWeight: Font.Bold
                color: "white"
            }
        }
        MyText {
            objectName: "descriptionText"
            width: Math.min(parent.width, 920)
            text: section.cleaned
            size: section.isDesktop ? 16 : 14.5
            color: Qt.rgba(1, 1, 1, 0.9)
            wrapMode: Text.WordWrap
            lineHeight: 1.9
            font.letterSpacing: 0.1
            font.wordSpacing: 0.6
            maxLines: section.expanded ? 0 : (section.isDesktop ? 5 : 4)
        }
        Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.08) }
        Row {
            objectName: "descriptionToggle"
            spacing: 4
            MyText {
                anchors.verticalCenter: parent.verticalCenter
                text: section.expanded ? "بستن" : "ادامه مطلب"
                size: 13
                fontWeight: Font.DemiBold
                color: Theme.accent
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: section.expanded ? "expand_less" : "expand_more"
                size: 18
                color: Theme.accent
            }
        }
    }
}
