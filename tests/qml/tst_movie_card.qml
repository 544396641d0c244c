import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

Item {
    id: host
    width: 1280
    height: 800

    // The sandbox's file base, where the posters come from.
    property string files: ""
    readonly property var series: ({ id: "s1", title: "باغ ماهی‌های کاغذی", imdb: "8.1", tag: "garden-of-paper-fish",
                                     type: "session", posterUrl: "" })
    readonly property var film: ({ id: "m1", title: "ساعت‌های شیشه‌ای نیلوفر", imdb: "7.4", tag: "niloufar-glass-clocks",
                                   type: "video", posterUrl: "" })
    readonly property string seriesPoster: files.length > 0 ? files + "/posters/garden-of-paper-fish.jpg" : ""
    readonly property string filmPoster: files.length > 0 ? files + "/posters/niloufar-glass-clocks.jpg" : ""

    Component {
        id: cardComponent
        MovieCard { width: 160; height: 300; customTap: true }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    // Cards of both placements, a series, progress and a rating, in one row.
    component Sheet: Rectangle {
        id: sheet
        property real screen: 1280
        color: Theme.background
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        Row {
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16
            MovieCard { width: 150; height: 290; screenWidth: sheet.screen; item: host.film; imageUrl: host.filmPoster; customTap: true }
            MovieCard { width: 150; height: 290; screenWidth: sheet.screen; item: host.series; imageUrl: host.seriesPoster; progress: 0.4; customTap: true }
            MovieCard { width: 150; height: 290; screenWidth: sheet.screen; item: host.series; imageUrl: host.seriesPoster
                        titlePlacement: "overlay"; caption: "۲۰۲۴ · دوبله"; customTap: true }
            MovieCard { width: 150; height: 290; screenWidth: sheet.screen; item: host.film; imageUrl: host.filmPoster
                        titlePlacement: "overlay"; progress: 1.4; customTap: true }
        }
    }
    Component {
        id: sheetComponent
        Sheet {}
    }

    TestCase {
        id: testCase
        name: "MovieCard"
        when: windowShown

        function strips(card) {
            var found = 0
            for (var i = 0; i < card.children.length; ++i) {
                var effect = card.children[i]
                for (var j = 0; j < effect.children.length; ++j)
                    if (effect.children[j].objectName === "seriesStrip" && effect.children[j].visible)
                        ++found
            }
            return found
        }

        // The strips for a series, in any case; none for a film.
        function test_seriesStack_data() {
            return [
                { tag: "session", type: "session", strips: 2 },
                { tag: "SESSION", type: "SESSION", strips: 2 },
                { tag: "video", type: "video", strips: 0 },
                { tag: "Video", type: "Video", strips: 0 }
            ]
        }
        function test_seriesStack(data) {
            var card = createTemporaryObject(cardComponent, host, { item: { title: "t", tag: "x", type: data.type } })
            compare(strips(card), data.strips)
        }

        // Overlay without title or caption draws neither scrim nor text.
        function test_overlayWithoutTexts() {
            var card = createTemporaryObject(cardComponent, host,
                                             { item: host.film, titlePlacement: "overlay", showTitle: false })
            verify(!findChild(card, "scrim").visible)
            verify(!findChild(card, "overlayText").visible)
            var below = createTemporaryObject(cardComponent, host, { item: host.film })
            verify(findChild(below, "scrim").visible)
        }

        // Progress 1.4 fills the bar; no progress leaves neither bar nor gap.
        function test_progress() {
            var full = createTemporaryObject(cardComponent, host, { item: host.film, progress: 1.4 })
            compare(findChild(full, "progressBar").width, findChild(full, "progressTrack").width)
            // A part fills from the right edge, also in a mirrored layout.
            var part = createTemporaryObject(cardComponent, host, { item: host.film, progress: 0.25 })
            part.LayoutMirroring.enabled = true
            part.LayoutMirroring.childrenInherit = true
            var bar = findChild(part, "progressBar")
            compare(bar.x + bar.width, findChild(part, "progressTrack").width)
            var none = createTemporaryObject(cardComponent, host, { item: host.film })
            verify(!findChild(none, "progressTrack").visible)
            verify(!findChild(none, "progressGap").visible)
        }

        // A long press asks for the quick actions only when they are on.
        function test_longPress_data() {
            return [ { tag: "on", on: true, asks: 1 }, { tag: "off", on: false, asks: 0 } ]
        }
        function test_longPress(data) {
            var card = createTemporaryObject(cardComponent, host, { item: host.film, quickActions: data.on })
            var asks = createTemporaryObject(spyComponent, host, { target: card, signalName: "quickActionsRequested" })
            var taps = createTemporaryObject(spyComponent, host, { target: card, signalName: "tapped" })
            var holds = createTemporaryObject(spyComponent, host,
                                              { target: findChild(card, "cardPressable"), signalName: "longPressed" })
            mousePress(card, 80, 100)
            holds.wait()
            mouseRelease(card, 80, 100)
            compare(asks.count, data.asks)
            compare(taps.count, 0)
            mouseClick(card, 80, 100)
            compare(taps.count, 1)
        }

        function test_typeLabel() {
            var card = createTemporaryObject(cardComponent, host, { item: host.series, typeLabel: "  " })
            compare(findChild(card, "typeLabel").text, "سریال")
        }

        function cleanup() {
            if (host.files.length > 0) {
                driver.endSandbox()
                host.files = ""
            }
        }

        function test_renderCards_data() {
            return [ { tag: "wide", screen: 1280 }, { tag: "medium", screen: 800 }, { tag: "compact", screen: 600 } ]
        }
        // Four cards with their posters, both titles, the caption and the
        // two progress bars.
        function test_renderCards(data) {
            host.files = driver.useSandbox(false) + "/orvanta/images"
            var sheet = createTemporaryObject(sheetComponent, host, { width: 720, height: 360, screen: data.screen })
            Renders.check(testCase, sheet, { width: 720, height: 360,
                                             texts: [host.film.title, host.series.title, "۲۰۲۴ · دوبله"] })
            compare(Renders.countShown(sheet, "poster"), 4)
            tryVerify(function() {
                return Renders.shownItems(sheet).filter(function(item) {
                    return item.objectName === "picture" && item.status === Image.Ready && item.opacity === 1
                }).length === 4
            }, 10000, "the four posters, faded in")
            compare(Renders.countShown(sheet, "progressBar"), 2)
            Renders.save(testCase, sheet, "movie-card-" + data.tag)
        }
    }
}
