import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The account page by width, the television linking screen and the QR
// scanner page without a camera, with renders.
Item {
    id: host
    width: 1400
    height: 900

    Component { id: accountComponent; ProfileScreen {} }
    Component { id: addDeviceComponent; AddDeviceScreen {} }
    Component { id: scannerComponent; DeviceQrScannerPage {} }

    TestCase {
        id: testCase
        name: "AccountViews"
        when: windowShown

        function visibleChildren(item, name) {
            var found = []
            function walk(node) {
                if (!node.visible)
                    return
                for (var i = 0; i < node.children.length; ++i) {
                    var child = node.children[i]
                    if (child.objectName === name && child.visible)
                        found.push(child)
                    walk(child)
                }
            }
            walk(item)
            return found
        }

        function initTestCase() {
            driver.useQuickStartup()
            driver.storeValue("use_v2_api", false)
            driver.storeValue("logined", true)
            driver.storeValue("fullName", "رضا")
            driver.storeValue("user_auth", "09121234567")
            driver.storeValue("time_out_premium", "2031-01-05T10:00:00.000")
            driver.storeValue("download_max", "5")
        }
        function cleanupTestCase() {
            driver.removeStored("use_v2_api")
        }

        function test_accountPage_data() {
            return [
                { tag: "600", width: 600, items: ["narrowLayout", "entry_support", "entry_addDevice"],
                  below: ["signOut", "entry_bookmarks"], absent: ["entry_changeProfile", "section_help"] },
                { tag: "1000", width: 1000, items: ["narrowLayout", "section_finance"],
                  below: ["section_help", "card_addDevice", "signOut"], absent: ["entry_support"] },
                { tag: "1400", width: 1400, items: ["wideLayout", "section_help", "card_purchase", "signOut"],
                  below: [], absent: ["activeProfileChip"] }
            ]
        }
        function test_accountPage(data) {
            var page = createTemporaryObject(accountComponent, host,
                                             { width: data.width, height: 900, page: driver.openDirect("ProfileScreen", undefined) })
            tryVerify(function() { return findChild(page, "startGate").visible === false }, 10000)
            // The entrance animations end with the footer's, the longest.
            tryVerify(function() {
                var footers = visibleChildren(page, "footer")
                return footers.length === 1 && footers[0].opacity === 1
            }, 5000)
            Renders.check(testCase, page, { texts: ["پروفایل کاربری", "رضا", "09121234567", "اشتراک فعال"],
                                            items: data.items })
            // Further down the scrolled page, and left out of this layout.
            for (var b = 0; b < data.below.length; ++b)
                verify(visibleChildren(page, data.below[b]).length > 0, data.below[b])
            for (var a = 0; a < data.absent.length; ++a)
                compare(visibleChildren(page, data.absent[a]).length, 0, data.absent[a])
            Renders.save(testCase, page, "account-legacy-" + data.tag)
        }

        // The arrow of a row runs the row's action; it never closes the page
        // under it.
        function test_rowArrowRunsTheAction() {
            var page = createTemporaryObject(accountComponent, host,
                                             { width: 600, height: 900, page: driver.openDirect("ProfileScreen", undefined) })
            tryVerify(function() { return findChild(page, "startGate").visible === false }, 10000)
            var row = findChild(page, "entry_criticism")
            var depth = Router.depth
            mouseClick(findChild(row, "settingItemArrow"))
            compare(Router.currentRoute, "/CriticismPage")
            compare(Router.depth, depth + 1)
        }

        function test_addDevice_data() {
            return [ { tag: "600", width: 600, layout: "narrowLayout" }, { tag: "1000", width: 1000, layout: "wideLayout" },
                     { tag: "1400", width: 1400, layout: "wideLayout" } ]
        }
        function test_addDevice(data) {
            var page = createTemporaryObject(addDeviceComponent, host,
                                             { width: data.width, height: 800, page: driver.openRoute("/add-device", undefined) })
            Renders.check(testCase, page, { texts: ["افزودن TV / اندروید باکس", "ثبت دستگاه", "اشتراک فعال", "0/6"],
                                            items: [data.layout, "add_device_pin", "scanButton"] })
            Renders.save(testCase, page, "add-device")
        }

        // Without a camera the page stays black; the gallery is the way in.
        function test_scannerWithoutCamera() {
            var page = createTemporaryObject(scannerComponent, host,
                                             { width: 600, height: 800, page: driver.openDirect("DeviceQrScannerPage", undefined) })
            Renders.check(testCase, page, { texts: ["اسکن QR", "Upload from gallery"], items: ["galleryButton", "scanFrame"] })
            verify(!findChild(page, "cameraControls").visible)
            compare(page.color, Qt.color("black"))
            Renders.save(testCase, page, "qr-scanner-no-camera")
        }
    }
}
