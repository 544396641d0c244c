import QtQuick
import Lunaveo

// The profile layout's promo banners, one under the other (placement
// "profile", position 0, outside a feed); nothing while loading, on a
// failure or in legacy mode.
Column {
    id: strip
    spacing: 8

    ProfilePromoStripController { id: controller }
    Component.onCompleted: controller.start()

    Repeater {
        model: controller.loaded ? controller.items : null
        delegate: DsPromoBanner {
            required section
            width: strip.width
            layoutScreen: "profile"
            sectionIndex: 0
            inFeed: false
        }
    }
}
