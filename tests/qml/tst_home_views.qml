import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The home shell's pieces as a user sees them: the side navigation at both
// widths, the top bar's three widths, the skeleton without a home
// controller, the error view's retry, the footer's texts and the signed-out
// watch-party card; rendered for a look at them, on the page's background.
Rectangle {
    id: host
    width: 1400
    height: 800
    color: Theme.background

    Component {
        id: sideNavComponent
        HomeV2SideNav {}
    }
    Component {
        id: contentComponent
        HomeScreenContent {}
    }
    Component {
        id: errorComponent
        HomeV2ErrorView {}
    }
    Component {
        id: footerComponent
        RefreshCustomWidget {}
    }
    Component {
        id: topBarComponent
        HomeV2WideTopBar {}
    }
    Component {
        id: partyComponent
        HomeV2WatchPartyBanner {}
    }

    Component {
        id: bottomNavComponent
        HomeV2BottomNav {}
    }

    Component {
        id: narrowTopBarComponent
        HomeV2TopBar {}
    }
    Component {
        id: genreChipsComponent
        HomeV2GenreChips {}
    }
    Component {
        id: searchShimmerComponent
        // On the search page's dark background, as it shows there.
        Rectangle {
            property alias shimmer: searchShimmer
            color: "#0A0A0A"
            SearchShimmer {
                id: searchShimmer
                anchors.fill: parent
            }
        }
    }
    // A home with two genres, the second opened last.
    QtObject {
        id: fakeHome
        property string selectedGenreSlug: "comedy"
        property ListModel genreChips: ListModel {
            ListElement { slug: "drama"; label: "درام"; iconUrl: "" }
            ListElement { slug: "comedy"; label: "کمدی"; iconUrl: "" }
        }
    }

    SignalSpy {
        id: retrySpy
        signalName: "retry"
    }

    TestCase {
        id: testCase
        name: "HomeViews"
        when: windowShown

        function test_sideNav_data() {
            return [
                { tag: "1199", window: 1199, width: 84, labels: false },
                { tag: "1200", window: 1200, width: 264, labels: true }
            ]
        }
        function test_sideNav(data) {
            var collapsed = HomeViewRules.sideNavCollapsed(data.window)
            var nav = createTemporaryObject(sideNavComponent, host, {
                collapsed: collapsed, width: HomeViewRules.sideNavWidth(collapsed), height: 800 })
            compare(nav.width, data.width)
            var home = findChild(nav, "home_side_nav_item_home")
            verify(home)
            verify(home.selected)
            verify(!findChild(nav, "home_side_nav_item_explore").selected)
            verify(findChild(nav, "home_side_nav_item_settings"))
            Renders.save(testCase, nav, "home-side-nav")
        }

        // Without a home controller the tab shows its skeleton.
        function test_skeletonWithoutController() {
            var content = createTemporaryObject(contentComponent, host, { width: 1000, height: 800 })
            tryVerify(function() { return findChild(content, "HomeShimmerContent") !== null })
            compare(findChild(content, "shimmerGrid").columns, 4)
            Renders.save(testCase, content, "home-skeleton")
        }

        function test_errorRetry() {
            var view = createTemporaryObject(errorComponent, host, { width: 1000, height: 800 })
            retrySpy.target = view
            retrySpy.clear()
            mouseClick(findChild(view, "retryButton"))
            compare(retrySpy.count, 1)
            Renders.save(testCase, view, "home-error-view")
        }

        function test_footer() {
            var footer = createTemporaryObject(footerComponent, host, { width: 600 })
            var texts = ["برای بیشتر بکشید", "رها کنید", "", "خطا", "بیشتر نیست"]
            for (var status = 0; status < 5; ++status) {
                footer.status = status
                compare(findChild(footer, "footerText").visible, status !== 2)
                if (status !== 2)
                    compare(findChild(footer, "footerText").text, texts[status])
            }
        }

        function test_topBar_data() {
            return [
                { tag: "759", width: 759, compact: true },
                { tag: "760", width: 760, compact: false, field: 360 },
                { tag: "1300", width: 1300, compact: false, field: 560 }
            ]
        }
        function test_topBar(data) {
            var bar = createTemporaryObject(topBarComponent, host, { width: data.width })
            compare(bar.width, data.width)
            compare(bar.compact, data.compact)
            var profile = findChild(bar, "home_wide_profile_button")
            if (data.compact)
                compare(profile.width, 60)
            else
                verify(profile.width > 60)
            // The bar follows the registry's profile session, not one of its own.
            verify(ProfileSessionController === driver.profileSession())
            Renders.save(testCase, bar, "home-top-bar")
        }

        // Five destinations, right to left: on the home tab the pill stands
        // at the right edge of the bar.
        function test_bottomNav() {
            var nav = createTemporaryObject(bottomNavComponent, host, { width: 600 })
            compare(nav.destinations.length, 5)
            compare(nav.position, 0)
            compare(nav.alignment, 1)
            var bar = findChild(nav, "bottomNavBar")
            var pill = findChild(nav, "highlightPill")
            tryCompare(pill, "x", bar.width - 8 - pill.width)
            verify(findChild(nav, "navItem3"))
            verify(!findChild(nav, "navItem2"))
            Renders.save(testCase, nav, "home-bottom-nav")
        }

        // Right to left: the search button at the right edge, the party
        // button (v2 only) beside it, the brand at the left end.
        function test_narrowTopBar() {
            var bar = createTemporaryObject(narrowTopBarComponent, host, { width: 600 })
            var search = findChild(bar, "home_v2_top_search")
            var party = findChild(bar, "home_v2_top_watch_party")
            compare(bar.height, 56)
            compare(search.mapToItem(bar, 0, 0).x + search.width, 600 - 28)
            compare(party.visible, HomeViewRules.v2Mode())
            if (party.visible)
                verify(party.mapToItem(bar, 0, 0).x < search.mapToItem(bar, 0, 0).x)
            Renders.save(testCase, bar, "home-narrow-top-bar")
        }

        function test_genreChips() {
            var empty = createTemporaryObject(genreChipsComponent, host, { width: 600 })
            compare(empty.height, 0)
            var strip = createTemporaryObject(genreChipsComponent, host, { width: 600, homeController: fakeHome })
            verify(strip.height > 72)
            var drama = findChild(strip, "home_v2_genre_chip_drama")
            var comedy = findChild(strip, "home_v2_genre_chip_comedy")
            compare(drama.width, 108)
            compare(findChild(drama, "genreCardBorder").border.width, 1)
            compare(findChild(comedy, "genreCardBorder").border.width, 2)
            Renders.save(testCase, strip, "home-genre-chips")
        }

        // Ten cells, three to a row, each row a quarter of the window high,
        // drawn lighter than the page whatever the scene graph runs.
        function test_searchShimmer() {
            var page = createTemporaryObject(searchShimmerComponent, host, { width: 600, height: 800 })
            var shimmer = page.shimmer
            shimmer.windowHeight = 800
            waitForRendering(page)
            var grid = findChild(shimmer, "searchShimmerGrid")
            compare(grid.columns, 3)
            compare(shimmer.contentHeight, 4 * 200)
            compare(grid.width, 600)
            var picture = grabImage(page)
            verify(Qt.colorEqual(picture.pixel(2, 2), "#0A0A0A"), "the gap shows the page")
            var cell = picture.pixel(100, 100)
            verify(cell.r > 0.06, "a cell shows lighter than the page: " + cell)
            Renders.save(testCase, page, "search-shimmer")
        }

        function test_partyCardSignedOut() {
            var card = createTemporaryObject(partyComponent, host, { width: 1000 })
            tryVerify(function() { return !card.state_.loading })
            compare(findChild(card, "partyTitle").text, "تماشای گروهی")
            compare(findChild(card, "partySubtitle").text, "همزمان با دوستان تماشا کنید · پیوستن یا ساخت اتاق")
        }
    }
}
