import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The phone sign-in page, the profile completion and the login-required
// view: the code field and the buttons driven as a user would, and renders at
// the widths of the three classes.
Item {
    id: host
    width: 1280
    height: 800

    Component {
        id: loginComponent
        LoginScreen {}
    }
    Component {
        id: completionComponent
        SignInProfileScreen {}
    }
    Component {
        id: loginRequiredComponent
        HomeSettingsLoginRequired {}
    }

    TestCase {
        id: testCase
        name: "SignInViews"
        when: windowShown

        function login(width, sendFailure, verifyFailure) {
            driver.useScriptedSignIn(sendFailure, verifyFailure)
            return createTemporaryObject(loginComponent, host, { width: width, height: 800 })
        }

        function typeText(item, text) {
            item.forceActiveFocus()
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }

        function test_widthClasses_data() {
            return [
                { tag: "narrow", width: 600 - 1, bar: true, panel: false },
                { tag: "medium", width: 900, bar: false, panel: true },
                { tag: "wide", width: 1280, bar: false, panel: true }
            ]
        }
        function test_widthClasses(data) {
            var page = login(data.width, "", "")
            compare(findChild(page, "loginTopBar").visible, data.bar)
            compare(findChild(page, "login_branding_panel").visible, data.panel)
            compare(findChild(page, "cardBack").visible, !data.bar)
            var card = findChild(page, "loginCard")
            verify(card.width <= (data.bar ? data.width - 48 : 500))
            Renders.save(testCase, page, "login-phone")
        }

        // The Google button under "یا ورود با" on the phone step: a press
        // opens the browser and the button waits, disabled, until the
        // sign-in ends.
        function test_googleButton_data() {
            return [ { tag: "narrow", width: 600, height: 54 }, { tag: "wide", width: 1280, height: 56 } ]
        }
        function test_googleButton(data) {
            driver.useRecordingBrowser()
            var page = login(data.width, "", "")
            var place = findChild(page, "otherSignInPlace")
            verify(place.visible)
            var button = findChild(page, "googleSignInButton")
            verify(button.visible)
            compare(button.height, data.height)
            verify(button.width <= 400)
            compare(Renders.plain(findChild(page, "googleSignInLabel").text), "ورود با گوگل")
            Renders.save(testCase, page, "login-google")
            mouseClick(button)
            tryCompare(button, "signingIn", true)
            compare(driver.browserPagesOpened(), 1)
            compare(findChild(page, "googleSignInLabel").text, "در حال ورود...")
            mouseClick(button)
            compare(driver.browserPagesOpened(), 1)
            Renders.save(testCase, page, "login-google-signing-in")
            driver.endGoogleSignIn()
            tryCompare(button, "signingIn", false)
            compare(findChild(page, "googleSignInLabel").text, "ورود با گوگل")
            driver.reset()
        }

        // Letters and "+" are dropped as they are typed; the button sends the
        // normalised number and moves to the code cells; the sixth digit
        // verifies; a wrong code shows its line in step 1.
        function test_phoneThenCode() {
            var page = login(1280, "", "OTP_INVALID Invalid code")
            var phone = findChild(page, "phoneField")
            typeText(phone, "+9a12x1234567")
            compare(phone.text, "9121234567")
            mouseClick(findChild(page, "actionButton"))
            tryCompare(findChild(page, "codeField"), "visible", true)
            compare(phone.text, "09121234567")
            compare(driver.signInCalls(), ["send 09121234567"])
            compare(findChild(page, "actionLabel").text, "تایید")

            var cells = findChild(page, "codeField")
            typeText(findChild(cells, "codeInput"), "24a680")
            compare(cells.code, "24680")
            compare(driver.signInCalls().length, 1)
            // Five digits go out with the button; the sixth digit verifies
            // by itself.
            mouseClick(findChild(page, "actionButton"))
            tryVerify(function() { return driver.signInCalls().length === 2 })
            compare(driver.signInCalls()[1], "verify 24680 09121234567")
            findChild(cells, "codeInput").forceActiveFocus()
            keyClick("1")
            tryVerify(function() { return driver.signInCalls().length === 3 })
            compare(driver.signInCalls()[2], "verify 246801 09121234567")
            tryCompare(findChild(page, "errorLine"), "text", "کد وارد شده اشتباه هست")
            verify(findChild(page, "errorBox").visible)
            compare(findChild(page, "codeField").visible, true)
            Renders.save(testCase, page, "login-code-error")

            // "تغییر شماره همراه" goes back with the number kept and the cells empty.
            mouseClick(findChild(page, "changeNumber"))
            tryCompare(phone, "visible", true)
            compare(phone.text, "09121234567")
            compare(cells.code, "")
        }

        function test_codeStepRenders_data() {
            return [ { tag: "narrow", width: 599 }, { tag: "medium", width: 900 } ]
        }
        function test_codeStepRenders(data) {
            var page = login(data.width, "", "OTP_EXPIRED Code expired")
            typeText(findChild(page, "phoneField"), "9121234567")
            mouseClick(findChild(page, "actionButton"))
            var cells = findChild(page, "codeField")
            tryCompare(cells, "visible", true)
            typeText(findChild(cells, "codeInput"), "246801")
            tryCompare(findChild(page, "errorLine"), "text", "اعتبار کد ارسال شده به پایان رسیده است")
            Renders.save(testCase, page, "login-code-error")
        }

        // The completion shows the phone waiting to be confirmed, and Tab
        // walks its editable fields.
        function test_completionShowsThePendingPhone_data() {
            return [ { tag: "wide", width: 1280 }, { tag: "narrow", width: 600 } ]
        }
        function test_completionShowsThePendingPhone(data) {
            var entry = driver.openPendingCompletion("09121234567")
            var page = createTemporaryObject(completionComponent, host,
                                             { width: data.width, height: 800, page: entry })
            var contact = findChild(findChild(page, "contactField"), "input")
            tryCompare(contact, "text", "09121234567")
            verify(contact.readOnly)
            compare(findChild(page, "bannerText").text, "ورود موفق بود. نام خود را تأیید کنید و ادامه دهید.")
            // Tab walks from the first name to the family name, never into the
            // read-only number.
            var name = findChild(findChild(page, "nameField"), "input")
            var family = findChild(findChild(page, "familyNameField"), "input")
            name.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(family.activeFocus, "Tab reaches the family name")
            keyClick(Qt.Key_Tab)
            verify(!contact.activeFocus, "the number takes no focus")
            Renders.save(testCase, page, "sign-in-profile")
        }

        function test_loginRequiredView() {
            var view = createTemporaryObject(loginRequiredComponent, host, { width: 1280, height: 800 })
            verify(findChild(view, "settings_login_button"))
            compare(findChild(view, "loginRequiredTitle").text, "ورود به تنظیمات")
            Renders.save(testCase, view, "login-required-settings")

            // The button opens the login screen once, over the page.
            Router.offAll("/home")
            var button = findChild(view, "settings_login_button")
            mouseClick(button)
            compare(Router.currentRoute, "/login_screen")
            compare(Router.depth, 2)
            mouseClick(button)
            compare(Router.depth, 2)
        }
    }
}
