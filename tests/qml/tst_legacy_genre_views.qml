import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The legacy genres on the sandbox's scripts: the home shell opened on its
// categories tab shows the genre list under its bar, whose genre opens the
// legacy genre page; that page loads its next titles when asked. Renders of
// both.
Item {
    id: host
    width: 1400
    height: 800

    Component { id: homeComponent; HomeScreen {} }
    Component { id: genreComponent; ZhannerDetail {} }

    TestCase {
        name: "LegacyGenreViews"
        when: windowShown

        function initTestCase() {
            driver.useSandbox(true)
            driver.useQuickStartup()
        }
        function cleanupTestCase() { driver.endSandbox() }

        function shown(item, name) {
            return Renders.countShown(item, name) > 0
        }

        function test_categoriesTab_data() {
            return [{ tag: "600", width: 600 }, { tag: "1000", width: 1000 }, { tag: "1400", width: 1400 }]
        }
        // "/home?tab=4" opens the shell on the categories tab: the legacy
        // genre list, each genre a card with its name; a card opens its
        // genre's page.
        function test_categoriesTab(data) {
            var home = createTemporaryObject(homeComponent, host, {
                width: data.width, height: 800, page: driver.openRoute("/home?tab=4", undefined)
            })
            verify(home)
            tryCompare(home, "selectedTab", 4, 15000)
            tryVerify(function() { return shown(home, "zhannerList") }, 15000)
            var list = findChild(home, "zhannerGenres")
            tryVerify(function() { return list.visible && list.count > 0 }, 15000)
            verify(!shown(home, "zhannerListError"))
            waitForRendering(home)
            Renders.save(this, home, "legacy-categories-tab")
            if (data.width !== 1000)
                return
            var first = list.itemAtIndex(0)
            mouseClick(first)
            tryCompare(Router, "currentRoute", "/zhannerDetail", 5000)
        }

        function test_genrePage_data() {
            return [{ tag: "600", width: 600 }, { tag: "1000", width: 1000 }, { tag: "1400", width: 1400 }]
        }
        // Three titles to a row; asked for more, the next ones join them.
        function test_genrePage(data) {
            var page = createTemporaryObject(genreComponent, host, {
                width: data.width, height: 800,
                page: driver.openRoute("/zhannerDetail", [{ id: "drama", tag: "درام", pics: "genres/drama.jpg" }, "genre-drama"])
            })
            verify(page)
            var grid = findChild(page, "zhannerGrid")
            tryVerify(function() { return page.controller.status === PageStatus.PageStatus.success && grid.count > 0 }, 15000)
            var first = grid.count
            for (var c = 1; c < 3; ++c)
                compare(grid.itemAtIndex(c).y, grid.itemAtIndex(0).y, "title " + c + " is on the first row")
            verify(grid.itemAtIndex(3).y > grid.itemAtIndex(0).y, "three titles to a row")
            Renders.check(this, page, { texts: ["درام"], items: ["zhannerHeader", "zhannerBack"] })
            Renders.save(this, page, "zhanner-detail")
            page.controller.loadMore()
            tryVerify(function() { return grid.count > first }, 15000)
        }
    }
}
