import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

Item {
    id: host
    width: 1280
    height: 800

    // A window's worth: a screen with the overlay layer above it, as the
    // shell stacks them.
    Component {
        id: frameComponent
        Item {
            id: frame
            property alias overlays: layer
            property alias screen: screen
            clip: true
            SplashScreen {
                id: screen
                anchors.fill: parent
                autoStart: false
            }
            OverlayLayer {
                id: layer
                anchors.fill: parent
                backdrop: screen
            }
        }
    }
    Component {
        id: updateScreenComponent
        UpdateScreen {}
    }
    Component {
        id: widgetFrame
        Rectangle {
            color: Theme.background
            UpdateWidget {
                objectName: "banner"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 24
                updateUrl: "https://dl.orvanta.test/lunaveo/macos/latest"
            }
        }
    }

    TestCase {
        id: test
        name: "Overlays"
        when: windowShown

        function init() {
            driver.reset()
        }

        function makeFrame(w, h) {
            var frame = createTemporaryObject(frameComponent, host, { width: w, height: h })
            verify(frame)
            // The screen behind has faded in.
            tryCompare(findChild(frame.screen, "body"), "opacity", 1, 3000)
            return frame
        }
        function openDialog(frame, view, properties) {
            driver.openDialog(view, properties)
            driver.awaitTopAnswer()
            tryCompare(frame.overlays, "dialogCount", 1)
            var loader = findChild(frame.overlays, "dialog_" + view)
            tryVerify(function() { return loader.status === Loader.Ready })
            // Positioners lay out on the next frame; clicks need the layout.
            waitForRendering(loader.item)
            return loader.item
        }
        function sizes() {
            return [ { tag: "1280x800", w: 1280, h: 800 }, { tag: "600x800", w: 600, h: 800 } ]
        }

        function test_snackInEachMode_data() {
            var rows = []
            var modes = [
                { mode: "success", title: "با موفقیت ثبت شد", message: "تغییرات پروفایل ذخیره شد.", accent: "#4caf50" },
                { mode: "error", title: "خطا", message: "باز کردن لینک انجام نشد.", accent: "#f44336" },
                { mode: "warning", title: "لطفاً صبر کنید", message: "درخواست قبلی هنوز در حال انجام است.", accent: "#ff9800" },
                { mode: "info", title: "لینک نامعتبر", message: "به دلایل امنیتی این لینک قابل باز شدن نیست.", accent: "#d32f2f" }
            ]
            for (var s of sizes())
                for (var m of modes)
                    rows.push({ tag: m.mode + " " + s.tag, w: s.w, h: s.h, mode: m.mode, title: m.title,
                                message: m.message, accent: m.accent })
            return rows
        }
        function test_snackInEachMode(data) {
            var frame = makeFrame(data.w, data.h)
            driver.showMessage(data.title, data.message)
            var snack = findChild(frame.overlays, "snack")
            tryCompare(snack, "opacity", 1)
            compare(String(snack.accent), data.accent)
            compare(findChild(snack, "snackTitle").text, data.title)
            compare(findChild(snack, "snackMessage").text, data.message)
            verify(!findChild(snack, "snackAction").visible)
            // 16 points from the sides and the bottom.
            var slot = findChild(frame.overlays, "snackSlot")
            compare(slot.x, 16)
            compare(slot.width, data.w - 32)
            compare(slot.y + slot.height, data.h - 16)
            Renders.save(test, frame, "snack-" + data.mode)
        }

        function test_snackActionRunsAndHides() {
            var frame = makeFrame(1280, 800)
            driver.showWithAction("پیام در صف ارسال قرار گرفت.", "بازگرداندن")
            var snack = findChild(frame.overlays, "snack")
            tryCompare(snack, "opacity", 1)
            var action = findChild(snack, "snackAction")
            verify(action.visible)
            mouseClick(action)
            compare(driver.actionsRun(), 1)
            tryCompare(snack, "opacity", 0)
        }

        function test_snackSwipedAway() {
            var frame = makeFrame(1280, 800)
            driver.showMessage("توجه", "برای ادامه وارد شوید.")
            var snack = findChild(frame.overlays, "snack")
            tryCompare(snack, "opacity", 1)
            mouseDrag(snack, snack.width / 2, snack.height / 2, snack.width * 0.5, 0)
            tryCompare(snack, "opacity", 0)
            compare(OverlayHost.snackId, 0)
        }

        function test_confirmationDialog_data() { return sizes() }
        function test_confirmationDialog(data) {
            var frame = makeFrame(data.w, data.h)
            var dialog = openDialog(frame, "GeneralDialog",
                                    { title: "خروج از حساب", message: "آیا می\u200cخواهید از حساب کاربری خود خارج شوید؟",
                                      confirmLabel: "خروج" })
            var card = findChild(dialog, "generalDialogCard")
            // The dialog insets: 24 up to 600, else centred within 560.
            verify(card.width <= data.w - 48)
            Renders.save(test, frame, "dialog-confirmation")
            mouseClick(findChild(dialog, "generalDialogConfirm"))
            tryCompare(frame.overlays, "dialogCount", 0)
            compare(driver.lastAnswer(), "confirm")
        }

        function test_confirmationDialogClosedOutside() {
            var frame = makeFrame(1280, 800)
            openDialog(frame, "GeneralDialog", { title: "حذف", message: "", confirmLabel: "حذف" })
            mouseClick(frame, 20, 20)
            tryCompare(frame.overlays, "dialogCount", 0)
            compare(driver.lastAnswer(), "cancel")
        }

        function test_loadingDialog_data() { return sizes() }
        function test_loadingDialog(data) {
            var frame = makeFrame(data.w, data.h)
            var dialog = openDialog(frame, "LoadingDialog", {})
            verify(findChild(dialog, "loadingRing").visible)
            // The barrier does not close it (a dialog closes as its answer
            // is given).
            mouseClick(frame, 20, 20)
            compare(frame.overlays.dialogCount, 1)
            Renders.save(test, frame, "dialog-loading")
        }

        function test_imageSourceChooser_data() { return sizes() }
        function test_imageSourceChooser(data) {
            var frame = makeFrame(data.w, data.h)
            var dialog = openDialog(frame, "ImageSourceChooser", { cameraEnabled: false })
            verify(!findChild(dialog, "option_camera"))
            var card = findChild(dialog, "imageSourceCard")
            verify(card.width <= 440)
            Renders.save(test, frame, "dialog-image-source")
            mouseClick(findChild(dialog, "option_gallery"))
            tryCompare(frame.overlays, "dialogCount", 0)
            compare(driver.lastAnswer(), "gallery")
        }

        function test_storeAccessConfirmation_data() { return sizes() }
        function test_storeAccessConfirmation(data) {
            var frame = makeFrame(data.w, data.h)
            var dialog = openDialog(frame, "StoreAccessConfirmDialog", {})
            mouseClick(frame, 10, 10)
            compare(frame.overlays.dialogCount, 1)
            Renders.save(test, frame, "dialog-store-access-confirm")
            mouseClick(findChild(dialog, "confirmButton"))
            tryCompare(frame.overlays, "dialogCount", 0)
            compare(driver.lastAnswer(), true)
        }

        function updateProperties(notes) {
            return { currentLabel: "1.0.0 (100)", minimumLabel: "1.1.0 (101)", latestLabel: "1.1.0 (101)",
                     releaseNotes: notes, actionableUrl: "https://dl.orvanta.test/lunaveo/macos/latest" }
        }

        function test_optionalUpdateDialog_data() { return sizes() }
        function test_optionalUpdateDialog(data) {
            var frame = makeFrame(data.w, data.h)
            var dialog = openDialog(frame, "OptionalUpdateDialog",
                                    updateProperties("• پخش پایدارتر روی شبکه‌های کند\n• زیرنویس فارسی با فونت تازه"))
            compare(findChild(dialog, "updateOffer").text, "نسخه 1.1.0 (101) در دسترس است.")
            verify(findChild(dialog, "barrierBlur").visible)
            Renders.save(test, frame, "dialog-optional-update")
            mouseClick(findChild(dialog, "laterButton"))
            tryCompare(frame.overlays, "dialogCount", 0)
            compare(driver.lastAnswer(), "later")
        }

        function test_legacyUpdateDialog_data() { return sizes() }
        function test_legacyUpdateDialog(data) {
            var frame = makeFrame(data.w, data.h)
            var dialog = openDialog(frame, "LegacyUpdateDialog",
                                    { title: "", changelog: "", message: "", url: "https://dl.orvanta.test/x" })
            compare(findChild(dialog, "legacyUpdateText").text, "نسخهٔ جدید در دسترس است.")
            Renders.save(test, frame, "dialog-legacy-update")
            mouseClick(findChild(dialog, "legacyLaterButton"))
            tryCompare(frame.overlays, "dialogCount", 0)
            compare(driver.lastAnswer(), "later")
        }

        function test_forceUpdateOverlay_data() {
            return [
                { tag: "1280x800", w: 1280, h: 800, url: "https://dl.orvanta.test/lunaveo/macos/latest" },
                { tag: "600x800", w: 600, h: 800, url: "https://dl.orvanta.test/lunaveo/macos/latest" },
                { tag: "no address", w: 600, h: 800, url: "" }
            ]
        }
        function test_forceUpdateOverlay(data) {
            var frame = makeFrame(data.w, data.h)
            var properties = updateProperties("• رفع مشکل ورود")
            properties.actionableUrl = data.url
            var overlay = openDialog(frame, "ForceUpdateOverlay", properties)
            compare(findChild(overlay, "forceUpdateHint").visible, data.url.length === 0)
            compare(findChild(overlay, "downloadButton").actionable, data.url.length > 0)
            // Nothing closes it.
            mouseClick(frame, 5, 5)
            keyClick(Qt.Key_Escape)
            compare(frame.overlays.dialogCount, 1)
            if (data.url.length > 0)
                Renders.save(test, frame, "force-update-overlay")
        }

        function test_updateScreen_data() { return sizes() }
        function test_updateScreen(data) {
            var screen = createTemporaryObject(updateScreenComponent, host, {
                width: data.w, height: data.h,
                page: { screenArguments: { url: "https://dl.orvanta.test/lunaveo.dmg", title: "",
                                           text: "این نسخه دیگر پشتیبانی نمی‌شود. برای ادامه، نسخه تازه را نصب کنید." } }
            })
            compare(findChild(screen, "updateScreenTitle").text, "آپدیت جدید در دسترس است")
            verify(findChild(screen, "updateScreenText").visible)
            Renders.save(test, screen, "update-screen")
        }

        function test_updateWidget_data() { return sizes() }
        function test_updateWidget(data) {
            var frame = createTemporaryObject(widgetFrame, host, { width: data.w, height: 220 })
            var banner = findChild(frame, "banner")
            compare(findChild(banner, "updateWidgetTitle").text, "آپدیت جدید رسید!")
            Renders.save(test, frame, "update-widget")
        }
    }
}
