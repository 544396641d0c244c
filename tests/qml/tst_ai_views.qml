import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The assistant's chat page and its parts: the bottom area and banner by
// quota, a conversation holding every kind of message, the quota chip in its
// four states, the depleted panel's two forms and the clear dialog, with
// renders.
Item {
    id: host
    width: 1280
    height: 800

    Component { id: chatComponent; AiChatPage {} }
    Component { id: landingComponent; AiAssistantPage {} }
    Component {
        id: chipsComponent
        Rectangle {
            color: Theme.background
            Column {
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
                AiTokensQuotaChip { objectName: "unlimited"; width: parent.width; label: "توکن نامحدود"; limit: -1; remaining: 0 }
                AiTokensQuotaChip { objectName: "depleted"; width: parent.width; label: "0 از 100 توکن باقی‌مانده"; limit: 100; remaining: 0; isDepleted: true }
                AiTokensQuotaChip { objectName: "low"; width: parent.width; label: "5 از 100 توکن باقی‌مانده"; limit: 100; remaining: 5; isLow: true }
                AiTokensQuotaChip { objectName: "normal"; width: parent.width; label: "40 از 100 توکن باقی‌مانده"; limit: 100; remaining: 40 }
                AiTokensQuotaChip { objectName: "notInPlan"; width: parent.width; label: "شامل پلن فعلی نیست"; limit: 0; remaining: 0; isDepleted: true }
            }
        }
    }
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
        name: "AiViews"
        when: windowShown

        function shown(item, name) {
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
        // The chat page on a quota; nothing asks the server (older server
        // generation, built-in prompts).
        function openChat(w, h, remaining, limit) {
            driver.reset()
            driver.storeValue("use_v2_api", false)
            var page = createTemporaryObject(chatComponent, host,
                                             { width: w, height: h, page: driver.openDirect("AiChatPage", {}) })
            verify(page.assistant)
            driver.setAiQuota(remaining, limit)
            tryCompare(page.assistant.quota, "limit", limit)
            return page
        }

        function test_bottomArea_data() {
            var rows = []
            var quotas = [
                { name: "unlimited", remaining: 0, limit: -1, composer: true, banner: false, buy: false },
                { name: "low", remaining: 5, limit: 100, composer: true, banner: true, buy: false },
                { name: "depleted", remaining: 0, limit: 50, composer: false, banner: false, buy: true },
                { name: "not-in-plan", remaining: 0, limit: 0, composer: false, banner: false, buy: false }
            ]
            for (var w of [1280, 600])
                for (var q of quotas)
                    rows.push({ tag: q.name + " " + w, w: w, name: q.name, remaining: q.remaining, limit: q.limit,
                                composer: q.composer, banner: q.banner, buy: q.buy })
            return rows
        }
        function test_bottomArea(data) {
            var page = openChat(data.w, 800, data.remaining, data.limit)
            compare(findChild(page, "composer").visible, data.composer)
            compare(findChild(page, "depletedPanel").visible, !data.composer)
            compare(findChild(page, "lowBanner").visible, data.banner)
            compare(shown(page, "buyTokensButton").length, data.buy ? 1 : 0)
            if (data.name === "not-in-plan")
                compare(findChild(page, "panelText").text,
                        "پلن فعلی شما شامل توکن دستیار نیست. برای استفاده، اشتراک را ارتقا دهید یا توکن بخرید.")
            // The welcome alone: the built-in prompts.
            tryCompare(findChild(page, "promptChips"), "visible", true)
            tryCompare(findChild(page, "promptChips"), "count", 4)
            var texts = ["دستیار هوشمند", "آنلاین"]
            if (data.banner)
                texts.push("توکن دستیار کم مانده — برای ادامه راحت‌تر، زودتر شارژ کنید.")
            if (!data.composer)
                texts.push("ارتقا اشتراک")
            if (data.buy)
                texts.push("خرید توکن")
            Renders.check(testCase, page, { width: data.w, height: 800, texts: texts,
                                            items: [data.composer ? "composer" : "depletedPanel", "quotaChip", "promptChips"] })
            Renders.save(testCase, page, "ai-chat-" + data.name)
        }

        // Every kind of message, tall enough to show them all; the column
        // stays within 900 on a wide window.
        function test_conversation_data() {
            return [ { tag: "1280", w: 1280, h: 2900 }, { tag: "600", w: 600, h: 3000 } ]
        }
        function test_conversation(data) {
            var page = openChat(data.w, data.h, 380, 500)
            driver.fillAiConversation()
            var list = findChild(page, "messageList")
            tryCompare(list, "count", 9)
            compare(findChild(page, "promptChips").visible, false)
            compare(findChild(page, "selectionStrip").visible, true)
            waitForRendering(page)
            tryVerify(function() { return shown(page, "waitingBubble").length === 1 })
            compare(shown(page, "typingRow").length, 1)
            compare(shown(page, "imagesBlock").length, 1)
            compare(shown(page, "selectedMoviesBlock").length, 1)
            compare(shown(page, "recommendationsBlock").length, 1)
            compare(shown(page, "nextAnswersBlock").length, 1)
            compare(shown(page, "buyTokensAction").length, 1)
            compare(shown(page, "upgradeAction").length, 2)
            // The user's bubble at the left edge, the assistant's at the right.
            var frames = shown(page, "bubbleFrame")
            var user = frames[1].mapToItem(page, 0, 0)
            var welcome = frames[0].mapToItem(page, 0, 0)
            var column = Math.min(data.w, 900)
            var left = (data.w - column) / 2
            compare(Math.round(user.x), left + 12)
            compare(Math.round(welcome.x + frames[0].width), left + column - 12)
            // The window shows 800: the conversation in screenfuls, from the top.
            page.height = 800
            var step = list.height - 40
            for (var part = 0; list.originY + part * step < list.contentHeight; ++part) {
                list.contentY = list.originY - list.topMargin + part * step
                Renders.check(testCase, page, { width: data.w, height: 800, items: ["messageList", "selectionStrip", "composer"] })
                Renders.save(testCase, page, "ai-chat-conversation-" + (part + 1))
            }
        }

        // The time tile lists its ten durations by their text.
        function test_landingDurations() {
            driver.reset()
            driver.storeValue("use_v2_api", false)
            var page = createTemporaryObject(landingComponent, host,
                                             { width: 600, height: 800, page: driver.openRoute("/ai", undefined) })
            var durations = findChild(page, "durations")
            tryCompare(durations, "count", 10)
            Renders.check(testCase, page, { texts: ["30 دقیقه", "60 دقیقه", "بر اساس زمان", "چطور می‌تونم کمکتون کنم؟"],
                                            items: ["quotaChip", "featureMood", "featureSimilar", "featureSmart", "startButton"] })
        }

        function test_quotaChips() {
            var frame = createTemporaryObject(chipsComponent, host, { width: 600, height: 360 })
            waitForRendering(frame)
            compare(findChild(findChild(frame, "unlimited"), "quotaBar").visible, false)
            compare(findChild(findChild(frame, "notInPlan"), "quotaBar").visible, false)
            var low = findChild(frame, "low")
            compare(findChild(low, "quotaBar").visible, true)
            fuzzyCompare(findChild(low, "quotaBarFill").width, findChild(low, "quotaBar").width * 0.05, 0.01)
            compare(findChild(low, "quotaLabel").color, AiLook.amber)
            compare(findChild(findChild(frame, "normal"), "quotaLabel").color, AiLook.green)
            compare(findChild(findChild(frame, "depleted"), "quotaLabel").color, AiLook.error)
            compare(findChild(findChild(frame, "unlimited"), "quotaLabel").color, AiLook.primary)
            Renders.check(testCase, frame, { texts: ["توکن نامحدود", "شامل پلن فعلی نیست", "5 از 100 توکن باقی‌مانده"],
                                             items: ["quotaBar", "quotaBarFill"] })
            Renders.save(testCase, frame, "ai-quota-chips")
        }

        function test_clearDialog_data() {
            return [ { tag: "cancel", button: "cancelClear", answer: false }, { tag: "confirm", button: "confirmClear", answer: true } ]
        }
        function test_clearDialog(data) {
            driver.reset()
            var frame = createTemporaryObject(dialogFrameComponent, host, { width: 600, height: 800 })
            driver.openDialog("AiClearChatDialog", {})
            driver.awaitTopAnswer()
            tryCompare(frame.overlays, "dialogCount", 1)
            var loader = findChild(frame.overlays, "dialog_AiClearChatDialog")
            tryVerify(function() { return loader.status === Loader.Ready })
            waitForRendering(loader.item)
            var cancel = findChild(loader.item, "cancelClear")
            var confirm = findChild(loader.item, "confirmClear")
            // Right to left: "لغو" first, on the right.
            verify(cancel.mapToItem(frame, 0, 0).x > confirm.mapToItem(frame, 0, 0).x)
            Renders.check(testCase, frame, { texts: ["پاک کردن چت", "آیا مطمئن هستید که می‌خواهید تمام پیام‌ها را پاک کنید؟"],
                                             items: ["cancelClear", "confirmClear"] })
            if (data.answer)
                Renders.save(testCase, frame, "ai-clear-dialog")
            mouseClick(findChild(loader.item, data.button))
            tryCompare(frame.overlays, "dialogCount", 0)
            compare(driver.lastAnswer(), data.answer)
        }
    }
}
