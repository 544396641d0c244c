import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The classic home on the sandbox's legacy scripts, for a signed-in user with
// two titles in this machine's watch history: the view each row gets and the
// states that matter in them, the grid's load-more, a banner card's chip, and
// the way from the header to the settings tab.
Item {
    id: host
    width: 1400
    height: 800

    Component { id: homeComponent; HomeScreen {} }
    Component { id: bannerComponent; HomeBannerView {} }

    TestCase {
        id: testCase
        name: "ClassicHomeViews"
        when: windowShown

        function initTestCase() {
            driver.useSandbox(true)
            driver.useQuickStartup()
            driver.storeValue("logined", true)
            driver.storeValue("mature_content_onboarding_done", true)
            driver.seedHistory([
                { tag: "niloufar-glass-clocks",
                  video_detail: { type: "video", tag: "niloufar-glass-clocks", common_tag: "niloufar-glass-clocks" },
                  data: [{ vid_time: 2400, vid_duration: 5400, tag: "niloufar-glass-clocks", vid_id: "101",
                           image: "posters/niloufar-glass-clocks.jpg", title: "ساعت‌ها" }] },
                { tag: "sarvnaz-street-house-e2",
                  video_detail: { type: "session", tag: "sarvnaz-street-house-e2", common_tag: "sarvnaz-street-house" },
                  data: [{ vid_time: 5500, vid_duration: 6000, tag: "sarvnaz-street-house-e2", vid_id: "0",
                           image: "posters/sarvnaz-street-house.jpg",
                           title: "خانهٔ خیابان سروناز، قسمت دوم: شبی که چراغ‌های کوچه یکی‌یکی خاموش شدند" }] }
            ])
        }
        function cleanupTestCase() { driver.endSandbox() }

        function shownNamed(root, name) {
            return Renders.shownItems(root).filter(function(item) { return item.objectName === name })
        }
        // The shell on the home tab once the legacy page 0 is in its list.
        // The carousel's controller is one for the app: one shell at a time.
        // A shell of a fresh start (the home controller outlives a shell and
        // would load again under the rows it shows).
        function classicHome(width, height) {
            driver.forgetHome()
            var home = createTemporaryObject(homeComponent, host, { width: width, height: height,
                                                                    page: driver.openRoute("/home", undefined) })
            tryVerify(function() { return home.controller.bottomController !== null }, 15000)
            home.controller.bottomController.selectTab(0)
            tryVerify(function() {
                var column = findChild(home, "homeLegacyColumn")
                var rows = home.controller.homeController
                return column !== null && column.visible && column.count >= 12 && rows.status === PageStatus.PageStatus.success
            }, 20000, "the classic rows")
            return home
        }
        // Every row laid out at once.
        function tall() { return classicHome(1400, 12000) }

        // The sandbox's page 0 holds every kind of row; the unknown ones
        // ("promo_unknown", the 17-letter "continue_watching") get no view.
        function test_rowViews_data() {
            return [
                { tag: "gallery", name: "homeGalleryVideos", count: 1 },
                { tag: "artists (signed in)", name: "artistHomeWidget", count: 1 },
                { tag: "grid rows", name: "gridHomeView", atLeast: 4 },
                { tag: "banners between grid rows", name: "gridBanner", atLeast: 2 },
                { tag: "the server's banner row", name: "homeBannerView", count: 1 },
                { tag: "mini slider", name: "miniSliderView", count: 1 },
                { tag: "extended slider", name: "extendedSliderHomeView", count: 1 },
                { tag: "categories", name: "catagoryHomeView", count: 1 },
                { tag: "continue watching", name: "countinuisWatching", count: 1 },
                { tag: "genre strip (signed in): under the gallery and once more at the end", name: "homeZhannerView", count: 2 }
            ]
        }
        function test_rowViews(data) {
            var home = tall()
            if (data.atLeast !== undefined)
                tryVerify(function() { return Renders.countShown(home, data.name) >= data.atLeast }, 15000,
                          data.name + " at least " + data.atLeast)
            else
                tryVerify(function() { return Renders.countShown(home, data.name) === data.count }, 15000,
                          data.name + " " + data.count)
            var shown = shownNamed(home, data.name)
            verify(shown[0].height > 0, data.name + " takes room")
        }

        // The gallery pages through the carousel's five items; the sliders
        // show a dot per item; the categories row a card per item.
        function test_rowContents_data() {
            return [
                { tag: "gallery pages", view: "homeGalleryVideos", part: "galleryPages", property: "count", value: 5 },
                { tag: "mini slider dots", view: "miniSliderView", part: "miniSliderDot", shown: 3 },
                { tag: "artists", view: "artistHomeWidget", part: "artistStrip", property: "count", value: 3 },
                { tag: "continue cards", view: "countinuisWatching", part: "continuePoster", shown: 2 }
            ]
        }
        function test_rowContents(data) {
            var view = shownNamed(tall(), data.view)[0]
            verify(view)
            if (data.shown !== undefined) {
                tryVerify(function() { return Renders.countShown(view, data.part) === data.shown }, 10000,
                          data.part + " shown " + data.shown)
            } else {
                var part = findChild(view, data.part)
                verify(part, data.part)
                tryCompare(part, data.property, data.value, 10000)
            }
        }

        // Titles on one line and on two give the continue-watching cards
        // posters of one size, side by side; past 90 % a card has its check.
        function test_continueCardsLineUp() {
            var view = shownNamed(tall(), "countinuisWatching")[0]
            tryVerify(function() { return shownNamed(view, "continuePoster").length === 2 }, 10000)
            var posters = shownNamed(view, "continuePoster")
            compare(posters[0].height, posters[1].height)
            compare(posters[0].mapToItem(view, 0, 0).y, posters[1].mapToItem(view, 0, 0).y)
            compare(shownNamed(view, "continueCheck").length, 1)
        }

        // A grid row asks for more at its end: the answer's cards join the
        // row and the footer goes back to rest; a dropped connection leaves
        // the row as it was, with the footer's failed state.
        function test_gridLoadMore_data() {
            return [
                { tag: "answered", answer: null, grows: true, footer: 0 },
                { tag: "connection dropped", answer: { path: "/v10/orvanta/play_list.php", drop: true }, grows: false, footer: 3 }
            ]
        }
        function test_gridLoadMore(data) {
            if (data.answer)
                driver.sandboxAnswer(data.answer)
            var home = classicHome(1400, 800)
            var grid = shownNamed(home, "gridHomeView")[0]
            var strip = findChild(grid, "gridStrip")
            var sent = grid.row.items.length
            var controller = null
            for (var i = 0; i < grid.data.length; ++i)
                if (grid.data[i].footerStatus !== undefined)
                    controller = grid.data[i]
            verify(controller)
            controller.requestMore()
            tryCompare(controller, "footerStatus", 2)
            tryCompare(controller, "footerStatus", data.footer, 15000)
            if (data.grows)
                tryVerify(function() { return strip.count > sent }, 10000)
            else
                compare(strip.count, sent)
            driver.resetSandbox()
        }

        // A banner card: a rating of 8 or more carries the "TOP" chip.
        function test_bannerChip_data() {
            return [
                { tag: "8.2", imdb: "8.2", chip: true },
                { tag: "8", imdb: "8", chip: true },
                { tag: "7.95", imdb: "7.95", chip: false },
                { tag: "not a number", imdb: "abc", chip: false },
                { tag: "no rating", imdb: undefined, chip: false }
            ]
        }
        function test_bannerChip(data) {
            var card = { id: "102", title: "آخرین قطار به آسمان‌آباد", tag: "last-train-asemanabad",
                         thumbnail_1x: "posters/last-train-asemanabad.jpg" }
            if (data.imdb !== undefined)
                card.imdb = data.imdb
            var banner = createTemporaryObject(bannerComponent, host, { width: 1000, row: { items: [card] } })
            verify(banner.implicitHeight > 0)
            compare(findChild(banner, "bannerTopChip").visible, data.chip)
        }

        // The classic bottom bar has no settings item: the header's button
        // opens the settings tab (the tab controller asks a signed-out user
        // to sign in first).
        function test_settingsFromTheHeader() {
            var home = classicHome(1000, 800)
            var button = shownNamed(home, "classicSettingsButton")[0]
            verify(button, "the header shows the settings button")
            mouseClick(button)
            tryCompare(home, "selectedTab", 7, 5000)
            tryVerify(function() { return Renders.countShown(home, "settingsColumns") === 1 }, 10000,
                      "the settings tab shows its sections")
            compare(Renders.countShown(home, "classicSettingsButton"), 0, "the header is the home tab's")
        }
    }
}
