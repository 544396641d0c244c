import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

Item {
    id: host
    width: 1280
    height: 800

    Component {
        id: imageComponent
        CustomCachedImage {}
    }
    Component {
        id: circularComponent
        CustomCachedCircularImage {}
    }
    Component {
        id: loadingComponent
        CachedImageLoadingView {}
    }
    Component {
        id: failureComponent
        CachedImageFailureView {}
    }

    // The placeholders side by side, light and dark, as the renders show them.
    component Sheet: Rectangle {
        property bool dark: false
        color: dark ? "#0b0b12" : "#ffffff"
        Flow {
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16
            CachedImageLoadingView { width: 200; height: 300; side: 200; radius: 11; dark: parent.parent.dark }
            CachedImageFailureView { width: 200; height: 300; side: 200; radius: 11; dark: parent.parent.dark }
            CachedImageLoadingView { width: 100; height: 150; side: 100; radius: 8; dark: parent.parent.dark }
            CachedImageFailureView { width: 100; height: 150; side: 100; radius: 8; dark: parent.parent.dark }
            CachedImageHeroShimmer { width: 320; height: 180; radius: 11; dark: parent.parent.dark }
            CustomCachedCircularImage { imageUrl: ""; dark: parent.parent.dark }
        }
    }
    Component {
        id: sheetComponent
        Sheet {}
    }

    TestCase {
        id: testCase
        name: "CachedImage"
        when: windowShown

        // Texts show from a side of 120: 100 × 150 has none, 200 × 300
        // shows them at 11; an image without a size in an unbounded layout
        // counts as 120 and shows them.
        function test_placeholderTexts_data() {
            return [
                { tag: "100x150", w: 100, h: 150, text: false },
                { tag: "200x300", w: 200, h: 300, text: true, size: 11 },
                { tag: "unbounded", w: 0, h: 0, text: true, size: 9 }
            ]
        }
        function test_placeholderTexts(data) {
            var image = createTemporaryObject(imageComponent, host,
                                              { width: data.w, height: data.h, imageUrl: "https://img.invalid/" + data.tag + ".jpg" })
            var loading = findChild(image, "loadingView")
            verify(loading.visible)
            compare(findChild(loading, "loadingText").visible, data.text)
            tryVerify(function() { return findChild(image, "failureView").visible })
            var failureText = findChild(findChild(image, "failureView"), "failureText")
            compare(failureText.visible, data.text)
            if (data.text)
                fuzzyCompare(failureText.font.pixelSize, data.size, 0.01)
        }

        // A blank URL goes straight to the failure view.
        function test_blankUrlFails() {
            var image = createTemporaryObject(imageComponent, host, { width: 200, height: 300, imageUrl: "  " })
            verify(image.failed)
            verify(findChild(image, "failureView").visible)
            verify(!findChild(image, "loadingView").visible)
            var circle = createTemporaryObject(circularComponent, host, { imageUrl: "" })
            verify(findChild(circle, "emptyPicture").visible)
        }

        // The shimmer only for the hero tier with its flag set.
        function test_heroShimmer_data() {
            return [
                { tag: "hero with flag", tier: CachedImageRules.Hero, flag: true, shimmer: true },
                { tag: "hero without flag", tier: CachedImageRules.Hero, flag: false, shimmer: false },
                { tag: "card with flag", tier: CachedImageRules.Card, flag: true, shimmer: false }
            ]
        }
        function test_heroShimmer(data) {
            var image = createTemporaryObject(imageComponent, host,
                                              { width: 320, height: 180, tier: data.tier, heroShimmer: data.flag,
                                                imageUrl: "https://img.invalid/hero.jpg" })
            compare(findChild(image, "heroShimmer").visible, data.shimmer)
            compare(findChild(image, "loadingView").visible, !data.shimmer)
        }

        function test_renderPlaceholders_data() {
            return [ { tag: "light", dark: false }, { tag: "dark", dark: true } ]
        }
        // The loading and failure views with their texts at the large size
        // only, and the empty round picture.
        function test_renderPlaceholders(data) {
            var sheet = createTemporaryObject(sheetComponent, host, { width: 600, height: 560, dark: data.dark })
            Renders.check(testCase, sheet, { width: 600, height: 560, texts: ["در حال بارگذاری", "خطا در بارگذاری"],
                                             items: ["emptyPicture"] })
            compare(Renders.countShown(sheet, "loadingText"), 1)
            compare(Renders.countShown(sheet, "failureText"), 1)
            Renders.save(testCase, sheet, "cached-image-" + data.tag)
        }
    }
}
