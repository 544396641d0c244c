import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The profile and mature-content views with the demo profiles: the choose
// grid by width, the PIN page's keypad and error line, the creation and
// management pages and the two mature-content screens, with renders.
Item {
    id: host
    width: 1280
    height: 800

    Component { id: chooseComponent; ProfileChoosePage {} }
    Component { id: pinComponent; ProfilePinPage {} }
    Component { id: createComponent; ProfileCreatePage {} }
    Component { id: manageComponent; ProfileManagePage {} }
    Component { id: onboardingComponent; MatureContentOnboardingScreen {} }
    Component { id: settingsComponent; MatureContentSettingsScreen {} }

    TestCase {
        id: testCase
        name: "ProfileViews"
        when: windowShown

        function visibleChildren(item, name) {
            var found = []
            function walk(node) {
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
            driver.storeValue("logined", true)
            driver.useDemoProfiles()
        }

        function test_chooseGrid_data() {
            return [
                { tag: "480", width: 480, columns: 2 },
                { tag: "600", width: 600, columns: 3 },
                { tag: "1280", width: 1280, columns: 4 }
            ]
        }
        function test_chooseGrid(data) {
            var page = createTemporaryObject(chooseComponent, host,
                                             { width: data.width, height: 800, page: driver.openRoute("/profile-choose", undefined) })
            var grid = findChild(page, "profileGrid")
            tryCompare(grid, "visible", true)
            compare(grid.columns, data.columns)
            tryVerify(function() { return visibleChildren(page, "profileTile").length === 3 })
            compare(visibleChildren(page, "lockBadge").length, 1)
            compare(visibleChildren(page, "kidsBadge").length, 1)
            compare(visibleChildren(page, "addTile").length, 1)
            Renders.save(testCase, page, "profile-choose")
        }

        function test_pinPage() {
            var arguments = { profile: { id: "pf_1002", name: "بردیا", type: "adult", isLocked: true }, continueToApp: false }
            var page = createTemporaryObject(pinComponent, host,
                                             { width: 1280, height: 800, page: driver.openDirect("ProfilePinPage", arguments) })
            waitForRendering(page)
            compare(findChild(page, "pinPrompt").text, "برای ورود به پروفایل بردیا، رمز ۴ رقمی رو وارد کن")
            // The keypad runs left to right: "1" left of "3".
            var rows = visibleChildren(page, "pinKeyRow")
            compare(rows.length, 4)
            var keys = visibleChildren(rows[0], "pinKey")
            verify(keys[0].mapToItem(page, 0, 0).x < keys[2].mapToItem(page, 0, 0).x)
            compare(keys[0].label, "1")
            page.forceActiveFocus()
            keyClick("1")
            keyClick("2")
            compare(findChild(page, "pinDots").filled, 2)
            keyClick(Qt.Key_Backspace)
            compare(findChild(page, "pinDots").filled, 1)
            // The way out stands inside an 800-high window, and a wrong PIN
            // moves nothing.
            var change = findChild(page, "changeProfile")
            var changeAt = change.mapToItem(page, 0, 0)
            verify(changeAt.y + change.height * findChild(page, "pinColumn").scale <= page.height)
            keyClick("2")
            keyClick("3")
            keyClick("4")
            tryCompare(findChild(page, "pinError"), "opacity", 1)
            compare(findChild(page, "pinError").text, "رمز اشتباه است")
            compare(findChild(page, "pinDots").filled, 0)
            compare(change.mapToItem(page, 0, 0), changeAt)
            Renders.save(testCase, page, "profile-pin")
            page.width = 600
            Renders.save(testCase, page, "profile-pin")
        }

        function test_createPage_data() {
            return [
                { tag: "create", arguments: undefined, title: "create" },
                { tag: "edit", arguments: { profile: { id: "pf_1003", name: "کوچولو", type: "kids" } }, title: "edit" }
            ]
        }
        function test_createPage(data) {
            var page = createTemporaryObject(createComponent, host,
                                             { width: 1280, height: 800, page: driver.openRoute("/profile-create", data.arguments) })
            waitForRendering(page)
            compare(findChild(page, "lockSwitch").visible, data.title === "create")
            if (data.title === "create") {
                findChild(page, "lockSwitch").toggle()
                findChild(page, "lockSwitch").toggled()
                var pin = findChild(page, "pinField")
                tryCompare(pin, "visible", true)
                pin.forceActiveFocus()
                keyClick("a")
                keyClick("7")
                keyClick("x")
                keyClick("1")
                compare(pin.text, "71")
            }
            Renders.save(testCase, page, "profile-" + data.title)
            page.width = 600
            Renders.save(testCase, page, "profile-" + data.title)
        }

        function test_managePage_data() {
            return [ { tag: "600", width: 600, wide: false }, { tag: "1280", width: 1280, wide: true } ]
        }
        function test_managePage(data) {
            var page = createTemporaryObject(manageComponent, host,
                                             { width: data.width, height: 800, page: driver.openRoute("/profile-manage", undefined) })
            compare(findChild(page, "manageWide").visible, data.wide)
            compare(findChild(page, "manageNarrow").visible, !data.wide)
            tryVerify(function() { return visibleChildren(page, data.wide ? "manageCard" : "manageRow").length === 3 })
            Renders.save(testCase, page, "profile-manage")
        }

        function test_onboarding() {
            var page = createTemporaryObject(onboardingComponent, host,
                                             { width: 1280, height: 800, page: driver.openDirect("MatureContentOnboardingScreen", undefined) })
            var button = findChild(page, "continueButton")
            verify(button.actionable)
            var toggle = findChild(page, "matureSwitch")
            toggle.toggle()
            toggle.toggled()
            tryCompare(button, "actionable", false)
            tryVerify(function() {
                var box = findChild(page, "birthYearBox")
                return box !== null && box.count === 83
            })
            Renders.save(testCase, page, "mature-onboarding")
            page.width = 600
            Renders.save(testCase, page, "mature-onboarding")
        }

        function test_settings_data() {
            return [ { tag: "600", width: 600 }, { tag: "1280", width: 1280 } ]
        }
        function test_settings(data) {
            driver.storeValue("show_mature_content", true)
            driver.storeValue("mature_content_birth_year", 1370)
            var page = createTemporaryObject(settingsComponent, host,
                                             { width: data.width, height: 800, page: driver.openRoute("/mature-content-settings", undefined) })
            waitForRendering(page)
            // The switch shows, on, in the panel or the column.
            var toggle = visibleChildren(page, "matureSwitch")
            compare(toggle.length, 1)
            verify(toggle[0].checked)
            verify(toggle[0].mapToItem(page, 0, 0).y + toggle[0].height <= page.height)
            if (data.width > 600)
                compare(visibleChildren(page, "statusLabel")[0].text, "فعال")
            else
                verify(visibleChildren(page, "storedYearLine").length === 1)
            Renders.save(testCase, page, "mature-settings")
            driver.removeStored("show_mature_content")
            driver.removeStored("mature_content_birth_year")
        }
    }
}
