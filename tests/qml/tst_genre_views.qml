import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The v2 genre page on the sandbox: its grid's rows at the page widths, its
// states (loading, loaded, empty with and without the +18 notice, error) and
// its pages loaded as the grid is scrolled, with renders.
Item {
    id: host
    width: 1400
    height: 800

    Component { id: pageComponent; GenreDetailPage {} }

    TestCase {
        name: "GenreViews"
        when: windowShown

        function initTestCase() { driver.useSandbox(false) }
        function cleanupTestCase() { driver.endSandbox() }
        function init() {
            driver.resetSandbox()
            driver.removeStored("show_mature_content")
        }

        function open(slug, width) {
            var page = createTemporaryObject(pageComponent, host, {
                width: width, height: 800,
                page: driver.openRoute("/genreDetail", { slug: slug, title: "جاده‌های طولانی" })
            })
            verify(page)
            return page
        }
        function shown(page, name) {
            var item = findChild(page, name)
            return item !== null && item.visible && Renders.countShown(page, name) > 0
        }
        function settled(page) {
            tryVerify(function() {
                return page.controller.status !== PageStatus.PageStatus.loading && !page.controller.isLoadingMore
            }, 15000)
        }

        // Every row holds the page's column count, starts at the right
        // margin and ends at the left one.
        function test_gridRows_data() {
            return [
                { tag: "600", width: 600, columns: 2, padding: 16 },
                { tag: "1000", width: 1000, columns: 5, padding: 24 },
                { tag: "1400", width: 1400, columns: 6, padding: 24 }
            ]
        }
        function test_gridRows(data) {
            var page = open("long-road", data.width)
            settled(page)
            compare(page.controller.status, PageStatus.PageStatus.success)
            var grid = findChild(page, "_GenreResultsGrid")
            compare(grid.columns, data.columns)
            tryVerify(function() { return grid.count === 20 })
            waitForRendering(grid)
            var cards = []
            for (var i = 0; i <= data.columns; ++i) {
                var cell = grid.itemAtIndex(i)
                verify(cell, "cell " + i)
                cards.push(findChild(cell, "movieCard").mapToItem(page, 0, 0))
            }
            for (var c = 1; c < data.columns; ++c) {
                compare(cards[c].y, cards[0].y, "card " + c + " is on the first row")
                verify(cards[c].x < cards[c - 1].x, "card " + c + " stands left of the one before it")
            }
            verify(cards[data.columns].y > cards[0].y, "the row holds " + data.columns + " cards")
            var first = findChild(grid.itemAtIndex(0), "movieCard")
            // Whole-pixel cells leave the rows at most a pixel a column short
            // of the margins.
            fuzzyCompare(cards[0].x + first.width, data.width - data.padding, data.columns)
            fuzzyCompare(cards[data.columns - 1].x, data.padding, data.columns)
            // The posters come from the sandbox.
            tryVerify(function() {
                var picture = findChild(grid.itemAtIndex(0), "picture")
                return picture !== null && picture.status === Image.Ready
            }, 10000)
            Renders.check(this, page, { texts: ["همه", "فیلم", "سریال", "۴۵ عنوان"], items: ["_Hero", "genreBack"] })
            Renders.save(this, page, "genre-detail-loaded")
        }

        // Each state at every width: what shows while the first page is on
        // its way, when it fails, and for a genre without titles.
        function test_states_data() {
            var rows = []
            var states = [
                { state: "loading", slug: "long-road", answer: { path: "/api/genres/long-road/browse", delay_ms: 1500 },
                  view: "genre_detail_loading" },
                { state: "error", slug: "long-road", answer: { path: "/api/genres/long-road/browse", status: 500 },
                  view: "genre_detail_error", texts: ["تلاش مجدد"] },
                { state: "adult", slug: "adult-night", view: "matureNoticeButton",
                  texts: ["محتوای این بخش بیشتر برای سن ۱۸+ است.", "فعال‌سازی محتوای +۱۸"] },
                { state: "empty", slug: "adult-night", mature: true, view: "plainEmptyLine",
                  texts: ["عنوانی برای این ژانر یافت نشد"] }
            ]
            for (var s = 0; s < states.length; ++s) {
                for (var width of [600, 1000, 1400]) {
                    var row = Object.assign({}, states[s])
                    row.tag = states[s].state + "-" + width
                    row.width = width
                    rows.push(row)
                }
            }
            return rows
        }
        function test_states(data) {
            if (data.answer)
                driver.sandboxAnswer(data.answer)
            if (data.mature)
                driver.storeValue("show_mature_content", true)
            var page = open(data.slug, data.width)
            tryVerify(function() { return shown(page, data.view) }, 15000)
            for (var name of ["genre_detail_loading", "genre_detail_error", "matureNoticeButton", "plainEmptyLine"])
                compare(shown(page, name), name === data.view, name)
            Renders.check(this, page, { texts: data.texts || [], items: ["_Hero", "_ContentTabs", "_SortRow"] })
            Renders.save(this, page, "genre-detail-" + data.state)
            // Nothing left on its way when the page goes.
            settled(page)
            verify(!shown(page, "genre_detail_loading"))
        }

        // Scrolled to its end the grid asks for the next page, the footer
        // spinning until the last one.
        function test_loadMore() {
            var page = open("long-road", 1000)
            settled(page)
            var grid = findChild(page, "_GenreResultsGrid")
            verify(findChild(page, "genreFooterSpinner").visible)
            for (var expected of [40, 45]) {
                grid.positionViewAtEnd()
                tryVerify(function() { return page.controller.items.rowCount() === expected }, 15000)
                settled(page)
            }
            compare(driver.sandboxRequests("/api/genres/long-road/browse"), 3)
            grid.positionViewAtEnd()
            waitForRendering(grid)
            verify(!page.controller.hasMore)
            verify(!shown(page, "genreFooterSpinner"))
            Renders.save(this, page, "genre-detail-end")
        }
    }
}
