import QtQuick
import Lunaveo

// The three versions of a required update: the user's, the least still
// supported and the newest.
Rectangle {
    id: card
    property string currentLabel: ""
    property string minimumLabel: ""
    property string latestLabel: ""

    implicitHeight: rows.implicitHeight + 16
    radius: 16
    color: Theme.raisedSurface
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.06)

    Column {
        id: rows
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 16
        VersionRow { width: parent.width; icon: "smartphone"; label: "نسخه شما"; value: card.currentLabel; tint: "#F44336" }
        Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.06) }
        VersionRow { width: parent.width; icon: "verified_user"; label: "حداقل لازم"; value: card.minimumLabel; tint: "#FF9800" }
        Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.06) }
        VersionRow { width: parent.width; icon: "new_releases"; label: "آخرین نسخه"; value: card.latestLabel; tint: "#4CAF50" }
    }
}
