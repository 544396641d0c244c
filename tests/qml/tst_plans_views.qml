import QtQuick
import QtTest
import Lunaveo

// The payment result page's four views and the plans' terms and privacy
// dialogs, with renders.
Item {
    id: host
    width: 1000
    height: 700

    Component { id: paidComponent; PlanPaid {} }
    Component { id: textDialogComponent; PlanTextDialog { anchors.fill: parent } }
    Component { id: plansComponent; PlanScreen {} }

    TestCase {
        name: "PlansViews"
        when: windowShown

        function saveRender(item, name) {
            if (driver.renderDir.length === 0)
                return
            waitForRendering(item)
            grabImage(item).save(driver.renderDir + "/" + name + "-" + item.width + "x" + item.height + ".png")
        }
        function shown(page, name) {
            var item = findChild(page, name)
            return item !== null && item.visible
        }

        function test_resultViews_data() {
            return [
                { tag: "checking", mode: "hold", status: "success", view: "checkingView" },
                { tag: "activated", mode: "premium", status: "success", view: "activatedView" },
                { tag: "not-activated", mode: "free", status: "failed", view: "notActivatedView",
                  message: "پرداخت در درگاه تأیید نشد یا هنوز در حساب شما ثبت نشده است." },
                { tag: "error", mode: "fails", status: "failed", view: "errorView" }
            ]
        }
        function test_resultViews(data) {
            var page = createTemporaryObject(paidComponent, host,
                                             { width: 1000, height: 700, page: driver.openPlanPaid(data.mode, data.status) })
            verify(page)
            tryVerify(function() { return shown(page, data.view) }, 8000)
            for (var name of ["checkingView", "activatedView", "notActivatedView", "errorView"])
                compare(shown(page, name), name === data.view, name)
            if (data.message)
                compare(findChild(page, "notActivatedMessage").text, data.message)
            if (data.view === "activatedView")
                verify(findChild(page, "expiryChip").text.indexOf("تاریخ انقضا: ") === 0)
            saveRender(page, "plan-paid-" + data.tag)
        }

        function test_textDialogs_data() {
            return [
                { tag: "terms", title: "شرایط و قوانین / Terms of Service", lines: "termsLines", first: "شرایط استفاده از خدمات Lunaveo:" },
                { tag: "privacy", title: "سیاست حریم خصوصی / Privacy Policy", lines: "privacyLines", first: "سیاست حفظ حریم خصوصی کاربران Lunaveo:" }
            ]
        }
        function test_textDialogs(data) {
            driver.storeValue("use_v2_api", false)
            var plans = createTemporaryObject(plansComponent, host, { width: 1000, height: 700, page: driver.openRoute("/plans", undefined) })
            var dialog = createTemporaryObject(textDialogComponent, host, { title: data.title, lines: plans[data.lines] })
            verify(dialog)
            var text = findChild(dialog, "dialogText").text
            compare(text.split("\n")[0], data.first)
            verify(text.indexOf("For full details visit: https://") > 0)
            saveRender(dialog, "plans-" + data.tag + "-dialog")
        }
    }
}
