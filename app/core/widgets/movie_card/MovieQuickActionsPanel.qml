import QtQuick
import Lunaveo

// The long-press panel of a title card, right to left: the poster, the title
// and rating, a divider, then one row per action. Pressing a row answers its
// id (the caller runs the action after the panel is gone); a tap outside or
// Escape dismisses it.
Item {
    id: dialog
    property string title: ""
    property string poster: ""
    property string imdb: ""
    // [{id, icon, label, accent}], in their order.
    property var actions: []
    property Item backdrop: null
    signal answered(var answer)

    readonly property var inset: DialogInset.dialogInsetPadding(width, 32)

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: dialog.answered(undefined)

    DialogBarrier {
        onTapped: dialog.answered(undefined)
    }

    Rectangle {
        id: sheet
        anchors.centerIn: parent
        width: Math.min(460, Math.max(0, dialog.width - 48), dialog.width - dialog.inset.left - dialog.inset.right)
        height: Math.min(dialog.height * 0.82, dialog.height - dialog.inset.top - dialog.inset.bottom,
                         body.implicitHeight)
        radius: 24
        color: Theme.background
        clip: true
        MouseArea { anchors.fill: parent }

        Flickable {
            anchors.fill: parent
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: body
                objectName: "movie_quick_actions_panel"
                width: parent.width

                Row {
                    id: header
                    x: 16
                    width: parent.width - 32
                    topPadding: 16
                    bottomPadding: 16
                    spacing: 12
                    Rectangle {
                        width: 50
                        height: 75
                        radius: 8
                        color: "#424242"
                        clip: true
                        CustomCachedImage {
                            anchors.fill: parent
                            imageUrl: dialog.poster
                            borderRadius: 8
                            visible: !failed
                        }
                        AppIcon {
                            anchors.centerIn: parent
                            visible: dialog.poster.trim().length === 0
                            name: "movie"
                            size: 22
                            color: "#9E9E9E"
                        }
                    }
                    Column {
                        width: header.width - 62
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        MyText {
                            objectName: "quickActionsTitle"
                            width: parent.width
                            text: dialog.title
                            size: 16
                            fontWeight: Font.Bold
                            maxLines: 4
                            color: Theme.text
                        }
                        DsImdbRating {
                            // Under the title, at its (right) side.
                            x: parent.width - width
                            visible: dialog.imdb.length > 0
                            rating: dialog.imdb
                            color: "#BDBDBD"
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.Bold
                            logoHeight: 12
                        }
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.08)
                }
                Repeater {
                    model: dialog.actions
                    delegate: Rectangle {
                        id: row
                        required property var modelData
                        readonly property color tint: modelData.accent
                        objectName: "quickAction_" + modelData.id
                        width: body.width
                        height: 56
                        color: rowArea.pressed ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                        Row {
                            // Mirrored: starts at the right edge.
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            spacing: 16
                            Rectangle {
                                width: 38
                                height: 38
                                radius: 10
                                color: Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.15)
                                AppIcon {
                                    anchors.centerIn: parent
                                    name: row.modelData.icon
                                    size: 22
                                    color: row.tint
                                }
                            }
                            MyText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.modelData.label
                                size: 15
                                fontWeight: Font.Medium
                                color: Theme.text
                            }
                        }
                        MouseArea {
                            id: rowArea
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: dialog.answered(row.modelData.id)
                        }
                    }
                }
                Item { width: 1; height: 16 }
            }
        }
    }
}
