import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Lunaveo

// The splash on a desktop-wide window. From 900 points on: the brand panel
// beside an artwork card; narrower: the brand panel alone, centred. Behind
// both a dark radial background with two soft glows in the brand accents.
Item {
    id: view
    property string statusText: ""
    property string versionLabel: ""

    readonly property bool wide: width >= 900
    readonly property color glowViolet: "#5B3FD9"
    readonly property color glowAmber: "#FFB547"

    // The background.
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: view.width * 0.5; centerY: view.height * 0.45
                centerRadius: Math.max(view.width, view.height) * 0.75
                focalX: centerX; focalY: centerY
                GradientStop { position: 0; color: "#17122B" }
                GradientStop { position: 1; color: Theme.background }
            }
            startX: 0; startY: 0
            PathLine { x: view.width; y: 0 }
            PathLine { x: view.width; y: view.height }
            PathLine { x: 0; y: view.height }
            PathLine { x: 0; y: 0 }
        }
    }
    Glow { color: view.glowViolet; size: Math.max(view.width, view.height) * 0.7; x: view.width * 0.62 - size / 2; y: -size * 0.3 }
    Glow { color: view.glowAmber; size: Math.max(view.width, view.height) * 0.55; x: view.width * 0.12 - size / 2; y: view.height - size * 0.6; strength: 0.18 }

    component Glow: Shape {
        id: glow
        property color color
        property real size: 400
        property real strength: 0.28
        width: size
        height: size
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: glow.size / 2; centerY: glow.size / 2; centerRadius: glow.size / 2
                focalX: centerX; focalY: centerY
                GradientStop { position: 0; color: Qt.rgba(glow.color.r, glow.color.g, glow.color.b, glow.strength) }
                GradientStop { position: 1; color: Qt.rgba(glow.color.r, glow.color.g, glow.color.b, 0) }
            }
            startX: 0; startY: 0
            PathLine { x: glow.size; y: 0 }
            PathLine { x: glow.size; y: glow.size }
            PathLine { x: 0; y: glow.size }
            PathLine { x: 0; y: 0 }
        }
    }

    component BrandPanel: ColumnLayout {
        id: panel
        property bool centred: false
        readonly property int textAlignment: centred ? Text.AlignHCenter : Text.AlignLeft
        readonly property int itemAlignment: centred ? Qt.AlignHCenter : Qt.AlignLeft
        spacing: 0

        Image {
            objectName: "appIcon"
            Layout.alignment: panel.itemAlignment
            Layout.preferredWidth: 74
            Layout.preferredHeight: 74
            // The splash's pictures have textures of their own (see
            // StandaloneImageProvider): they are the only ones the start
            // shows, and the shared atlas would be allocated whole for them.
            source: "image://standalone/Lunaveo/assets/images/icon.png"
            sourceSize: Qt.size(148, 148)
            fillMode: Image.PreserveAspectFit
            smooth: true
        }
        Text {
            objectName: "productName"
            Layout.topMargin: 22
            Layout.fillWidth: true
            text: "Lunaveo"
            font.family: Theme.designFontFamily
            font.pixelSize: 40
            font.weight: Font.Bold
            color: Theme.text
            horizontalAlignment: panel.textAlignment
        }
        Text {
            Layout.topMargin: 10
            Layout.fillWidth: true
            text: "دنیای فیلم و سریال در دستان شما"
            font: Theme.titleMedium.font
            color: Theme.secondaryText
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: panel.textAlignment
        }
        Rectangle {
            id: statusBox
            Layout.topMargin: 32
            Layout.alignment: panel.itemAlignment
            Layout.preferredWidth: panel.centred ? panel.width : Math.min(360, panel.width)
            Layout.preferredHeight: boxContent.implicitHeight + 32
            radius: 16
            color: Qt.rgba(1, 1, 1, 0.05)
            border.color: Qt.rgba(1, 1, 1, 0.08)
            border.width: 1

            ColumnLayout {
                id: boxContent
                anchors.fill: parent
                anchors.margins: 16
                spacing: 14
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    PulseDot { Layout.alignment: Qt.AlignTop; Layout.topMargin: 7 }
                    SplashStatusText {
                        Layout.fillWidth: true
                        text: view.statusText
                        font: Theme.bodyMedium.font
                        color: Theme.text
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                SplashProgressBar { Layout.fillWidth: true }
            }
        }
        Text {
            objectName: "versionLabel"
            Layout.topMargin: 14
            Layout.fillWidth: true
            text: view.versionLabel
            font: Theme.bodySmall.font
            color: Theme.secondaryText
            horizontalAlignment: panel.textAlignment
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.height + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: content
            readonly property real contentWidth: Math.min(view.width - 64, view.wide ? 1120 : 440)
            readonly property real cardMaxHeight: 600
            readonly property real cardHeight: Math.max(420, Math.min(cardMaxHeight, view.height - 96))
            width: contentWidth
            height: view.wide ? Math.max(cardHeight, widePanel.implicitHeight) : compactPanel.implicitHeight
            x: (scroller.width - width) / 2
            y: (scroller.contentHeight - height) / 2

            // Wide: brand panel (6 parts) beside the artwork card (4 parts).
            RowLayout {
                anchors.fill: parent
                visible: view.wide
                spacing: 0
                Item {
                    Layout.preferredWidth: content.width * 0.6
                    Layout.fillHeight: true
                    BrandPanel {
                        id: widePanel
                        width: parent.width - 48
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Item {
                    Layout.preferredWidth: content.width * 0.4
                    Layout.fillHeight: true
                    Rectangle {
                        id: artwork
                        objectName: "artworkCard"
                        height: content.cardHeight
                        width: Math.min(parent.width, height * 0.78)
                        anchors.centerIn: parent
                        radius: 28
                        color: Theme.surface
                        clip: true
                        Image {
                            objectName: "artworkImage"
                            anchors.fill: parent
                            source: "image://standalone/Lunaveo/assets/images/splash_screen.png"
                            // Decoded at the largest card drawn rather than at
                            // its full size: the decoded picture stays in memory
                            // while the splash shows. The card has the
                            // artwork's proportions, so its height bounds both.
                            sourceSize.height: Math.ceil(content.cardMaxHeight * Math.max(1, Screen.devicePixelRatio))
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                        }
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: parent.height * 0.35
                            gradient: Gradient {
                                GradientStop { position: 0; color: "transparent" }
                                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.75) }
                            }
                        }
                        Text {
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 24
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Lunaveo"
                            font.family: Theme.designFontFamily
                            font.pixelSize: 26
                            font.weight: Font.DemiBold
                            color: Theme.text
                        }
                    }
                }
            }

            // Narrow: the brand panel alone, centred.
            BrandPanel {
                id: compactPanel
                visible: !view.wide
                centred: true
                width: parent.width
            }
        }
    }
}
