import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The party overlay over a playing title (a still frame behind it) at the
// two window widths, right to left: the host's buttons, a guest's banners
// and line, the chat preview, a reaction in flight and the chat sheet.
Item {
    id: host
    width: 1280
    height: 800

    Component {
        id: stageComponent
        Rectangle {
            id: stage
            property alias body: body
            color: "#1B2430"
            // A still frame: something to read the overlay against.
            Rectangle {
                anchors.centerIn: parent
                width: parent.width * 0.6
                height: parent.height * 0.5
                radius: 40
                gradient: Gradient {
                    GradientStop { position: 0; color: "#3A5F7D" }
                    GradientStop { position: 1; color: "#7D4E3A" }
                }
            }
            WatchPartyOverlayBody {
                id: body
                anchors.fill: parent
                engine: driver.partyOverlayEngine()
            }
        }
    }

    Component {
        id: sheetComponent
        Rectangle {
            color: "#1B2430"
            WatchPartyChatSheet { anchors.fill: parent }
        }
    }

    TestCase {
        id: test
        name: "WatchPartyOverlayViews"
        when: windowShown

        function init() {
            driver.reset()
        }
        function cleanup() {
            driver.endPartyOverlayStage()
        }
        function stageAt(width) {
            return createTemporaryObject(stageComponent, host, { width: width, height: 800 })
        }
        function message(id, profile, name, body) {
            return { id: id, profile_id: profile, name: name, body: body }
        }

        function test_host_data() {
            return [{ tag: "1280", width: 1280 }, { tag: "600", width: 600 }]
        }
        // The host: the members, the three playback buttons, push-to-talk
        // in a private room, another member's message as the preview; a
        // reaction tapped floats up and goes to the room.
        function test_host(data) {
            driver.partyOverlayStage(true, "private")
            var stage = stageAt(data.width)
            Renders.check(test, stage.body, { items: ["overlayRewind", "overlayPlayPause", "overlayForward",
                                                     "overlayChatButton", "pttCircle"],
                                              texts: ["میزبان", "آرمان", "نگار"] })
            verify(!findChild(stage.body, "overlayGuestLine").visible)
            driver.partyDeliver("chat:message", message("m1", "pf_host", "آرمان رضایی", "این صحنه را ببینید!"))
            tryVerify(function() { return stage.body.bodyState.preview.hasPreview })
            // Faded in.
            var preview = findChild(stage.body, "chatPreviewBubble")
            tryVerify(function() { return preview.parent.opacity === 1 && preview.opacity === 1 })
            Renders.check(test, stage.body, { texts: ["آرمان", "این صحنه را ببینید!"], items: ["chatPreviewBubble"] })
            Renders.save(test, stage, "party-overlay-host-" + data.width)
            var bar = findChild(stage.body, "overlayReactionBar")
            var fire = findChild(bar, "reactionButton")
            mouseClick(fire)
            compare(driver.partySentEvents().filter(function(e) { return e === "reaction:send" }).length, 1)
            var flying = findChild(stage.body, "reactionFloat")
            verify(flying)
            var startY = flying.y
            tryVerify(function() { return flying.y < startY - 80 }, 3000, "the reaction rises")
        }

        function test_guest_data() {
            return [{ tag: "1280", width: 1280 }, { tag: "600", width: 600 }]
        }
        // A guest of a public room: no playback buttons, the guest's line,
        // no push-to-talk but its place; the waiting, speaking and
        // left-playback banners.
        function test_guest(data) {
            driver.partyOverlayStage(false, "public")
            var stage = stageAt(data.width)
            verify(!findChild(stage.body, "overlayPlaybackButtons").visible)
            compare(findChild(stage.body, "overlayPttLoader").item, null)
            var slot = findChild(stage.body, "overlayPttSlot")
            compare(slot.width, 56)
            compare(slot.height, 56)
            driver.partyDeliver("party:members", { members: [
                { profile_id: "pf_host", name: "آرمان", role: "host", is_online: true },
                { profile_id: "pf_me", name: "سارا", is_online: true },
                { profile_id: "pf_3", name: "نگار امیری", is_online: true, is_buffering: true }] })
            driver.partyDeliver("voice:ptt_active", { profile_id: "pf_host", name: "آرمان" })
            driver.partyDeliver("presence:playback_left", { profile_id: "pf_3", name: "نگار امیری" })
            Renders.check(test, stage.body, {
                items: ["overlayWaitingBanner", "overlaySpeakingBanner", "overlayLeftPlaybackBanner", "overlayGuestLine"],
                texts: ["آرمان در حال صحبت…", "نگار از صفحه پخش خارج شد", "کنترل با میزبان"] })
            Renders.save(test, stage, "party-overlay-guest-" + data.width)
        }

        function test_chatSheet_data() {
            return [{ tag: "1280", width: 1280 }, { tag: "600", width: 600 }]
        }
        // The sheet: 55 % of the height, at most 460 wide, own messages at
        // the right; its reactions float inside it.
        function test_chatSheet(data) {
            driver.partyOverlayStage(true, "private")
            driver.partyDeliver("chat:message", message("m1", "pf_host", "آرمان", "سلام! من هم رسیدم"))
            driver.partyDeliver("chat:message", message("m2", "pf_me", "سارا", "خوش آمدی، تازه شروع شده"))
            driver.partyDeliver("chat:message", message("m3", "pf_3", "نگار امیری", "این قسمت را خیلی دوست دارم"))
            var frame = createTemporaryObject(sheetComponent, host, { width: data.width, height: 800 })
            var sheet = findChild(frame, "watchPartyChatSheet")
            Renders.check(test, sheet, { texts: ["چت اتاق", "سارا (شما)", "سلام! من هم رسیدم"] })
            fuzzyCompare(sheet.height, 440, 0.5)
            compare(sheet.width, Math.min(460, data.width - 48))
            var bar = findChild(sheet, "chatSheetReactionBar")
            mouseClick(findChild(bar, "reactionButton"))
            var flying = findChild(sheet, "reactionFloat")
            verify(flying)
            var startY = flying.y
            // Its path ends at 46 % of the window height from the sheet's top.
            tryVerify(function() { return Math.abs(flying.y - startY) > 15 }, 3000, "the reaction flies in the sheet")
            Renders.save(test, frame, "party-chat-sheet-" + data.width)
        }
    }
}
