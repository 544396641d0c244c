import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

Item {
    id: host
    width: 1400
    height: 900

    Component {
        id: shellComponent
        SettingsDesktopShell {
            section: 7 // the watch list
            title: "لیست من"
            subtitle: "عنوانهای ذخیره‌شده برای تماشا"
            maxWidth: 1100
            SettingsDesktopPanel {
                width: parent.width
                title: "اعلان‌ها"
                subtitle: "دستهها و ساعات سکوت"
                icon: "notifications_none"
                Column {
                    width: parent.width
                    spacing: 10
                    SettingsDesktopToggleRow {
                        width: parent.width
                        title: "اعلان قسمت‌های تازه"
                        subtitle: "وقتی قسمت تازهای از سریال‌های دنبالشده منتشر شود"
                        icon: "notifications_none"
                        value: true
                    }
                    SettingsDesktopToggleRow {
                        width: parent.width
                        title: "پیشنهادهای ویژه"
                        icon: "workspace_premium"
                        value: false
                        changeable: false
                    }
                    Row {
                        spacing: 8
                        SettingsDesktopStatusPill { label: "فعال"; active: true }
                        SettingsDesktopStatusPill { label: "غیرفعال"; active: false }
                    }
                    Row {
                        spacing: 12
                        SettingsDesktopPrimaryButton { width: 180; label: "ذخیره تغییرات"; icon: "check_circle" }
                        SettingsDesktopPrimaryButton { width: 180; label: "ذخیره تغییرات"; busy: true }
                    }
                }
            }
            SettingsVersionTile { width: parent.width }
        }
    }

    Component {
        id: heroComponent
        Rectangle {
            property alias hero: hero
            color: "#0B0B12"
            SettingsAccountHero {
                id: hero
                x: 16
                y: 16
                width: parent.width - 32
                profile: ({ name: "نگار", account: "demo.viewer@orvanta.test", picture: "" })
                activeProfileName: "نگار"
                subscription: ({ text: "اشتراک فعال · 1405/07/13", premium: true })
            }
        }
    }

    Component {
        id: frameComponent
        DesktopSettingsFrame {
            maxWidth: 780
            height: 200
            Rectangle { objectName: "framed"; anchors.fill: parent; color: "#333" }
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: testCase
        name: "SettingsShell"
        when: windowShown

        function test_sidebarForm_data() {
            return [ { tag: "1079", w: 1079, sidebar: 86 }, { tag: "1080", w: 1080, sidebar: 264 } ]
        }
        function test_sidebarForm(data) {
            var shell = createTemporaryObject(shellComponent, host, { width: data.w, height: 800 })
            compare(findChild(shell, "settingsSidebar").width, data.sidebar)
            compare(shell.compact, data.w < 1080)
            compare(findChild(shell, "settingsHeader").height, 78)
            // The content column never passes its width.
            verify(findChild(shell, "settingsContent").width <= 1100)
        }

        function test_frame_data() {
            return [ { tag: "600", w: 600, box: 600 }, { tag: "601", w: 601, box: 601 }, { tag: "1200", w: 1200, box: 780 } ]
        }
        function test_frame(data) {
            var frame = createTemporaryObject(frameComponent, host, { width: data.w })
            var box = findChild(frame, "frameBox")
            compare(box.width, data.box)
            compare(box.x, (data.w - data.box) / 2)
        }

        function test_heroForm_data() {
            return [ { tag: "619", w: 619, row: false }, { tag: "620", w: 620, row: true } ]
        }
        function test_heroForm(data) {
            var sheet = createTemporaryObject(heroComponent, host, { width: data.w + 32, height: 360 })
            compare(sheet.hero.oneRow, data.row)
            var avatar = findChild(sheet.hero, "heroAvatar")
            var texts = findChild(sheet.hero, "heroTexts")
            if (data.row)
                compare(avatar.y + avatar.height / 2, sheet.hero.height / 2)
            else
                verify(texts.y > avatar.y + avatar.height)
            // The e-mail keeps its left-to-right order.
            compare(findChild(sheet.hero, "heroAccount").text.charCodeAt(0), 0x202A)
            Renders.save(testCase, sheet, "settings-account-hero-" + data.tag)
        }

        function test_busyButtonIgnoresPresses() {
            var shell = createTemporaryObject(shellComponent, host, { width: 1280, height: 800 })
            var buttons = []
            var all = findChildrenOfType(shell)
            verify(all.length === 2)
            var spyIdle = createTemporaryObject(spyComponent, host, { target: all[0], signalName: "pressedAction" })
            var spyBusy = createTemporaryObject(spyComponent, host, { target: all[1], signalName: "pressedAction" })
            mouseClick(all[0])
            mouseClick(all[1])
            compare(spyIdle.count, 1)
            compare(spyBusy.count, 0)
        }
        function findChildrenOfType(root) {
            var found = []
            function walk(item) {
                if (item.busy !== undefined && item.pressedAction !== undefined)
                    found.push(item)
                var kids = item.children || []
                for (var i = 0; i < kids.length; ++i)
                    walk(kids[i])
            }
            walk(root)
            return found
        }

        // A page that picks its narrow or wide form creates both, the one
        // not shown hidden; shown later, the panels show what they hold.
        function test_panelShownAfterItsPageWasHidden() {
            var shell = createTemporaryObject(shellComponent, host, { width: 1280, height: 800, visible: false })
            shell.visible = true
            var toggle = findChild(shell, "toggle")
            tryVerify(function() { return toggle.visible && toggle.height > 0 })
            var at = toggle.mapToItem(shell, 0, 0)
            verify(at.y + toggle.height <= shell.height)
        }

        // One switch on every page: on, the accent with the knob at the end
        // of the line (the left of a right-to-left page); off, grey with
        // the knob at its start.
        function test_switchReadsOnAndOff() {
            var shell = createTemporaryObject(shellComponent, host, { width: 1280, height: 800 })
            var rows = []
            function walk(item) {
                if (item.objectName === "toggle")
                    rows.push(item)
                var kids = item.children || []
                for (var i = 0; i < kids.length; ++i)
                    walk(kids[i])
            }
            walk(shell)
            compare(rows.length, 2)
            var on = rows[0].checked ? rows[0] : rows[1]
            var off = on === rows[0] ? rows[1] : rows[0]
            var onKnob = findChild(on, "switchKnob")
            var offKnob = findChild(off, "switchKnob")
            compare(String(findChild(on, "switchTrack").color), "#ee197b")
            verify(String(findChild(off, "switchTrack").color) !== "#ee197b")
            verify(onKnob.x + onKnob.width / 2 < findChild(on, "switchTrack").width / 2)
            verify(offKnob.x + offKnob.width / 2 > findChild(off, "switchTrack").width / 2)
        }

        function test_renderShell_data() {
            return [ { tag: "compact", w: 1000 }, { tag: "full", w: 1280 } ]
        }
        // The sidebar, the header with its title, the panel with its rows,
        // pills and buttons.
        function test_renderShell(data) {
            var shell = createTemporaryObject(shellComponent, host, { width: data.w, height: 800 })
            Renders.check(testCase, shell, { width: data.w, height: 800,
                                             texts: ["لیست من", "اعلان‌ها", "اعلان قسمت‌های تازه", "پیشنهادهای ویژه",
                                                     "فعال", "غیرفعال", "ذخیره تغییرات"],
                                             items: ["settingsSidebar", "settingsHeader"] })
            Renders.save(testCase, shell, "settings-shell-" + data.tag)
        }
    }
}
