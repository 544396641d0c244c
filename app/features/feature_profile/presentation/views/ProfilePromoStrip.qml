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
        // The banner pads its sides for the home's edge-to-edge feed; here it
        // sits in the page's column, so its drawn card lines up with the
        // column's other cards.
        delegate: DsPromoBanner {
            required section
            objectName: "profilePromoBanner"
            x: -padLeft
            width: strip.width + padLeft + padRight
            layoutScreen: "profile"
            sectionIndex: 0
            inFeed: false
        }
    }
}
