import QtQuick
import QtTest
import Lunaveo

// The views over the player's picture with scripted controllers: what a
// Persian viewer sees, right to left, with the seek bar, the progress line
// and the transport left to right.
Item {
    id: host
    width: 1280
    height: 800

    Component {
        id: frameComponent
        Rectangle {
            id: frame
            property alias stack: stack
            property alias hud: hud
            property alias drop: drop
            property alias engine: engine
            property alias overlay: overlay
            property alias display: display
            property alias session: session
            property alias player: player
            width: host.width
            height: host.height
            // A stand-in for the picture.
            gradient: Gradient {
                GradientStop { position: 0; color: "#2b3a4a" }
                GradientStop { position: 1; color: "#11161c" }
            }

            QtObject {
                id: engine
                property real position: 1520000
                property real duration: 2700000
                property real bufferEnd: 1800000
                property bool playing: true
                property bool buffering: false
                property string subtitleText: "سلام، حال شما چطور است؟"
            }
            QtObject {
                id: player
                property string titleText: "شبهای کاروانسرا"
                property bool episodePanelOpen: false
                property bool hasEpisodes: true
                property bool canPlayPrevious: true
                property bool canPlayNext: true
                property bool isDesktopFullscreen: false
                property bool showResumeButton: false
                property int resumeTargetSec: 3725
                property bool settingsPanelAvailable: false
                property var seeks: []
                function commitSeek(ms) { seeks.push(ms) }
                function skipBy(s) {}
                function togglePlayPause() {}
                function toggleFullscreen() {}
                function toggleEpisodes() {}
                function togglePip() {}
                function openSettings() {}
                function playNextEpisode() {}
                function playPreviousEpisode() {}
                function cancelAutoNext() {}
                function replay() {}
                function resumePlayback() {}
                function hideResumeButton() { showResumeButton = false }
            }
            QtObject {
                id: overlay
                property bool controlsVisible: true
                property bool holdSpeedVisible: false
                property real holdSpeedRate: 2
                property int hudType: 0
                property real hudValue: 0
                property string hudLabel: ""
                property string hudSeekFrom: ""
                property string hudSeekTo: ""
                property string hudSeekDelta: ""
                property bool dragging: false
                function showControlsBriefly() { controlsVisible = true }
                function hideControls() { controlsVisible = false }
                function setSeekDragging(on) { dragging = on }
            }
            QtObject {
                id: display
                property bool controlsLocked: false
                function toggleControlsLock() { controlsLocked = !controlsLocked }
            }
            QtObject {
                id: session
                property bool autoNextVisible: false
                property int autoNextSeconds: 5
            }
            QtObject {
                id: settings
                property bool subtitleEnabled: true
                property int skipSeconds: 10
                property real subtitleVerticalPosition: 0.12
                property real subtitleFontSize: 22
                property color subtitleColor: "white"
                property bool subtitleBackgroundDark: true
                property bool subtitleShadow: true
                property bool subtitleForceRtl: false
            }

            PlayerSubtitleOverlay {
                anchors.fill: parent
                engine: engine
                settings: settings
            }
            PlayerGestureHud {
                id: hud
                anchors.fill: parent
                overlay: overlay
            }
            PlayerOverlayStack {
                id: stack
                anchors.fill: parent
                player: player
                engine: engine
                overlay: overlay
                display: display
                session: session
                settings: settings
            }
            PlayerDesktopDropLayer {
                id: drop
                anchors.fill: parent
            }
        }
    }

    TestCase {
        name: "PlayerViews"
        when: windowShown

        function saveRender(item, name) {
            if (driver.renderDir.length === 0)
                return
            waitForRendering(item)
            grabImage(item).save(driver.renderDir + "/player-" + name + "-" + item.width + "x" + item.height + ".png")
        }
        function textItem(root, text) {
            for (var i = 0; i < root.children.length; ++i) {
                var child = root.children[i]
                if (child.text === text && child.visible)
                    return child
                var found = textItem(child, text)
                if (found)
                    return found
            }
            return null
        }
        function makeFrame() {
            var frame = createTemporaryObject(frameComponent, host)
            verify(frame)
            waitForRendering(frame)
            return frame
        }

        // The seek bar reads left to right under the mirrored layout: the
        // elapsed time on the left, the duration on the right; a press and
        // release seeks once, where it was released.
        function test_seekBar() {
            var frame = makeFrame()
            var elapsed = textItem(frame.stack, "25:20")
            var total = textItem(frame.stack, "45:00")
            verify(elapsed && total)
            verify(elapsed.mapToItem(frame, 0, 0).x < total.mapToItem(frame, 0, 0).x)
            var thumb = findChild(frame.stack, "seekThumb")
            verify(thumb)
            var track = thumb.parent
            var at = track.mapToItem(frame, 7 + (track.width - 14) * 0.5, track.height / 2)
            mousePress(frame, at.x, at.y)
            mouseRelease(frame, at.x, at.y)
            compare(frame.player.seeks.length, 1)
            fuzzyCompare(frame.player.seeks[0], 1350000, 3000)
            compare(frame.overlay.dragging, false)
            saveRender(frame, "controls")
        }

        // The title reads from the right edge, the back arrow right of it.
        function test_topBarRightToLeft() {
            var frame = makeFrame()
            var title = textItem(frame.stack, "شبهای کاروانسرا")
            verify(title)
            compare(title.effectiveHorizontalAlignment, Text.AlignRight)
            verify(title.mapToItem(frame, title.width, 0).x > frame.width - 80)
        }

        // Locked: only the unlock pill, in the top-left corner; its tap
        // unlocks and shows the controls.
        function test_lockedPill() {
            var frame = makeFrame()
            frame.display.controlsLocked = true
            var pill = textItem(frame.stack, "باز کردن قفل")
            verify(pill)
            verify(pill.mapToItem(frame, 0, 0).x < frame.width / 2)
            tryVerify(function() { return textItem(frame.stack, "45:00") === null })
            saveRender(frame, "locked")
            frame.overlay.controlsVisible = false
            var at = pill.mapToItem(frame, pill.width / 2, pill.height / 2)
            mouseClick(frame, at.x, at.y)
            compare(frame.display.controlsLocked, false)
            compare(frame.overlay.controlsVisible, true)
        }

        function test_endScreen() {
            var frame = makeFrame()
            frame.session.autoNextVisible = true
            frame.session.autoNextSeconds = 3
            verify(textItem(frame.stack, "قسمت بعدی تا 3 ثانیه دیگر پخش میشود"))
            saveRender(frame, "end-screen")
        }

        // The banner wins over the feedback panel.
        function test_holdSpeedBanner() {
            var frame = makeFrame()
            frame.overlay.controlsVisible = false
            frame.overlay.hudType = 1
            frame.overlay.hudValue = 0.5
            verify(textItem(frame.hud, "50%"))
            frame.overlay.holdSpeedVisible = true
            frame.overlay.holdSpeedRate = 2
            verify(textItem(frame.hud, "2x"))
            compare(textItem(frame.hud, "50%"), null)
            saveRender(frame, "hold-speed")
        }

        function test_resumePrompt() {
            var frame = makeFrame()
            frame.player.showResumeButton = true
            tryVerify(function() { return textItem(frame.stack, "01:02:05") !== null })
            saveRender(frame, "resume")
        }

        function test_dropHint() {
            var frame = makeFrame()
            frame.drop.dragging = true
            verify(textItem(frame.drop, "فایل زیرنویس را اینجا رها کنید"))
            saveRender(frame, "drop-hint")
            frame.drop.dragging = false
            compare(textItem(frame.drop, "فایل زیرنویس را اینجا رها کنید"), null)
        }
    }
}
