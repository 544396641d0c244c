import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The party's entry dialogs: the entry sheet (also refused by the quota),
// the home sheet and the guest-controls question, centred and at most 460
// wide at the two window widths.
Item {
    id: host
    width: 1280
    height: 800

    Component {
        id: entryComponent
        WatchPartyEntrySheet { contentId: "mv_101"; title: "ساعت‌های شیشه‌ای نیلوفر" }
    }
    Component {
        id: homeComponent
        WatchPartyHomeSheet { activeInviteCode: "MAHTAB" }
    }
    Component {
        id: promptComponent
        GuestControlsDialog {}
    }

    TestCase {
        name: "WatchPartyEntryViews"
        when: windowShown

        function findNamed(item, name) {
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }
        function centredAndCapped(dialog, panelName) {
            var panel = findNamed(dialog, panelName)
            verify(panel.width <= 460)
            verify(panel.width <= dialog.width - 48)
            verify(panel.height <= dialog.height * 0.82 + 0.5)
            var at = panel.mapToItem(dialog, 0, 0)
            fuzzyCompare(at.x + panel.width / 2, dialog.width / 2, 1)
            fuzzyCompare(at.y + panel.height / 2, dialog.height / 2, 1)
        }

        function test_sheets_data() {
            return [{ tag: "600", width: 600 }, { tag: "1280", width: 1280 }]
        }
        function test_sheets(data) {
            host.width = data.width
            var entry = createTemporaryObject(entryComponent, host, { width: data.width, height: 800 })
            Renders.check(this, entry, { texts: ["تماشای گروهی", "ساعت‌های شیشه‌ای نیلوفر", "روم عمومی", "ایجاد اتاق جدید",
                                                 "پیوستن با کد دعوت"], items: ["publicSwitch"] })
            centredAndCapped(entry, "partySheetCard")
            Renders.save(this, entry, "party-entry-sheet-" + data.tag)
            entry.destroy()

            var home = createTemporaryObject(homeComponent, host, { width: data.width, height: 800 })
            Renders.check(this, home, { texts: ["ادامه اتاق (MAHTAB)", "رویدادها و اتاق‌های عمومی"] })
            centredAndCapped(home, "partySheetCard")
            Renders.save(this, home, "party-home-sheet-" + data.tag)
            home.destroy()

            var prompt = createTemporaryObject(promptComponent, host, { width: data.width, height: 800 })
            Renders.check(this, prompt, { texts: ["کنترل پخش", "بله، مهمان‌ها هم", "نه، فقط من"] })
            centredAndCapped(prompt, "wp_guest_controls_panel")
            Renders.save(this, prompt, "party-guest-controls-" + data.tag)
        }

        // The question closes only by its buttons or Escape (no answer), not
        // by a tap outside.
        function test_promptAnswers() {
            var prompt = createTemporaryObject(promptComponent, host, { width: 1280, height: 800 })
            var spy = createTemporaryObject(signalSpyComponent, host, { target: prompt, signalName: "answered" })
            mouseClick(prompt, 10, 10)
            compare(spy.count, 0)
            mouseClick(findNamed(prompt, "guestControlsNo"))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], false)
            prompt.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(spy.count, 2)
            compare(spy.signalArguments[1][0], undefined)
        }

        // A create the quota refuses shows its text in the sheet.
        function test_quotaError() {
            driver.storeValue("v2_profile_id", "pf_1001")
            driver.storeValue("watch_party_minutes_remaining", 0)
            driver.storeValue("watch_party_minutes_limit", 120)
            var entry = createTemporaryObject(entryComponent, host, { width: 600, height: 800 })
            findNamed(entry, "createRoomButton").clicked()
            tryVerify(function() { return findNamed(entry, "partyErrorBox").visible }, 10000)
            compare(Renders.plain(findNamed(entry, "partyErrorText").text),
                    Renders.plain("سهمیه دقیقه تماشای چندنفره در این دوره اشتراک تمام شده است. برای ادامه، اشتراک مناسب تهیه کنید."))
            verify(findNamed(entry, "createRoomButton").visible)
            Renders.save(this, entry, "party-entry-sheet-quota")
            driver.removeStored("v2_profile_id")
            driver.removeStored("watch_party_minutes_remaining")
            driver.removeStored("watch_party_minutes_limit")
        }
    }
    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
}
