import QtQuick
import Lunaveo

// The cast: a strip of 12 cards on a phone, a grid of 8 on desktop; the
// header counts the whole list. Nothing at all for an empty cast.
Column {
    id: section
    property var cast: []
    property bool isDesktop: false
    readonly property int count: cast ? cast.length : 0
    readonly property int shown: Math.min(count, isDesktop ? 8 : 12)

    objectName: "detailCrewSection"
    // Right to left wherever it is placed.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    visible: count > 0
    height: visible ? implicitHeight : 0
    spacing: 14

    SectionHeader {
        icon: "people"
        title: "بازیگران"
        countText: section.count + " نفر"
        large: section.isDesktop
    }

    component CastCard: Rectangle {
        id: card
        property var artist: ({})
        property bool desktop: false
        readonly property string pic: String(artist.artist_pic || "")
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.05)
        clip: true
        Column {
            anchors.fill: parent
            anchors.margins: 6
            spacing: 6
            Rectangle {
                width: parent.width
                height: (parent.height - 6) * (card.desktop ? 0.72 : 0.62)
                radius: 10
                color: "#3A3A40"
                clip: true
                CustomCachedImage {
                    anchors.fill: parent
                    visible: card.pic.length > 0
                    imageUrl: card.pic.length > 0 ? DetailPageLogic.imageUrl(card.pic) : ""
                    borderRadius: 10
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: card.pic.length === 0
                    name: "person"
                    size: 28
                    color: "#9E9E9E"
                }
            }
            MyText {
                width: parent.width
                text: card.artist.artist_name || "نامشخص"
                size: card.desktop ? 13 : 11
                fontWeight: Font.Bold
                color: "white"
                textAlign: Text.AlignHCenter
                maxLines: 4
                wrapMode: Text.WordWrap
            }
            Rectangle {
                visible: card.desktop
                anchors.horizontalCenter: parent.horizontalCenter
                width: role.implicitWidth + 16
                height: 22
                radius: 6
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
                MyText { id: role; anchors.centerIn: parent; text: "بازیگر"; size: 11; color: Theme.accent }
            }
        }
        DsPressable { anchors.fill: parent }
    }

    ListView {
        objectName: "castStrip"
        visible: !section.isDesktop
        width: parent.width
        height: visible ? 122 : 0
        orientation: ListView.Horizontal
        spacing: 10
        clip: true
        model: section.isDesktop ? 0 : section.shown
        delegate: CastCard {
            required property int index
            width: 86
            height: 122
            artist: section.cast[index]
            desktop: false
        }
    }
    Grid {
        id: castGrid
        objectName: "castGrid"
        visible: section.isDesktop
        width: parent.width
        columns: 4
        spacing: 20
        readonly property real cell: (width - 3 * spacing) / 4
        Repeater {
            model: section.isDesktop ? section.shown : 0
            CastCard {
                required property int index
                width: castGrid.cell
                height: castGrid.cell / 0.75
                artist: section.cast[index]
                desktop: true
            }
        }
    }
}
