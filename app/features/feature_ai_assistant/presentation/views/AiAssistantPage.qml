import QtQuick
import QtQuick.Layouts
import Lunaveo

// The assistant's landing page ("/ai" and the home's assistant tab), right to
// left: a header that collapses from 200 to a pinned 56 and zooms its
// gradient when pulled past the top; the help card with the quota chip and
// the three feature tiles; the time and taste tiles; the start button; the
// settings card that clears the conversation.
Rectangle {
    id: screen
    property var page: ({})
    readonly property AiAssistantController assistant: controller.assistant
    // Pushed as "/ai" over another page (not the home's tab).
    readonly property bool canGoBack: page && page.id > 0 && Router.depth > 1

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    AiAssistantPageController {
        id: controller
        page: screen.page
    }
    Component.onCompleted: FirstFrameGate.releaseAfterFirstFrame(screen)
    Keys.onEscapePressed: if (screen.canGoBack) Router.back()

    readonly property real headerMax: 200
    readonly property real headerMin: 56

    component Card: Rectangle {
        default property alias cardContent: cardColumn.data
        property alias spacing: cardColumn.spacing
        width: parent.width
        height: cardColumn.implicitHeight + 32
        radius: 16
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.06)
        Column {
            id: cardColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
        }
    }
    component Label: Text {
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        color: Theme.text
        wrapMode: Text.Wrap
    }

    Flickable {
        id: flick
        objectName: "landingScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: screen.headerMax + body.height + 32
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true

        Column {
            id: body
            y: screen.headerMax + 16
            width: Math.min(flick.width - 32, 900)
            x: (flick.width - width) / 2
            spacing: 16

            // --- help card -----------------------------------------------------
            Card {
                objectName: "helpCard"
                Label {
                    width: parent.width
                    text: "چطور می‌تونم کمکتون کنم؟"
                    font.pixelSize: 17
                    font.bold: true
                }
                Label {
                    width: parent.width
                    text: "از هوش مصنوعی برای پیدا کردن فیلم و سریال مورد علاقه‌تون استفاده کنید"
                    font.pixelSize: 13
                    opacity: 0.7
                }
                AiTokensQuotaChip {
                    objectName: "quotaChip"
                    width: parent.width
                    label: screen.assistant ? screen.assistant.quota.label : ""
                    remaining: screen.assistant ? screen.assistant.quota.remaining : 0
                    limit: screen.assistant ? screen.assistant.quota.limit : 0
                    isLow: screen.assistant ? screen.assistant.quota.isLow : false
                    isDepleted: screen.assistant ? screen.assistant.quota.isDepleted : true
                }
                Row {
                    id: tiles
                    width: parent.width
                    spacing: 10
                    readonly property real tileWidth: (width - 2 * spacing) / 3
                    FeatureInside {
                        objectName: "featureMood"
                        width: tiles.tileWidth
                        height: 120
                        title: "بر اساس حس و حال"
                        icon: Component {
                            Text {
                                text: "😊"
                                font.pixelSize: 27
                                font.bold: true
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                        onTapped: controller.openFeature(AiFeatureType.moodBasedSearch)
                    }
                    FeatureInside {
                        objectName: "featureSimilar"
                        width: tiles.tileWidth
                        height: 120
                        title: "فیلم‌های مشابه"
                        icon: Component {
                            AppIcon { name: "movie_filter"; size: 32; color: AiLook.primary }
                        }
                        onTapped: controller.openFeature(AiFeatureType.similarMovies)
                    }
                    FeatureInside {
                        objectName: "featureSmart"
                        width: tiles.tileWidth
                        height: 120
                        title: "جستجوی هوشمند"
                        icon: Component { AiSearchingAnimation {} }
                        onTapped: controller.openFeature(AiFeatureType.smartSearch)
                    }
                }
            }

            // --- prompt tiles --------------------------------------------------
            Row {
                id: promptTiles
                width: parent.width
                spacing: 10
                readonly property real tileWidth: (width - spacing) / 2

                DsPressable {
                    id: timeTile
                    objectName: "timeTile"
                    width: promptTiles.tileWidth
                    height: 120
                    pressedScale: 0.98
                    onTapped: controller.openTimeTile()
                    Rectangle {
                        anchors.fill: parent
                        radius: 14
                        color: Theme.surface
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.06)
                        Column {
                            id: timeCaption
                            x: parent.width - width - 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: 84
                            spacing: 6
                            AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "access_time"; size: 36; color: AiLook.primary }
                            Label {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: "بر اساس زمان"
                                font.pixelSize: 13
                                font.bold: true
                            }
                        }
                        ListView {
                            id: durations
                            objectName: "durations"
                            x: 8
                            y: 8
                            width: timeCaption.x - 16
                            height: parent.height - 16
                            clip: true
                            model: controller.timeEntries
                            delegate: DsPressable {
                                required property int index
                                required property string modelData
                                objectName: "duration_" + index
                                width: durations.width
                                height: 30
                                onTapped: controller.openTimeEntry(index)
                                Label {
                                    anchors.centerIn: parent
                                    text: modelData
                                    font.pixelSize: 12
                                }
                                Rectangle {
                                    visible: index < durations.count - 1
                                    width: parent.width
                                    height: 1
                                    y: parent.height - 1
                                    color: Qt.rgba(1, 1, 1, 0.1)
                                }
                            }
                        }
                    }
                }

                DsPressable {
                    objectName: "tasteTile"
                    width: promptTiles.tileWidth
                    height: 120
                    pressedScale: 0.98
                    onTapped: controller.openTaste()
                    Rectangle {
                        anchors.fill: parent
                        radius: 14
                        color: Theme.surface
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.06)
                        Column {
                            id: tasteCaption
                            x: parent.width - width - 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: 84
                            spacing: 6
                            AiLoaderAnimation { width: 48; height: 48; anchors.horizontalCenter: parent.horizontalCenter }
                            Label {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: "تحلیل رفتاری شما"
                                font.pixelSize: 12
                                font.bold: true
                            }
                        }
                        Rectangle {
                            id: tasteDivider
                            x: tasteCaption.x - 10
                            y: 16
                            width: 1
                            height: parent.height - 32
                            color: Qt.rgba(1, 1, 1, 0.12)
                        }
                        Label {
                            x: 12
                            width: tasteDivider.x - 22
                            anchors.verticalCenter: parent.verticalCenter
                            text: "با تحلیل سلیقه شما بهترین پیشنهادات را دریافت کنید"
                            font.pixelSize: 10
                            lineHeight: 1.4
                            horizontalAlignment: Text.AlignRight
                        }
                    }
                }
            }

            // --- start button --------------------------------------------------
            DsPressable {
                objectName: "startButton"
                width: parent.width
                height: 64
                onTapped: controller.startChat()
                Rectangle {
                    anchors.fill: parent
                    anchors.topMargin: 4
                    anchors.bottomMargin: -4
                    radius: 16
                    color: Qt.rgba(AiLook.primary.r, AiLook.primary.g, AiLook.primary.b, 0.3)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: AiLook.secondary }
                        GradientStop { position: 1; color: AiLook.primary }
                    }
                    Row {
                        anchors.centerIn: parent
                        spacing: 10
                        AiRobotAnimation { width: 50; height: 50; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "شروع گفتگو با دستیار هوشمند"
                            font.family: Theme.fontFamily
                            font.pixelSize: 16
                            font.bold: true
                            color: "white"
                        }
                    }
                }
            }

            // --- settings card -------------------------------------------------
            Card {
                objectName: "settingsCard"
                Row {
                    width: parent.width
                    spacing: 8
                    AppIcon { name: "settings"; size: 20; color: AiLook.primary; anchors.verticalCenter: parent.verticalCenter }
                    Label { text: "تنظیمات دستیار هوشمند"; font.pixelSize: 15; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                }
                Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.1) }
                DsPressable {
                    objectName: "clearHistory"
                    width: parent.width
                    height: 52
                    pressedScale: 0.98
                    onTapped: controller.clearHistory()
                    Item {
                        width: parent.width
                        height: 52
                        AppIcon { x: parent.width - width; anchors.verticalCenter: parent.verticalCenter; name: "delete_outline"; size: 22; color: AiLook.error }
                        Column {
                            x: 32
                            width: parent.width - 64
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Label { width: parent.width; horizontalAlignment: Text.AlignRight; text: "پاک کردن تاریخچه چت"; font.pixelSize: 14 }
                            Label {
                                objectName: "messageCount"
                                width: parent.width
                                horizontalAlignment: Text.AlignRight
                                text: controller.messageCountText
                                font.pixelSize: 12
                                opacity: 0.6
                            }
                        }
                        AppIcon { x: 0; anchors.verticalCenter: parent.verticalCenter; name: "chevron_left"; size: 20; color: Qt.rgba(1, 1, 1, 0.6) }
                    }
                }
            }
        }
    }

    // --- the header, over the scroll ----------------------------------------
    Item {
        id: header
        objectName: "landingHeader"
        width: parent.width
        // 200 at the top, down to a pinned 56, taller while pulled past the top.
        height: Math.max(screen.headerMin, screen.headerMax - flick.contentY)
        clip: true
        readonly property real expanded: Math.min(1, (height - screen.headerMin) / (screen.headerMax - screen.headerMin))

        Rectangle {
            id: gradientFill
            anchors.fill: parent
            scale: 1 + Math.max(0, -flick.contentY) / screen.headerMax
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: AiLook.secondary }
                GradientStop { position: 1; color: AiLook.primary }
            }
            // The diagonal: a second, vertical pass darkening the bottom.
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.25) }
                }
            }
        }
        DsPressable {
            objectName: "backButton"
            visible: screen.canGoBack
            x: parent.width - width - 8
            y: 8
            width: 40
            height: 40
            onTapped: Router.back()
            AppIcon { anchors.centerIn: parent; name: "arrow_forward"; size: 24; color: "white" }
        }
        Row {
            id: headline
            x: parent.width - width - 20 - (screen.canGoBack && header.expanded < 0.5 ? 40 : 0)
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8 + 8 * header.expanded
            spacing: 12
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "landingTitle"
                    anchors.left: parent.left
                    text: "دستیار هوشمند Lunaveo!؟"
                    font.family: Theme.fontFamily
                    font.pixelSize: 16 + 4 * header.expanded
                    font.bold: true
                    color: "white"
                }
                Text {
                    anchors.left: parent.left
                    visible: opacity > 0
                    opacity: header.expanded
                    height: implicitHeight * header.expanded
                    text: "پیدا کردن فیلم مورد علاقت با هوش مصنوعی، در چند ثانیه!"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    color: Qt.rgba(1, 1, 1, 0.9)
                }
            }
            AiRobotAnimation {
                width: 36 + 44 * header.expanded
                height: width
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
