import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The lobby's inline player without a profile session, and the
// communication bar in the room kinds. The rooms are set on the party
// session directly; nothing reaches a server.
Item {
    id: host
    width: 600
    height: 800

    Component {
        id: lobbyComponent
        WatchPartyLobbyPage {}
    }
    Component {
        id: barComponent
        Rectangle {
            width: 600
            height: 300
            color: Theme.background
            WatchPartyLobbyCommInputBar {
                width: parent.width
                anchors.bottom: parent.bottom
            }
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "WatchPartyLobbyViews"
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
        function room(visibility, slowModeSec) {
            return { id: "wp_views", status: "lobby", visibility: visibility, invite_code: "MAHTAB",
                     chat_slow_mode_sec: slowModeSec, host_profile_id: "pf_host" }
        }

        function cleanup() {
            driver.partyRoom({})
            driver.removeStored("v2_profile_id")
        }

        // Signed out, the panel says so and offers its retry, which prepares
        // the playback again; the panel keeps 16:9 and at most 45 % of the page.
        function test_inlinePlayerWithoutProfileSession() {
            driver.removeStored("v2_profile_id")
            driver.partyRoom(room("private", 0))
            var lobby = createTemporaryObject(lobbyComponent, host, { width: 600, height: 800 })
            // The panel shows the registry's session, not a copy of its own.
            verify(findNamed(lobby, "lobbyInlinePlayer").session === driver.partySession())
            var error = findNamed(lobby, "inlinePlayerError")
            tryVerify(function() { return error.visible }, 5000)
            Renders.check(this, lobby, { texts: ["برای تماشا باید وارد حساب کاربری شوید.", "تلاش مجدد"],
                                         items: ["inlinePlayerRetry"] })
            verify(!findNamed(lobby, "inlinePlayerPreparing").visible)
            var panel = findNamed(lobby, "inlinePlayerPanel")
            fuzzyCompare(panel.width / panel.height, 16 / 9, 0.01)
            verify(panel.height <= lobby.height * 0.45)

            var spy = createTemporaryObject(spyComponent, host, { target: findNamed(lobby, "lobbyInlinePlayer").session,
                                                                   signalName: "inlinePreparingChanged" })
            // The session takes a new retry once its last round is over.
            tryVerify(function() {
                mouseClick(findNamed(lobby, "inlinePlayerRetry"))
                return spy.count >= 2
            }, 5000)
            verify(error.visible)
        }

        function test_commBar_data() {
            return [
                { tag: "public with slow mode", visibility: "public", slow: 10, note: "حالت آهسته: هر 10 ثانیه یک پیام" },
                { tag: "official with slow mode", visibility: "official", slow: 5, note: "حالت آهسته: هر 5 ثانیه یک پیام" },
                { tag: "public without slow mode", visibility: "public", slow: 0, note: "" },
                { tag: "private", visibility: "private", slow: 10, note: "" },
            ]
        }
        // The slow-mode note only in public rooms with a limit; push-to-talk
        // only in private ones; the send button only with more than blanks.
        function test_commBar(data) {
            driver.partyRoom(room(data.visibility, data.slow))
            var bar = createTemporaryObject(barComponent, host)
            waitForRendering(bar)
            var note = findNamed(bar, "commBarSlowModeNote")
            compare(note.visible, data.note !== "")
            if (data.note !== "")
                Renders.check(this, bar, { texts: [data.note] })
            compare(findNamed(bar, "commBarPttSlot").visible, data.visibility === "private")

            var field = findNamed(bar, "commBarField")
            var send = findNamed(bar, "commBarSend")
            field.text = "   "
            tryCompare(send, "visible", false)
            field.text = " سلام "
            tryCompare(send, "visible", true)
            field.text = ""
            tryCompare(send, "visible", false)
        }
    }
}
