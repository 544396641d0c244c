import QtQuick
import Lunaveo

// A poster at a fixed aspect ratio (width / height): the cached picture,
// cover-filled, rounded, with the hero shimmer allowed. Its height follows
// its width. `thumbnail` gives the 42-point square posters of search
// suggestions (radius 10, ratio 1, the thumb tier).
Item {
    id: poster
    property string imageUrl: ""
    property real cornerRadius: 0
    property real aspectRatio: 2 / 3
    property int tier: CachedImageRules.Card
    property int fadeInDuration: 180
    property bool thumbnail: false

    readonly property real shownRatio: thumbnail ? 1 : aspectRatio
    implicitHeight: shownRatio > 0 ? width / shownRatio : 0

    CustomCachedImage {
        objectName: "posterPicture"
        anchors.fill: parent
        imageUrl: poster.imageUrl
        fit: Image.PreserveAspectCrop
        borderRadius: poster.thumbnail ? 10 : poster.cornerRadius
        heroShimmer: true
        fadeInDuration: poster.fadeInDuration
        tier: poster.thumbnail ? CachedImageRules.Thumb : poster.tier
    }
}
