import QtQuick
import Lunaveo

// The desktop title page as a shimmering skeleton: the hero with the tapped
// poster behind it and a status pill, then the content and side cards.
Flickable {
    id: view
    property string posterUrl: ""
    property string heroTag: ""
    readonly property string poster: posterUrl.trim()
    readonly property real pageWidth: Math.min(width - 64, 1480)

    objectName: "desktopDetailLoadingView"
    // Authored left to right and mirrored, so it reads right to left also
    // where another page shows it.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    contentWidth: width
    contentHeight: page.height + 28 + 60
    boundsBehavior: Flickable.DragAndOvershootBounds

    component SkeletonCard: Rectangle {
        color: "#141416"
        radius: 18
        border.color: Qt.rgba(1, 1, 1, 0.06)
    }

    Column {
        id: page
        x: (view.width - width) / 2
        y: 28
        width: view.pageWidth
        spacing: 24

        Rectangle {
            objectName: "loadingHero"
            width: parent.width
            height: 458
            radius: 24
            color: "#101013"
            clip: true
            Item {
                anchors.fill: parent
                visible: view.poster.length > 0
                property string heroTag: view.heroTag.trim()
                CustomCachedImage { anchors.fill: parent; imageUrl: view.poster; tier: CachedImageRules.Hero }
            }
            Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.45) }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.94) }
                    GradientStop { position: 0.48; color: Qt.rgba(0, 0, 0, 0.7) }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.15) }
                }
            }
            SkeletonShimmer {
                anchors.fill: parent
                anchors.margins: 30
                Row {
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    
                    spacing: 30
                    SkeletonBox { boxWidth: 218; boxHeight: 326; radius: 18 }
                    Column {
                        anchors.bottom: parent.bottom
                        spacing: 0
                        Row { spacing: 8
                            SkeletonBox { boxWidth: 58; boxHeight: 24; radius: 8 }
                            SkeletonBox { boxWidth: 78; boxHeight: 24; radius: 8 }
                            SkeletonBox { boxWidth: 84; boxHeight: 24; radius: 8 } }
                        Item { width: 1; height: 16 }
                        SkeletonBox { boxWidth: 360; boxHeight: 38; radius: 10 }
                        Item { width: 1; height: 10 }
                        SkeletonBox { boxWidth: 270; boxHeight: 28; radius: 8 }
                        Item { width: 1; height: 14 }
                        Row { spacing: 14
                            SkeletonBox { boxWidth: 58; boxHeight: 13; radius: 5 }
                            SkeletonBox { boxWidth: 82; boxHeight: 13; radius: 5 }
                            SkeletonBox { boxWidth: 70; boxHeight: 13; radius: 5 } }
                        Item { width: 1; height: 14 }
                        Row { spacing: 7
                            SkeletonBox { boxWidth: 68; boxHeight: 26; radius: 7 }
                            SkeletonBox { boxWidth: 54; boxHeight: 26; radius: 7 }
                            SkeletonBox { boxWidth: 76; boxHeight: 26; radius: 7 } }
                        Item { width: 1; height: 20 }
                        Row { spacing: 10
                            SkeletonBox { boxWidth: 176; boxHeight: 50; radius: 13 }
                            SkeletonBox { boxWidth: 106; boxHeight: 50; radius: 13 }
                            SkeletonBox { boxWidth: 88; boxHeight: 50; radius: 13 }
                            SkeletonBox { boxWidth: 86; boxHeight: 50; radius: 13 } }
                    }
                }
            }
            Rectangle {
                objectName: "loadingStatusPill"
                LayoutMirroring.enabled: false
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.topMargin: 22
                anchors.rightMargin: 24
                width: pillRow.implicitWidth + 24
                height: 30
                radius: 20
                color: Qt.rgba(0, 0, 0, 0.48)
                border.color: Qt.rgba(1, 1, 1, 0.12)
                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    
                    spacing: 8
                    ProgressRing { width: 13; height: 13; lineWidth: 1.8; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "در حال دریافت اطلاعات پخش..."
                        font.family: "vazir"
                        font.pixelSize: 9.5 * 1.3
                        color: Qt.rgba(1, 1, 1, 0.7)
                    }
                }
            }
        }

        Row {
            width: parent.width
            
            spacing: 24
            SkeletonCard {
                width: parent.width - 360 - 24
                height: 300
                SkeletonShimmer {
                    anchors.fill: parent
                    anchors.margins: 20
                    Column {
                        anchors.left: parent.left
                        width: parent.width
                        Row { anchors.left: parent.left; spacing: 11
                            SkeletonBox { boxWidth: 36; boxHeight: 36; radius: 10 }
                            SkeletonBox { boxWidth: 140; boxHeight: 16; radius: 6; anchors.verticalCenter: parent.verticalCenter } }
                        Item { width: 1; height: 22 }
                        SkeletonBox { boxWidth: Infinity; boxHeight: 12; radius: 6 }
                        Item { width: 1; height: 12 }
                        SkeletonBox { boxWidth: Infinity; boxHeight: 12; radius: 6 }
                        Item { width: 1; height: 12 }
                        SkeletonBox { anchors.left: parent.left; boxWidth: Math.min(520, parent.width); boxHeight: 12; radius: 6 }
                        Item { width: 1; height: 26 }
                        Row { anchors.left: parent.left; spacing: 12
                            SkeletonBox { boxWidth: 180; boxHeight: 84; radius: 12 }
                            SkeletonBox { boxWidth: 180; boxHeight: 84; radius: 12 }
                            SkeletonBox { boxWidth: 180; boxHeight: 84; radius: 12 } }
                    }
                }
            }
            SkeletonCard {
                width: 360
                height: 228
                SkeletonShimmer {
                    anchors.fill: parent
                    anchors.margins: 18
                    Column {
                        width: parent.width
                        spacing: 0
                        Row { anchors.left: parent.left; spacing: 8
                            SkeletonBox { boxWidth: 18; boxHeight: 18; radius: 5 }
                            SkeletonBox { boxWidth: 100; boxHeight: 15; radius: 6 } }
                        Item { width: 1; height: 22 }
                        Repeater {
                            model: 4
                            Item {
                                required property int index
                                width: parent.width
                                height: index < 3 ? 28 : 12
                                Row { anchors.left: parent.left; spacing: 8
                                    SkeletonBox { boxWidth: 16; boxHeight: 12; radius: 4 }
                                    SkeletonBox { boxWidth: 90; boxHeight: 10; radius: 4 } }
                                SkeletonBox { anchors.right: parent.right; boxWidth: 52; boxHeight: 10; radius: 4 }
                            }
                        }
                        Item { width: 1; height: 22 }
                        Row { anchors.left: parent.left; spacing: 7
                            SkeletonBox { boxWidth: 52; boxHeight: 24; radius: 7 }
                            SkeletonBox { boxWidth: 66; boxHeight: 24; radius: 7 }
                            SkeletonBox { boxWidth: 46; boxHeight: 24; radius: 7 } }
                    }
                }
            }
        }
    }
}
