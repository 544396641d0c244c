import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The support chat: the demo conversation with both banners and the typing
// bubble, a failed message with its retry button, legacy mode, the image
// source dialog and the picture viewer, with renders.
Item {
    id: host
    width: 1280
    height: 800

    Component { id: pageComponent; SupportPage {} }
    Component { id: viewerComponent; SupportImageViewerPage {} }
    Component {
        id: dialogFrameComponent
        Item {
            property alias overlays: layer
            clip: true
            Rectangle { anchors.fill: parent; color: Theme.background }
            OverlayLayer { id: layer; anchors.fill: parent }
        }
    }

    TestCase {
        id: testCase
        name: "SupportViews"
        when: windowShown

        function message(id, sender, body) {
            return { id: id, sender_type: sender, body: body, created_at: "2025-03-21T10:00:00Z" }
        }
        function conversation(extra) {
            var answer = {
                data: [
                    message("m1", "user", "سلام، زیرنویس قسمت دوم نمایش داده نمی‌شود."),
                    message("m2", "ai", "سلام! لطفاً از منوی پخش، زیرنویس فارسی را دوباره انتخاب کنید."),
                    message("m3", "agent", "راهنما: https://help.example/subtitles و <b>این</b> پررنگ نیست."),
                    message("m4", "system", "کارشناس پشتیبانی به گفتگو پیوست.")
                ]
            }
            for (var key in extra)
                answer[key] = extra[key]
            return answer
        }
        function openChat(w, v2, answer) {
            driver.reset()
            driver.storeValue("use_v2_api", v2)
            driver.useScriptedSupport(answer)
            var page = createTemporaryObject(pageComponent, host,
                                             { width: w, height: 800, page: driver.openDirect("SupportPage", {}) })
            tryVerify(function() { return page.chat && page.chat.hasMessages || (page.chat && page.chat.pageStatus === PageStatus.PageStatus.empty) }, 5000)
            return page
        }

        function test_conversation_data() {
            return [
                { tag: "suggestion-1280", w: 1280, extra: { escalate_suggested: true, human_agent_suggestion_en: "با پشتیبان واقعی صحبت می‌کنید؟" },
                  texts: ["پشتیبانی Lunaveo", "پشتیبان هوشمند + تیم پشتیبانی", "صحبت با پشتیبان", "سیستم"], items: ["suggestionBanner"] },
                { tag: "handed-over-600", w: 600, extra: { ticket: { status: "escalated" } },
                  texts: ["پشتیبان انسانی به‌زودی پاسخ می‌دهد", "درخواست شما برای پشتیبان انسانی ثبت شد."], items: ["handOverNotice"] },
                { tag: "typing-1280", w: 1280, extra: { awaiting_ai_reply: true, escalate_suggested: true },
                  texts: ["در حال آماده‌سازی پاسخ..."], items: ["typingBubble"] }
            ]
        }
        function test_conversation(data) {
            var page = openChat(data.w, true, conversation(data.extra))
            Renders.check(testCase, page, { width: data.w, height: 800, texts: data.texts, items: data.items.concat(["messageList", "typingSection"]) })
            if (data.tag === "typing-1280")
                compare(Renders.countShown(page, "suggestionBanner"), 0)
            Renders.save(testCase, page, "support-" + data.tag)
        }

        // The markup of a message is shown as text; the link is drawn as one,
        // in the accent colour in the support's bubble and white in the user's.
        function test_markupIsText() {
            var answer = conversation({})
            answer.data.push(message("m5", "user", "این را دیدم: https://help.example/mine"))
            var page = openChat(1280, true, answer)
            var shown = Renders.shownItems(page)
            var found = false
            var mine = false
            for (var i = 0; i < shown.length; ++i) {
                if (shown[i].objectName !== "messageText")
                    continue
                var text = String(shown[i].text)
                if (text.indexOf("&lt;b&gt;") >= 0) {
                    found = true
                    verify(text.indexOf("<a href=\"https://help.example/subtitles\"") >= 0)
                    verify(Qt.colorEqual(shown[i].linkColor, Theme.accent), "the agent's link: " + shown[i].linkColor)
                } else if (text.indexOf("https://help.example/mine") >= 0) {
                    mine = true
                    verify(Qt.colorEqual(shown[i].linkColor, "#FFFFFF"), "the user's link: " + shown[i].linkColor)
                }
            }
            verify(found, "the agent's markup is escaped")
            verify(mine, "the user's message is shown")
        }

        // A send that fails leaves the bubble marked, with its retry button.
        function test_failedMessage() {
            var page = openChat(1280, true, conversation({}))
            page.chat.composerText = "هنوز مشکل دارم"
            verify(page.chat.canSend)
            page.chat.sendMessage()
            tryVerify(function() { return Renders.countShown(page, "retryButton") === 1 }, 5000)
            Renders.check(testCase, page, { texts: ["هنوز مشکل دارم", "ارسال مجدد"] })
            Renders.save(testCase, page, "support-failed-message")
        }

        function test_legacy() {
            var page = openChat(600, false, { data: [] })
            tryCompare(page.chat, "pageStatus", PageStatus.PageStatus.empty)
            Renders.check(testCase, page, { width: 600, texts: ["معمولاً کمتر از ۱۰ دقیقه", "هنوز پیامی ندارید."], items: ["emptyState"] })
            compare(Renders.countShown(page, "imageButton"), 0)
            compare(Renders.countShown(page, "supportStatusBanner"), 0)
            Renders.save(testCase, page, "support-legacy-empty")
        }

        function test_imageSourceDialog() {
            driver.reset()
            var frame = createTemporaryObject(dialogFrameComponent, host, { width: 600, height: 800 })
            driver.openDialog("SupportImageSourceSheet", { cameraEnabled: false })
            tryVerify(function() { return Renders.countShown(frame, "support_image_source_panel") === 1 }, 5000)
            Renders.check(testCase, frame, { texts: ["گالری"] })
            compare(Renders.countShown(frame, "option_camera"), 0)
            Renders.save(testCase, frame, "support-image-source")
        }

        function test_viewerWithoutPicture() {
            driver.reset()
            var viewer = createTemporaryObject(viewerComponent, host,
                                               { width: 1280, height: 800, page: driver.openDirect("SupportImageViewerPage", { attachmentId: "", localPath: "" }) })
            Renders.check(testCase, viewer, { texts: ["بارگذاری تصویر ناموفق بود", "با دو انگشت زوم کنید · دوبار بزنید برای بزرگ‌نمایی"], items: ["closeButton"] })
            Renders.save(testCase, viewer, "support-image-viewer-error")
        }
    }
}
