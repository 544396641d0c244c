import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The search page's forms as a user reaches them by typing: suggestions
// with their top result, results with their tabs and filter menus, the line
// for a search that found nothing, the recent searches and the dialog that
// clears them; the home's wide field typing into the same text. Rendered at
// 600, 1000 and 1400 wide for a look at them.
Item {
    id: host
    width: 1400
    height: 800

    property QtObject search: null
    // The controller's status values (PageStatus's keys start in lower case,
    // which QML does not read).
    readonly property int statusSuccess: 1
    readonly property int statusEmpty: 3

    Component {
        id: pageComponent
        SearchPage {}
    }
    Component {
        id: topBarComponent
        HomeV2WideTopBar {}
    }
    Component {
        id: dialogComponent
        SearchClearHistoryDialog {}
    }

    SignalSpy {
        id: answerSpy
        signalName: "answered"
    }

    TestCase {
        id: testCase
        name: "SearchViews"
        when: windowShown

        function initTestCase() {
            // One controller for the whole file: the QML singleton keeps the
            // first it is given.
            host.search = driver.useSearch(40)
        }

        function init() {
            driver.reset()
            driver.storeValue("hisstory", [])
            search.clearSearchInput()
            search.setSearchType("")
            search.setSearchFocused(false)
            search.loadHistory()
        }

        function openPage(width) {
            var page = createTemporaryObject(pageComponent, host, { width: width, height: 800 })
            tryVerify(function() { return findChild(page, "searchFrame").visible }, 10000)
            return page
        }

        function formOf(page) {
            return findChild(page, "searchForm").item.objectName
        }

        function widths_data() {
            return [{ tag: "600", width: 600, columns: 3 }, { tag: "1000", width: 1000, columns: 6 },
                    { tag: "1400", width: 1400, columns: 6 }]
        }

        function findAll(item, name) {
            var found = []
            for (var i = 0; i < item.children.length; ++i) {
                var child = item.children[i]
                if (child.objectName === name)
                    found.push(child)
                found = found.concat(findAll(child, name))
            }
            return found
        }

        // The top result shows once, as its card, its label inside it however
        // long the description; a suggestion without a rating reads
        // "فیلم سینمایی".
        function test_suggestions_data() { return widths_data() }
        function test_suggestions(data) {
            var page = openPage(data.width)
            search.setTextWithCursor("نامه", 4)
            search.loadSuggestions("نامه")
            compare(formOf(page), "searchSuggestionsView")
            tryCompare(search, "isSuggestionsLoading", false, 5000)
            var top = { title: "نامه‌های انار زمستانی", slug: "winter-pomegranate-letters", content_type: "movie",
                        imdbRating: 7.9,
                        description: "نامه‌هایی که هر زمستان از باغ انار می‌رسند و هر کدام رازی از خانه را می‌گویند؛ "
                                     + "خواهری که رفته، برادری که مانده و مادری که هنوز جواب می‌نویسد، تا روزی که "
                                     + "آخرین نامه بی‌نشانی از راه می‌رسد و همه چیز را از نو می‌چیند." }
            driver.applySuggestions(search, {
                top_result: top,
                suggestions: [top, { title: "شب‌های کاروانسرا", slug: "caravanserai-nights", content_type: "series" },
                              { title: "رادیوی ترانه‌های گمشده", slug: "radio-of-lost-songs", rating: 6.9 }]
            })
            var card = findChild(page, "topResultCard")
            tryVerify(function() { return card.visible })
            compare(findChild(card, "topResultTitle").text, top.title)
            // A long description ends in an ellipsis: the label stays on the card.
            var details = findChild(card, "topResultDetails")
            waitForRendering(card)
            verify(details.mapToItem(card, 0, details.height).y <= card.height,
                   "\"جزئیات\" ends inside the card")
            var view = findChild(page, "searchSuggestionsView")
            tryVerify(function() { return findAll(view, "suggestionTile").length === 2 })
            var tiles = findAll(view, "suggestionTile").length
            var unrated = findAll(view, "unratedLabel").filter(function(label) { return label.visible }).length
            compare(tiles, 2)
            compare(unrated, 1)
            // Tiles span the list, one under the other.
            var first = findAll(view, "suggestionTile")[0]
            var second = findAll(view, "suggestionTile")[1]
            compare(first.width, data.width - 44)
            tryVerify(function() {
                return Math.abs(second.mapToItem(null, 0, 0).y - first.mapToItem(null, 0, 0).y) >= first.height })
            Renders.check(testCase, page, { width: data.width, items: ["topResultCard", "suggestionTile"],
                                            texts: ["بهترین نتیجه", "پیشنهادها", "نتیجه برتر", top.title,
                                                    "فیلم سینمایی"] })
            Renders.save(testCase, page, "search-suggestions")
        }

        // Enter: the results with their count; the tab "بازیگر" cannot be
        // chosen; "سریال" keeps the series; a filter chip opens its menu.
        function test_results_data() { return widths_data() }
        function test_results(data) {
            var page = openPage(data.width)
            search.setTextWithCursor("نامه", 4)
            search.submitSearch()
            tryCompare(search, "status", host.statusSuccess, 5000)
            tryVerify(function() { return formOf(page) === "searchResultsView" })
            var view = findChild(page, "searchResultsView")
            compare(findChild(view, "resultsCount").text, "۴۰ نتیجه پیدا شد")
            compare(findChild(view, "resultsQuery").text, "«نامه»")
            compare(view.count, 20)
            compare(view.columns, data.columns)
            Renders.check(testCase, page, { width: data.width, items: ["resultCard"],
                                            texts: ["۴۰ نتیجه پیدا شد", "«نامه»", "همه", "سریال", "بازیگر",
                                                    "سال", "ژانر"] })
            Renders.save(testCase, page, "search-results")

            mouseClick(findChild(view, "searchTab_person"))
            compare(search.searchType, "")
            mouseClick(findChild(view, "searchTab_series"))
            compare(search.searchType, "series")
            tryCompare(search, "status", host.statusSuccess, 5000)
            // Every third demo title is a series.
            tryCompare(view, "count", 6)

            var chip = findChild(view, "filterChip_resultYear")
            mouseClick(chip)
            var menu = findChild(page, "searchFilterMenu")
            tryVerify(function() { return menu.opened })
            verify(menu.height <= 360)
            verify(menu.width >= 140)
            var window = page.Window.window.contentItem
            Renders.check(testCase, window, { texts: ["همه سال‌ها", String(new Date().getFullYear())] })
            Renders.save(testCase, window, "search-results-year-menu-" + data.width)
            menu.close()
        }

        function test_noResults_data() { return widths_data() }
        function test_noResults(data) {
            var page = openPage(data.width)
            search.submitSearch("هیچ")
            tryCompare(search, "status", host.statusEmpty, 5000)
            var view = findChild(page, "searchResultsView")
            verify(view)
            tryVerify(function() { return findChild(view, "noResults") !== null && findChild(view, "noResults").visible })
            compare(view.count, 0)
            Renders.check(testCase, page, { width: data.width, texts: ["نتیجه‌ای برای این جستجو پیدا نشد"] })
            Renders.save(testCase, page, "search-no-results")
        }

        // With the field focused and nothing typed: the newest six of nine
        // stored searches, without the explore filter row.
        function test_recentSearches_data() { return widths_data() }
        function test_recentSearches(data) {
            driver.storeValue("hisstory", ["۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"])
            search.loadHistory()
            var page = openPage(data.width)
            compare(formOf(page), "searchExploreView")
            verify(findChild(page, "searchFilterRow").visible)
            findChild(page, "search_page_field").forceActiveFocus()
            tryVerify(function() { return formOf(page) === "searchRecentView" })
            verify(!findChild(page, "searchFilterRow").visible)
            tryVerify(function() { return findAll(page, "recentChip").length === 6 })
            Renders.check(testCase, page, { width: data.width, items: ["recentChip"],
                                            texts: ["جستجوهای اخیر", "پاک کردن همه", "۹", "۴"] })
            compare(Renders.countShown(page, "recentChip"), 6)
            Renders.save(testCase, page, "search-recent")
        }

        function test_clearHistoryDialog_data() { return widths_data() }
        function test_clearHistoryDialog(data) {
            var dialog = createTemporaryObject(dialogComponent, host, {
                width: data.width, height: 800,
                title: "حذف تاریخچه جستجو", message: "آیا از حذف تاریخچه خود مطمئن هستید؟" })
            answerSpy.target = dialog
            answerSpy.clear()
            Renders.check(testCase, dialog, { width: data.width, items: ["clearHistoryYes", "clearHistoryNo"],
                                              texts: ["حذف تاریخچه جستجو", "آیا از حذف تاریخچه خود مطمئن هستید؟",
                                                      "بله", "خیر"] })
            Renders.save(testCase, dialog, "search-clear-history-dialog")
            mouseClick(findChild(dialog, "clearHistoryNo"))
            compare(answerSpy.count, 1)
            compare(answerSpy.signalArguments[0][0], false)
            answerSpy.clear()
            // "بله" stands at the start, right of "خیر".
            verify(findChild(dialog, "clearHistoryYes").mapToItem(null, 0, 0).x
                   > findChild(dialog, "clearHistoryNo").mapToItem(null, 0, 0).x)
            mouseClick(findChild(dialog, "clearHistoryYes"))
            compare(answerSpy.count, 1)
            compare(answerSpy.signalArguments[0][0], true)
        }

        // Text typed on the home shows on the search page and the reverse;
        // Enter there searches it.
        function test_wideFieldSharesTheText() {
            var bar = createTemporaryObject(topBarComponent, host, { width: 1000 })
            compare(bar.search, search)
            var wide = findChild(bar, "home_wide_search_field")
            var page = openPage(1000)
            var field = findChild(page, "search_page_field")
            wide.forceActiveFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            compare(search.text, "ab")
            compare(field.text, "ab")
            verify(search.showSuggestions)
            field.forceActiveFocus()
            keyClick(Qt.Key_C)
            compare(wide.text, "abc")
            wide.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(search.showSuggestions, false)
            tryCompare(search, "status", host.statusSuccess, 5000)
            compare(search.history[1], "abc")
            mouseClick(findChild(page, "searchClearButton"))
            compare(wide.text, "")
        }
    }
}
