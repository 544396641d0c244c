import QtQuick
import Lunaveo

// The phone's hero: the title's image (a tap opens it in the photo viewer),
// a darkening gradient and, for a film, the play disc.
Item {
    id: hero
    property var video: ({})
    property string heroTag: ""
    property DetailPageActions actions
    readonly property string imageUrl: DetailPageLogic.heroImageUrl(video)
    readonly property bool mayPlay: DetailPageLogic.playVariant(video) === "play"

    objectName: "detailHeroSection"

    Rectangle {
        id: panel
        anchors.fill: parent
        color: "#111114"
        clip: true
        radius: 28
        // Only the lower corners are rounded.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.radius
            color: parent.color
        }
        CustomCachedImage {
            id: image
            objectName: "heroImage"
            anchors.fill: parent
            visible: hero.imageUrl.length > 0
            imageUrl: hero.imageUrl
            tier: CachedImageRules.Hero
            property string heroTag: hero.heroTag
            TapHandler {
                enabled: image.visible
                onTapped: Router.toNamed(AppRoutes.photoViewer, { heroTag: hero.heroTag, photoUrl: hero.imageUrl })
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.35; color: "transparent" }
                GradientStop { position: 1; color: Theme.background }
            }
        }
    }
    Rectangle {
        objectName: "playDisc"
        visible: hero.video.type === "video"
        anchors.centerIn: parent
        width: 80
        height: 80
        radius: 40
        color: Qt.rgba(0, 0, 0, 0.5)
        border.color: hero.mayPlay ? Theme.accent : "#FF9800"
        border.width: 2
        AppIcon {
            anchors.centerIn: parent
            name: hero.mayPlay ? "play_arrow" : "workspace_premium"
            size: 40
            color: "white"
        }
        DsPressable {
            anchors.fill: parent
            onTapped: hero.actions.requestPlay()
        }
    }
}
