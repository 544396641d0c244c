import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The artists on the sandbox's legacy scripts: the list's rows at the page
// widths, a search without a result, a failed first page, and an artist's
// page, with renders.
Item {
    id: host
    width: 1400
    height: 800

    Component { id: listComponent; ArtistList {} }
    Component { id: artistComponent; ArtistPage {} }

    TestCase {
        name: "ArtistViews"
        when: windowShown

        function initTestCase() { driver.useSandbox(true) }
        function cleanupTestCase() { driver.endSandbox() }
        function init() { driver.resetSandbox() }

        function openList(width) {
            var list = createTemporaryObject(listComponent, host, {
                width: width, height: 800, page: driver.openRoute("/artist_list", undefined)
            })
            verify(list)
            return list
        }
        function shown(item, name) {
            return Renders.countShown(item, name) > 0
        }

        // Every row holds the width's column count, the first artist at the
        // right; the back button leaves the search box free.
        function test_listRows_data() {
            return [
                { tag: "600", width: 600, columns: 4 },
                { tag: "1000", width: 1000, columns: 7 },
                { tag: "1400", width: 1400, columns: 8 }
            ]
        }
        function test_listRows(data) {
            var list = openList(data.width)
            tryVerify(function() { return ArtistListController.artistCount === 20 }, 15000)
            var grid = findChild(list, "artist_list_grid_" + data.columns)
            verify(grid, "the grid of " + data.columns + " columns")
            waitForRendering(grid)
            var cells = []
            for (var i = 0; i <= data.columns; ++i)
                cells.push(grid.itemAtIndex(i))
            for (var c = 1; c < data.columns; ++c) {
                compare(cells[c].y, cells[0].y, "artist " + c + " is on the first row")
                verify(cells[c].x < cells[c - 1].x, "artist " + c + " stands left of the one before it")
            }
            verify(cells[data.columns].y > cells[0].y, "the row holds " + data.columns + " artists")
            // The back button stands in the bar's right corner, clear of the search box.
            var back = findChild(list, "artistListBack")
            var field = findChild(list, "artistSearchField")
            verify(back.mapToItem(list, 0, 0).x > data.width / 2, "the back button is at the right")
            verify(back.mapToItem(list, 0, back.height).y <= field.mapToItem(list, 0, 0).y,
                   "the back button ends above the search field")
            Renders.check(this, list, { texts: ["هنرمندان"], items: ["artistSearchField", "artistAvatar"] })
            Renders.save(this, list, "artist-list")
        }

        // A search without a result, then the list again when it is cleared.
        function test_searchWithoutResult() {
            var list = openList(1000)
            tryVerify(function() { return ArtistListController.artistCount === 20 }, 15000)
            var field = findChild(list, "artistSearchField")
            field.text = "ناشناس"
            field.textEdited()
            tryVerify(function() { return shown(list, "artistListEmpty") }, 15000)
            Renders.check(this, list, { texts: ["اطلاعاتی یافت نشد"] })
            Renders.save(this, list, "artist-list-empty")
            mouseClick(findChild(list, "artistSearchClear"))
            tryVerify(function() { return ArtistListController.artistCount === 20 }, 15000)
            compare(ArtistListController.searchText, "")
        }

        function test_failedFirstPage() {
            driver.sandboxAnswer({ path: "/v10/orvanta/artist.php", status: 500 })
            var list = openList(1000)
            tryVerify(function() { return shown(list, "artistListError") }, 15000)
            verify(!shown(list, "artistListEmpty"))
            Renders.check(this, list, { texts: ["خطا در دریافت اطلاعات"] })
            Renders.save(this, list, "artist-list-error")
        }

        function test_artistPage_data() {
            return [{ tag: "600", width: 600 }, { tag: "1000", width: 1000 }, { tag: "1400", width: 1400 }]
        }
        function test_artistPage(data) {
            var artist = { artist_id: "a1", artist_name: "مهتاب راد", artist_pic: "people/mahtab-rad.jpg",
                           artist_tag: "mahtab-rad" }
            var page = createTemporaryObject(artistComponent, host, {
                width: data.width, height: 800,
                page: driver.openRoute("/artist", { artistItemData: artist, page: "artist-a1" })
            })
            verify(page)
            tryVerify(function() { return ArtistListController.titleCount > 0 }, 15000)
            tryVerify(function() { return shown(page, "artistTitles") }, 15000)
            Renders.check(this, page, { texts: ["مهتاب راد"], items: ["artistHeader", "artistPicture", "artistPageBack"] })
            Renders.save(this, page, "artist-page")
        }
    }
}
