import QtQuick
import Qt5Compat.GraphicalEffects
import Lunaveo

// The one network picture of the app: every poster, backdrop, banner and icon
// goes through the shared image cache, decoded at the tier's width (or the
// caller's), with one loading view (the hero shimmer where asked) and one
// failure view. The URL is used as given; a blank one shows the failure view
// without any request.
Item {
    id: root
    property string imageUrl: ""
    property int fit: Image.PreserveAspectCrop
    property real borderRadius: 0
    property color shimmerBaseColor: "transparent"
    property int fadeInDuration: 180
    property bool heroShimmer: false
    property int memCacheWidth: -1
    property int tier: CachedImageRules.Card
    property bool dark: Theme.dark
    // The layout's bounds around an unsized image (Infinity when unbounded).
    property real maxWidth: Infinity
    property real maxHeight: Infinity

    readonly property real side: CachedImageRules.placeholderSide(width > 0 ? width : -1, height > 0 ? height : -1,
                                                                  maxWidth, maxHeight)
    // A cropping view rounds its corners in the picture itself; only other
    // fits need a layer with a mask.
    readonly property bool roundsInPicture: borderRadius > 0 && fit === Image.PreserveAspectCrop
    readonly property string source: roundsInPicture
        ? CachedImageRules.roundedSource(imageUrl, tier, memCacheWidth, width, height, borderRadius)
        : CachedImageRules.source(imageUrl, tier, memCacheWidth)
    readonly property bool failed: source.length === 0 || picture.status === Image.Error
    readonly property bool loaded: picture.status === Image.Ready
    readonly property bool shimmering: !loaded && !failed && CachedImageRules.usesHeroShimmer(heroShimmer, tier)

    Item {
        id: content
        anchors.fill: parent
        // The mask needs shaders, which the software renderer cannot run (the
        // picture would not show at all): there those corners stay square.
        layer.enabled: root.borderRadius > 0 && !root.roundsInPicture && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: content.width
                height: content.height
                radius: root.borderRadius
            }
        }

        CachedImageLoadingView {
            objectName: "loadingView"
            anchors.fill: parent
            visible: !root.loaded && !root.failed && !root.shimmering
            radius: root.borderRadius
            dark: root.dark
            side: root.side
        }
        CachedImageHeroShimmer {
            objectName: "heroShimmer"
            anchors.fill: parent
            visible: root.shimmering
            radius: root.borderRadius
            dark: root.dark
            baseColor: root.shimmerBaseColor
        }
        CachedImageFailureView {
            objectName: "failureView"
            anchors.fill: parent
            visible: root.failed
            radius: root.borderRadius
            dark: root.dark
            side: root.side
        }
        Image {
            id: picture
            objectName: "picture"
            anchors.fill: parent
            source: root.source
            fillMode: root.fit
            asynchronous: true
            cache: true
            // Pictures are never mirrored in the right-to-left layout.
            mirror: false
            opacity: root.loaded ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: root.fadeInDuration } }
        }
    }
}
