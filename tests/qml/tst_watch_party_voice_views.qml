import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The push-to-talk views: the button (44) and the speaker badge in the
// lobby's communication bar, the button in the player overlay (56, in
// 150 × 150), the rings and the pulse dots.
Item {
    id: host
    width: 800
    height: 600

    // The lobby's communication bar (no room: a private room's), whose
    // slots hold the button and the speaker badge, with room above it for
    // the button's pill.
    Component {
        id: barComponent
        Rectangle {
            property var button: null
            property var badge: null
            width: 390
            height: 120 + commBar.height
            color: Theme.background
            WatchPartyLobbyCommInputBar {
                id: commBar
                width: parent.width
                anchors.bottom: parent.bottom
            }
        }
    }

    Component {
        id: overlayComponent
        Rectangle {
            property alias button: button
            width: 150
            height: 150
            color: "#000000"
            WatchPartyPttButton {
                id: button
                size: 56
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
            }
        }
    }

    Component {
        id: ringsComponent
        WatchPartyPttMicLevelRings { size: 100; active: true }
    }

    Component {
        id: dotsComponent
        WatchPartyPttPulseDots {}
    }

    TestCase {
        id: test
        name: "WatchPartyVoiceViews"
        when: windowShown

        function init() {
            driver.reset()
        }
        function cleanup() {
            driver.voiceStage("none")
        }

        function makeBar() {
            var bar = createTemporaryObject(barComponent, host)
            verify(bar)
            bar.button = findChild(bar, "commBarPttButton")
            bar.badge = findChild(bar, "commBarSpeakerBadge")
            verify(bar.button)
            verify(bar.badge)
            compare(bar.button.size, 44)
            waitForRendering(bar)
            return bar
        }
        function press(button) {
            mousePress(button, button.width / 2, button.height / 2, Qt.LeftButton)
        }
        function release(button) {
            mouseRelease(button, button.width / 2, button.height / 2, Qt.LeftButton)
        }
        function floaterText(button) {
            var slot = findChild(button, "pttFloater")
            if (!slot || !slot.item)
                return ""
            return Renders.plain(findChild(slot.item, "floaterText").text)
        }

        // Without a session: held, the loading pill; released, the snack.
        function test_voicelessHold() {
            var bar = makeBar()
            compare(bar.button.Accessible.name, "نگه دارید و صحبت کنید")
            press(bar.button)
            tryVerify(function() { return floaterText(bar.button) === Renders.plain("لطفاً صبر کنید…") })
            tryCompare(findChild(bar.button, "pttFloater").item, "opacity", 1)
            Renders.save(test, bar, "ptt-bar-voiceless-held")
            release(bar.button)
            tryVerify(function() { return findChild(bar.button, "pttFloater").item === null })
            compare(Renders.plain(driver.lastSnack()),
                    Renders.plain("واکی‌تاکی: اتصال صدا هنوز آماده نشده. چند ثانیه صبر کنید و دوباره بزنید."))
        }

        function test_barStates() {
            driver.voiceStage("idle")
            var bar = makeBar()
            compare(bar.button.ptt.voice !== null, true)
            verify(!bar.badge.visible)
            Renders.check(test, bar, { width: 390, items: ["pttCircle"] })
            Renders.save(test, bar, "ptt-bar-idle")

            // Held and talking: the speaking pill and the rings.
            press(bar.button)
            tryVerify(function() { return bar.button.ptt.talking })
            tryVerify(function() { return floaterText(bar.button) === Renders.plain("در حال صحبت") })
            tryVerify(function() { return bar.button.ptt.level > 0.3 })
            Renders.check(test, bar, { items: ["pttRing0", "pttRing1", "pttRing2", "pulseDot0"] })
            compare(bar.button.Accessible.name, "در حال صحبت — رها کنید")
            Renders.save(test, bar, "ptt-bar-talking")
            release(bar.button)
            tryVerify(function() { return !bar.button.ptt.talking })
            compare(Renders.countShown(bar, "pttRing0"), 0)
        }

        function test_barConnecting() {
            driver.voiceStage("connecting")
            var bar = makeBar()
            press(bar.button)
            tryVerify(function() { return bar.button.ptt.voice.isConnecting })
            tryVerify(function() { return floaterText(bar.button) === Renders.plain("لطفاً صبر کنید…") })
            tryCompare(findChild(bar.button, "pttFloater").item, "opacity", 1)
            Renders.save(test, bar, "ptt-bar-connecting")
            release(bar.button)
            tryVerify(function() { return !bar.button.ptt.voice.isConnecting })
        }

        // Another member talks: the badge names them, the button waits and
        // ignores presses.
        function test_barBusy() {
            driver.voiceStage("busy")
            var bar = makeBar()
            tryVerify(function() { return bar.badge.visible })
            compare(Renders.plain(bar.badge.text), Renders.plain("سارا صحبت می‌کند"))
            verify(bar.button.ptt.busy)
            compare(bar.button.Accessible.name, "منتظر نوبت صحبت…")
            Renders.check(test, bar, { texts: ["سارا صحبت می‌کند"] })
            Renders.save(test, bar, "ptt-bar-busy")
            press(bar.button)
            verify(!bar.button.ptt.holding)
            compare(findChild(bar.button, "pttFloater").item, null)
            release(bar.button)
            compare(driver.voicePttStarts(), 0)
        }

        function test_overlayButton() {
            driver.voiceStage("idle")
            var overlay = createTemporaryObject(overlayComponent, host)
            Renders.check(test, overlay, { width: 150, height: 150, items: ["pttCircle"] })
            compare(findChild(overlay.button, "pttCircle").width, 56)
            Renders.save(test, overlay, "ptt-overlay-idle")
            press(overlay.button)
            tryVerify(function() { return overlay.button.ptt.talking })
            tryVerify(function() { return overlay.button.ptt.level > 0.3 })
            Renders.save(test, overlay, "ptt-overlay-talking")
            release(overlay.button)
        }

        function test_rings_data() {
            return [
                { tag: "level 0", level: 0, factors: [1.0264, 1.0408, 1.0552], border: 1.2 },
                { tag: "level 1", level: 1, factors: [1.22, 1.34, 1.46], border: 3.4 }
            ]
        }
        function test_rings(data) {
            var rings = createTemporaryObject(ringsComponent, host, { level: data.level })
            for (var i = 0; i < 3; ++i) {
                var ring = findChild(rings, "pttRing" + i)
                tryVerify(function() { return Math.abs(ring.width - 100 * data.factors[i]) < 1e-6 })
                tryVerify(function() { return Math.abs(ring.border.width - data.border) < 1e-6 })
            }
            rings.active = false
            compare(findChild(rings, "pttRing0"), null)
        }

        function test_pulseDots() {
            var dots = createTemporaryObject(dotsComponent, host, { t: 0.9 })
            fuzzyCompare(findChild(dots, "pulseDot0").scale, 0.955, 1e-9)
            fuzzyCompare(findChild(dots, "pulseDot1").scale, 0.595, 1e-9)
            fuzzyCompare(findChild(dots, "pulseDot2").scale, 0.685, 1e-9)
        }
    }
}
