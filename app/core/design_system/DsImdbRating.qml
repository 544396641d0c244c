import QtQuick
import Lunaveo

// A title's rating: a small badge of our own where the rating site's logo
// would stand, 4 points, then the rating trimmed, or "-" without one.
Row {
    id: rating
    property string rating: ""
    property font font: DsTypography.labelMedium.font
    property color color: Theme.text
    property real logoHeight: 16
    readonly property string shownRating: rating.rating.trim().length > 0 ? rating.rating.trim() : "-"

    spacing: 4
    layoutDirection: Qt.LeftToRight

    Rectangle {
        objectName: "ratingBadge"
        height: rating.logoHeight
        width: badgeText.implicitWidth + rating.logoHeight * 0.5
        radius: rating.logoHeight * 0.2
        color: "#F5C518"
        anchors.verticalCenter: parent.verticalCenter
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: "IMDb"
            font.family: Theme.designFontFamily
            font.pixelSize: rating.logoHeight * 0.62
            font.weight: Font.Black
            color: "#000000"
        }
    }
    Text {
        objectName: "ratingText"
        anchors.verticalCenter: parent.verticalCenter
        text: rating.shownRating
        font: rating.font
        color: rating.color
    }
}
