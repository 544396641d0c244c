import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

Item {
    id: host
    width: 1280
    height: 800

    // Pages that count how often each was built.
    property var built: [0, 0, 0, 0, 0, 0, 0, 0]
    function builtOnce(i) {
        var copy = built.slice()
        copy[i] += 1
        built = copy
    }

    Component {
        id: stackComponent
        SmartIndexedStack {
            width: 300
            height: 200
            pages: [page0, page1, page2, page3, page4, page5, page6, page7]
            Component { id: page0; Rectangle { objectName: "p0"; Component.onCompleted: host.builtOnce(0) } }
            Component { id: page1; Rectangle { objectName: "p1"; Component.onCompleted: host.builtOnce(1) } }
            Component { id: page2; Rectangle { objectName: "p2"; Component.onCompleted: host.builtOnce(2) } }
            Component { id: page3; Rectangle { objectName: "p3"; Component.onCompleted: host.builtOnce(3) } }
            Component { id: page4; Rectangle { objectName: "p4"; Component.onCompleted: host.builtOnce(4) } }
            Component { id: page5; Rectangle { objectName: "p5"; Component.onCompleted: host.builtOnce(5) } }
            Component { id: page6; Rectangle { objectName: "p6"; Component.onCompleted: host.builtOnce(6) } }
            Component { id: page7; Rectangle { objectName: "p7"; Component.onCompleted: host.builtOnce(7) } }
        }
    }

    Component {
        id: barSheet
        Rectangle {
            color: Theme.background
            Column {
                width: parent.width
                spacing: 12
                AppAppBar { objectName: "bar"; width: parent.width }
                Row {
                    x: 16
                    spacing: 12
                    VideoItemHeader { hasDubbing: true }
                    VideoItemHeader { hasSubtitle: true }
                    VideoItemHeader {}
                }
            }
        }
    }

    Component {
        id: quickActionsComponent
        Rectangle {
            color: "#2A2A2A"
            MovieQuickActionsPanel {
                anchors.fill: parent
                title: "ساعت‌های شیشه‌ای نیلوفر"
                poster: ""
                imdb: "7.4"
                actions: [
                    { id: "favorite", icon: "favorite_border", label: "افزودن به علاقه‌مندی‌ها", accent: "#F44336" },
                    { id: "my_list", icon: "bookmark_border", label: "افزودن به لیست من", accent: "#2196F3" },
                    { id: "download", icon: "download", label: "دانلود", accent: "#4CAF50" },
                    { id: "share", icon: "share", label: "اشتراک‌گذاری", accent: "#FF9800" },
                    { id: "details", icon: "info_outline", label: "مشاهده جزئیات", accent: "#9C27B0" }
                ]
            }
        }
    }

    Component {
        id: premiumComponent
        Item {
            property alias dialog: dialog
            Rectangle {
                id: behind
                anchors.fill: parent
                color: Theme.background
                MyText { anchors.centerIn: parent; text: "صفحهٔ پشت پنجره"; size: 40; color: Theme.text }
            }
            PremiumSubscriptionDialog {
                id: dialog
                anchors.fill: parent
                backdrop: behind
                message: "این محتوا پولی است و برای تماشای آن باید اشتراک تهیه کنید."
            }
        }
    }

    TestCase {
        id: testCase
        name: "SharedFrame"
        when: windowShown

        function init() {
            host.built = [0, 0, 0, 0, 0, 0, 0, 0]
            driver.removeStored("updateBadge")
        }

        // Visiting 0, 4, 5, 6 keeps 6, 5 and 4; page 0 is gone and is built
        // again on return. Selecting the current tab changes nothing.
        function test_smartIndexedStack() {
            var stack = createTemporaryObject(stackComponent, host, { currentIndex: 0 })
            compare(host.built, [1, 0, 0, 0, 0, 0, 0, 0])
            stack.currentIndex = 4
            stack.currentIndex = 5
            stack.currentIndex = 6
            compare(stack.recent, [6, 5, 4])
            verify(findChild(stack, "p0") === null)
            verify(findChild(stack, "p4") !== null)
            stack.currentIndex = 6
            compare(stack.recent, [6, 5, 4])
            stack.currentIndex = 0
            compare(stack.recent, [0, 6, 5])
            compare(host.built, [2, 0, 0, 0, 1, 1, 1, 0])
            verify(findChild(stack, "p4") === null)
        }

        // The assistant button clears the red dot (and the stored flag).
        function test_assistantClearsTheBadge() {
            driver.storeValue("updateBadge", true)
            var sheet = createTemporaryObject(barSheet, host, { width: 600, height: 140 })
            var bar = findChild(sheet, "bar")
            verify(bar.actions.hasUnreadNews)
            verify(findChild(bar, "newsBadge").visible)
            bar.actions.openAssistant()
            verify(!bar.actions.hasUnreadNews)
            tryVerify(function() { return !findChild(bar, "newsBadge").visible })
        }

        function test_renderAppBar_data() {
            return [
                { tag: "badge-narrow", badge: true, w: 600 }, { tag: "badge-wide", badge: true, w: 1280 },
                { tag: "plain-narrow", badge: false, w: 600 }, { tag: "plain-wide", badge: false, w: 1280 }
            ]
        }
        // The bar's three buttons and name, the red dot only with unread
        // news, and the two markers.
        function test_renderAppBar(data) {
            driver.storeValue("updateBadge", data.badge)
            var sheet = createTemporaryObject(barSheet, host, { width: data.w, height: 120 })
            var badge = findChild(sheet, "newsBadge")
            tryCompare(badge, "opacity", data.badge ? 1 : 0)
            tryCompare(badge, "y", data.badge ? 10 : 4)
            Renders.check(testCase, sheet, { width: data.w, height: 120, texts: ["Lunaveo!"],
                                             items: ["menuButton", "assistantButton", "newsButton"] })
            compare(Renders.countShown(sheet, "newsBadge"), data.badge ? 1 : 0)
            compare(Renders.countShown(sheet, "markerBadge"), 2)
            Renders.save(testCase, sheet, "app-bar-" + data.tag)
        }

        function test_renderQuickActions_data() {
            return [ { tag: "narrow", w: 600 }, { tag: "wide", w: 1280 } ]
        }
        // The panel with the title and its five actions.
        function test_renderQuickActions(data) {
            var sheet = createTemporaryObject(quickActionsComponent, host, { width: data.w, height: 800 })
            verify(findChild(sheet, "movie_quick_actions_panel"))
            Renders.check(testCase, sheet, { width: data.w, height: 800,
                                             texts: ["ساعت‌های شیشه‌ای نیلوفر", "افزودن به علاقه‌مندی‌ها",
                                                     "افزودن به لیست من", "دانلود", "اشتراک‌گذاری", "مشاهده جزئیات"],
                                             items: ["movie_quick_actions_panel", "quickActionsTitle"] })
            Renders.save(testCase, sheet, "quick-actions-" + data.tag)
        }

        // Without the ad offer: the ad-free line and no green button; with
        // it, the ad paragraph and the green button.
        function test_premiumDialog_data() {
            return [
                { tag: "plain-narrow", ad: false, w: 600 }, { tag: "plain-wide", ad: false, w: 1280 },
                { tag: "ad-narrow", ad: true, w: 600 }, { tag: "ad-wide", ad: true, w: 1280 }
            ]
        }
        function test_premiumDialog(data) {
            var frame = createTemporaryObject(premiumComponent, host, { width: data.w, height: 800 })
            frame.dialog.watchWithAds = data.ad
            compare(findChild(frame, "adFreeLine").visible, !data.ad)
            compare(findChild(frame, "watchWithAdsButton").visible, data.ad)
            compare(findChild(frame, "premiumMessage").text.indexOf("تبلیغ کوتاه") >= 0, data.ad)
            verify(findChild(frame, "premium_subscription_card"))
            Renders.save(testCase, frame, "premium-dialog-" + data.tag)
        }
    }
}
