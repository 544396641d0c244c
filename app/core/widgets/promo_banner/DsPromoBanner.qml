import QtQuick
import Lunaveo

// One promotional banner of a layout section: its document decides the look
// (card, full bleed, split or compact), the texts and where a tap leads. It
// reports its impression once it is at least 45 % on screen, and its clicks.
// Right to left: a row's first item sits at the right; pictures are never
// mirrored.
Item {
    id: banner
    // The section's JSON, as the layout's rows carry it.
    property var section: ({})
    // "home", "categories" or "profile".
    property string layoutScreen: "home"
    property int sectionIndex: 0
    // On the home screen and the categories tab; off on the profile pages.
    property bool inFeed: true

    readonly property alias bannerModel: doc
    readonly property real padLeft: 16
    readonly property real padRight: 16
    readonly property real padTop: inFeed ? 4 : 8
    readonly property real padBottom: inFeed ? 8 : 4

    implicitHeight: loader.item ? loader.item.implicitHeight + padTop + padBottom : 0
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    PromoBannerModel {
        id: doc
        section: banner.section
        layoutScreen: banner.layoutScreen
        sectionIndex: banner.sectionIndex
    }

    PromoBannerTracker {
        id: tracker
        trackingId: doc.trackingId
        bannerId: doc.bannerId
        layoutScreen: banner.layoutScreen
        sectionIndex: banner.sectionIndex
        variantName: doc.variant
    }

    VisibilityDetector {
        objectName: "promoVisibility"
        anchors.fill: parent
        key: "promo_" + doc.trackingId
        onVisibleFractionChanged: tracker.visibilityChanged(visibleFraction)
    }

    Loader {
        id: loader
        objectName: "promoVariant"
        x: banner.padLeft
        y: banner.padTop
        width: banner.width - banner.padLeft - banner.padRight
        sourceComponent: doc.variant === "full_bleed" ? fullBleed
                       : doc.variant === "split" ? split
                       : doc.variant === "compact" ? compact : card
    }

    Component { id: card; CardPromo {} }
    Component { id: fullBleed; FullBleedPromo {} }
    Component { id: split; SplitPromo {} }
    Component { id: compact; CompactPromo {} }

    // The style's gradient, start colour at the right edge and end colour
    // at the left (`reversed`: the other way round), rounded to the style's
    // radius.
    component StyleGradient: Rectangle {
        property bool reversed: false
        radius: doc.borderRadius
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: reversed ? doc.gradientStart : doc.gradientEnd }
            GradientStop { position: 1; color: reversed ? doc.gradientEnd : doc.gradientStart }
        }
    }

    component CtaChip: Rectangle {
        property string label: ""
        property bool filled: false
        objectName: "ctaChip"
        width: chipText.implicitWidth + 24
        height: chipText.implicitHeight + 16
        radius: 10
        color: filled ? "#D32F2F" : Qt.rgba(1, 1, 1, 0.14)
        MyText {
            id: chipText
            anchors.centerIn: parent
            text: parent.label
            color: "white"
            size: 13
            fontWeight: Font.DemiBold
        }
    }

    component PromoTexts: Column {
        id: texts
        property bool onImage: false
        readonly property int align: doc.alignLeft ? Text.AlignLeft : Text.AlignRight
        spacing: 0
        Rectangle {
            objectName: "promoBadge"
            visible: doc.badge.length > 0
            // On the texts' side: the right edge unless they are aligned left.
            LayoutMirroring.enabled: false
            x: doc.alignLeft ? 0 : texts.width - width
            width: badgeText.implicitWidth + 16
            height: badgeText.implicitHeight + 4
            radius: height / 2
            color: texts.onImage ? Qt.rgba(1, 1, 1, 0.2) : Qt.rgba(0xD3 / 255, 0x2F / 255, 0x2F / 255, 0.25)
            MyText {
                id: badgeText
                anchors.centerIn: parent
                text: doc.badge
                size: 11
                color: texts.onImage ? "white" : "#D32F2F"
            }
        }
        Item { width: 1; height: 6; visible: doc.badge.length > 0 }
        MyText {
            objectName: "promoTitle"
            width: texts.width
            text: doc.title
            color: "white"
            size: 16
            fontWeight: Font.Bold
            // The mirrored layout swaps left and right; the style's side
            // is the side on screen.
            LayoutMirroring.enabled: false
            textAlign: texts.align
        }
        Item { width: 1; height: 4; visible: doc.subtitle.length > 0 }
        MyText {
            objectName: "promoSubtitle"
            visible: doc.subtitle.length > 0
            width: texts.width
            text: doc.subtitle
            size: 13
            color: texts.onImage ? Qt.rgba(1, 1, 1, 0.85) : "#B3B3B3"
            LayoutMirroring.enabled: false
            textAlign: texts.align
        }
    }

    component CardPromo: DsPressable {
        implicitHeight: cardRow.implicitHeight + 28
        onTapped: doc.onTap()
        StyleGradient { anchors.fill: parent }
        Row {
            id: cardRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            CustomCachedImage {
                id: icon
                visible: doc.iconUrl.length > 0
                width: 44
                height: 44
                anchors.verticalCenter: parent.verticalCenter
                imageUrl: doc.iconUrl
                borderRadius: 10
            }
            PromoTexts {
                id: cardTexts
                anchors.verticalCenter: parent.verticalCenter
                width: cardRow.width - (icon.visible ? icon.width + 12 : 0)
                       - (cardChip.visible ? cardChip.width + 12 : 0)
            }
            CtaChip {
                id: cardChip
                anchors.verticalCenter: parent.verticalCenter
                visible: doc.ctaPrimary.length > 0
                label: doc.ctaPrimary
            }
        }
    }

    component FullBleedPromo: DsPressable {
        implicitHeight: 168
        onTapped: doc.onTap()
        StyleGradient {
            anchors.fill: parent
            // Left to right here.
            reversed: true
            visible: doc.imageUrl.length === 0
        }
        CustomCachedImage {
            anchors.fill: parent
            visible: doc.imageUrl.length > 0
            imageUrl: doc.imageUrl
            borderRadius: doc.borderRadius
            tier: CachedImageRules.Hero
        }
        Rectangle {
            anchors.fill: parent
            radius: doc.borderRadius
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, doc.overlayOpacity) }
            }
        }
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            spacing: 10
            PromoTexts { width: parent.width; onImage: true }
            CtaChip {
                anchors.left: parent.left
                visible: doc.ctaPrimary.length > 0
                label: doc.ctaPrimary
                filled: true
            }
        }
    }

    component SplitPromo: DsPressable {
        // The picture panel is 120 high; longer texts make the row taller.
        implicitHeight: Math.max(120, splitTexts.implicitHeight + 28)
        onTapped: doc.onTap()
        Rectangle {
            anchors.fill: parent
            radius: doc.borderRadius
            color: "#1A1A1A"
        }
        Row {
            anchors.fill: parent
            Item {
                objectName: "splitPicture"
                width: parent.width * 3 / 7
                height: parent.height
                StyleGradient {
                    anchors.fill: parent
                    visible: doc.imageUrl.length > 0
                }
                CustomCachedImage {
                    anchors.fill: parent
                    visible: doc.imageUrl.length > 0
                    imageUrl: doc.imageUrl
                    borderRadius: doc.borderRadius
                }
            }
            Item {
                width: parent.width * 4 / 7
                height: parent.height
                Column {
                    id: splitTexts
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 14
                    spacing: 8
                    PromoTexts { width: parent.width }
                    CtaChip {
                        anchors.left: parent.left
                        visible: doc.ctaPrimary.length > 0
                        label: doc.ctaPrimary
                    }
                }
            }
        }
    }

    component CompactPromo: DsPressable {
        implicitHeight: 56
        onTapped: doc.onTap()
        StyleGradient { anchors.fill: parent }
        Row {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 8
            MyText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (compactBadge.visible ? compactBadge.implicitWidth + 8 : 0)
                text: doc.title
                color: "white"
                fontWeight: Font.DemiBold
                maxLines: 2
            }
            MyText {
                id: compactBadge
                anchors.verticalCenter: parent.verticalCenter
                visible: doc.badge.length > 0
                text: doc.badge
                size: 11
                color: Qt.rgba(1, 1, 1, 0.9)
            }
        }
    }
}
