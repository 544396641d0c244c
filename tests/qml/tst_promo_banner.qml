import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

Item {
    id: host
    width: 1280
    height: 900

    function section(variant, extra) {
        var doc = {
            id: "bn_" + variant, tracking_id: "promo_" + variant,
            title: "اشتراک ویژه با تخفیف نوروزی",
            subtitle: "سه ماه تماشای بی‌وقفه فیلم و سریال",
            badge: "جدید", cta_primary: "خرید اشتراک",
            style_config: { variant: variant, gradient_start: "#6C63FF", gradient_end: "#1A1A2E" },
            destination: { type: "none" }
        }
        for (var key in extra)
            doc[key] = extra[key]
        return { id: "sec_" + variant, values: JSON.stringify(doc) }
    }

    Component {
        id: sheetComponent
        Rectangle {
            id: sheet
            color: Theme.background
            Column {
                width: sheet.width
                DsPromoBanner { width: parent.width; section: host.section("card", {}) }
                DsPromoBanner { width: parent.width; section: host.section("full_bleed", {}) }
                DsPromoBanner { width: parent.width; section: host.section("split", { image_url: "" }) }
                DsPromoBanner { width: parent.width; section: host.section("split", { badge: "", cta_primary: "" }) }
                DsPromoBanner { width: parent.width; section: host.section("compact", {}) }
                DsPromoBanner {
                    width: parent.width
                    section: host.section("card", { style_config: { variant: "card", text_align: "left" },
                                                    badge: "", cta_primary: "" })
                }
            }
        }
    }

    Component {
        id: bannerComponent
        DsPromoBanner {}
    }

    // A banner 100 high inside a clipped viewport that shows `shown` of it.
    Component {
        id: viewportComponent
        Item {
            property alias banner: watched
            width: 300
            height: 100
            clip: true
            Item {
                id: watched
                width: 300
                height: 100
                VisibilityDetector {
                    objectName: "detector"
                    anchors.fill: parent
                }
            }
        }
    }

    TestCase {
        id: testCase
        name: "PromoBanner"
        when: windowShown

        // The variant view follows the style's variant; an unknown one draws
        // the card.
        function test_variants_data() {
            return [
                { tag: "full_bleed", variant: "full_bleed", height: 168 },
                { tag: "split", variant: "split", height: -2 },
                { tag: "compact", variant: "compact", height: 56 },
                { tag: "unknown draws a card", variant: "poster", height: -1 }
            ]
        }
        function test_variants(data) {
            var banner = createTemporaryObject(bannerComponent, host,
                                               { width: 400, section: host.section(data.variant, {}) })
            verify(banner)
            var view = findChild(banner, "promoVariant").item
            if (data.height > 0)
                compare(view.implicitHeight, data.height)
            else if (data.height === -2)
                verify(view.implicitHeight >= 120)
            else
                verify(findChild(view, "ctaChip").visible)
            // In the feed: 4 above and 8 below.
            compare(banner.implicitHeight, view.implicitHeight + 12)
        }

        // The detector measures the part inside every clipping ancestor.
        function test_visibleFraction_data() {
            return [
                { tag: "40 %", offset: 60, fraction: 0.4 },
                { tag: "45 %", offset: 55, fraction: 0.45 },
                { tag: "whole", offset: 0, fraction: 1 },
                { tag: "scrolled away", offset: 120, fraction: 0 }
            ]
        }
        function test_visibleFraction(data) {
            var viewport = createTemporaryObject(viewportComponent, host)
            viewport.banner.y = data.offset
            var detector = findChild(viewport, "detector")
            detector.measure()
            fuzzyCompare(detector.visibleFraction, data.fraction, 0.001)
        }

        // The banner's own tracker reports at 45 % and not before.
        function test_trackerThreshold() {
            var viewport = createTemporaryObject(viewportComponent, host)
            var banner = createTemporaryObject(bannerComponent, viewport,
                                               { width: 300, section: host.section("compact", {}) })
            banner.y = 100 - banner.height * 0.4
            var tracker = null
            for (var i = 0; i < banner.data.length; ++i)
                if (banner.data[i].reported !== undefined)
                    tracker = banner.data[i]
            verify(tracker)
            // The banner's detector has measured the 40 % and told the tracker.
            var detector = findChild(banner, "promoVisibility")
            tryVerify(function() { return Math.abs(detector.visibleFraction - 0.4) < 0.01 })
            verify(!tracker.reported)
            banner.y = 100 - banner.height * 0.5
            tryVerify(function() { return tracker.reported })
        }

        function test_render_data() {
            return [ { tag: "narrow", w: 420 }, { tag: "wide", w: 900 } ]
        }
        // The six banners, each with its title; the badges and calls to
        // action where the section has them.
        function test_render(data) {
            var sheet = createTemporaryObject(sheetComponent, host, { width: data.w, height: 880 })
            Renders.check(testCase, sheet, { width: data.w, height: 880,
                                             texts: ["اشتراک ویژه با تخفیف نوروزی", "جدید", "خرید اشتراک"] })
            compare(Renders.countShown(sheet, "promoVariant"), 6)
            verify(Renders.countShown(sheet, "ctaChip") >= 1)
            Renders.save(testCase, sheet, "promo-banners-" + data.tag)
        }
    }
}
