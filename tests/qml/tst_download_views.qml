import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The downloads tab at the home shell's widths: the header row right to left
// (heading at the right, the app's name and icon at the left) and the notice
// centred under it; and the title page's download control, which takes no
// space.
Rectangle {
    id: host
    width: 1400
    height: 800
    color: Theme.background

    Component {
        id: screenComponent
        DownloadScreen {}
    }
    Component {
        id: buttonComponent
        DownloadButton {}
    }
    Component {
        id: actionsComponent
        DetailActionsSection {}
    }

    TestCase {
        id: testCase
        name: "DownloadViews"
        when: windowShown

        function test_screen_data() {
            return [ { tag: "600", width: 600 }, { tag: "1000", width: 1000 }, { tag: "1400", width: 1400 } ]
        }
        function test_screen(data) {
            var screen = createTemporaryObject(screenComponent, host, { width: data.width, height: 800 })
            Renders.check(testCase, screen, {
                width: data.width,
                texts: ["دانلود ها", "Lunaveo!؟", "قابلیت دانلود فقط در اپلیکیشن موبایل موجود است"],
                items: ["downloadScreenHeader", "downloadsHeading", "downloadsBrand", "downloadNotice"]
            })
            var header = findChild(screen, "downloadScreenHeader")
            compare(header.height, 60)
            // Right to left: the heading starts at the right edge.
            var heading = findChild(screen, "downloadsHeading")
            var brand = findChild(screen, "downloadsBrand")
            verify(heading.mapToItem(screen, 0, 0).x > brand.mapToItem(screen, 0, 0).x)
            var notice = findChild(screen, "downloadNotice")
            var centre = notice.mapToItem(screen, notice.width / 2, notice.height / 2)
            fuzzyCompare(centre.x, data.width / 2, 1)
            Renders.save(testCase, screen, "home-tab-downloads")
        }

        function test_downloadButtonTakesNoSpace() {
            var button = createTemporaryObject(buttonComponent, host)
            compare(button.width, 0)
            compare(button.height, 0)
        }

        // A finished download of the film changes nothing on its page: the
        // actions card (where the button stands; the desktop hero row has
        // none) keeps its height.
        function test_actionsSection() {
            var film = { id: "61", type: "video", title: "Downloaded film", tag: "downloaded-film" }
            var without = createTemporaryObject(actionsComponent, host, { width: 600, video: film, isDesktop: false })
            verify(without.has("download"))
            var plainHeight = without.height
            verify(plainHeight > 0)
            compare(driver.useDownloadedFilm("61"), "complete")
            try {
                var withEntry = createTemporaryObject(actionsComponent, host, { width: 600, video: film, isDesktop: false })
                compare(withEntry.height, plainHeight)
                var button = findChild(withEntry, "downloadButton")
                verify(button)
                compare(button.width, 0)
                compare(button.height, 0)
            } finally {
                driver.endDownloads()
            }
        }
    }
}
