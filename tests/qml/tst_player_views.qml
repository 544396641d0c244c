import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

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
            property alias skip: skip
            property int backs: 0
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
                property bool showEpisodesEntry: true
                property bool episodesOffered: true
                property bool canPlayPrevious: true
                property bool canPlayNext: true
                property bool isDesktopFullscreen: false
                property bool showResumeButton: false
                property int resumeTargetSec: 3725
                property bool showNextEpisodeButton: false
                property string nextEpisodeTitle: "قسمت ۴: بازگشت به کاروانسرا"
                property int nextPlayed: 0
                property int skips: 0
                property bool settingsPanelAvailable: false
                property var seeks: []
                function commitSeek(ms) { seeks.push(ms) }
                function skipBy(s) {}
                function togglePlayPause() {}
                function toggleFullscreen() {}
                function toggleEpisodes() {}
                property int pips: 0
                property int settingsOpened: 0
                function togglePip() { ++pips }
                function openSettings() { ++settingsOpened }
                function playNextEpisode() { ++nextPlayed }
                function playPreviousEpisode() {}
                property int cancels: 0
                function cancelAutoNext() { ++cancels }
                function replay() {}
                property int resumes: 0
                property int resumeHides: 0
                function resumePlayback() { ++resumes; showResumeButton = false }
                function hideResumeButton() { ++resumeHides; showResumeButton = false }
                function hideNextEpisodeButton() { showNextEpisodeButton = false }
                function skipIntroOrRecap() { ++skips; skip.showSkipIntro = false }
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
                id: skip
                property bool showSkipIntro: false
                property bool showSkipRecap: false
            }
            QtObject {
                id: session
                property bool weakNetwork: false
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
                skip: skip
                onBack: ++frame.backs
            }
            PlayerDesktopDropLayer {
                id: drop
                anchors.fill: parent
            }
        }
    }

    Component {
        id: pickerComponent
        Item {
            property alias picker: picker
            property alias overlay: overlay
            property var chosen: []
            property int footers: 0
            width: host.width
            height: host.height
            QtObject {
                id: overlay
                property int shown: 0
                function showControlsBriefly() { ++shown }
            }
            PlayerQuickPicker {
                id: picker
                x: 600
                y: 700
                icon: "hd"
                tooltip: "کیفیت: 720p"
                title: "کیفیت"
                options: ListModel {
                    ListElement { value: "Auto"; label: "Auto"; subtitle: "بهترین کیفیت بر اساس اتصال" }
                    ListElement { value: "720p"; label: "720p"; subtitle: "" }
                }
                selected: "720p"
                overlay: overlay
                onOptionSelected: (value) => parent.chosen.push([value, picker.open])
                onFooter: ++parent.footers
            }
        }
    }

    Component {
        id: episodesComponent
        PlayerEpisodesPanel {
            id: panel
            property var played: []
            width: 340
            height: 400
            currentIndex: 20
            entries: ListModel { id: rows }
            Component.onCompleted: {
                for (var s = 0; s < 3; ++s) {
                    rows.append({ isHeader: true, title: "فصل " + (s + 1), episodeCount: 10, flatIndex: -1 })
                    for (var k = 0; k < 10; ++k)
                        rows.append({ isHeader: false, title: "قسمت " + (k + 1), episodeCount: 0, flatIndex: s * 10 + k })
                }
            }
            onPlay: (index) => played.push(index)
        }
    }

    TestCase {
        id: testCase
        name: "PlayerViews"
        when: windowShown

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
            Renders.save(testCase, frame, "player-controls")
        }

        // The title reads from the right edge, the back arrow right of it.
        function test_topBarRightToLeft() {
            var frame = makeFrame()
            var title = textItem(frame.stack, "شبهای کاروانسرا")
            verify(title)
            compare(title.effectiveHorizontalAlignment, Text.AlignRight)
            verify(title.mapToItem(frame, title.width, 0).x > frame.width - 80)
        }

        // Each top-bar button answers a click on the middle of its glyph as
        // drawn; the back arrow, drawn mirrored, stays at the right edge.
        function test_topBarButtonsAnswerWhereDrawn() {
            var frame = makeFrame()
            frame.player.settingsPanelAvailable = true
            var bar = findChild(frame.stack, "playerTopBar")
            verify(bar)
            waitForRendering(frame)
            var glyphs = {}
            var collect = function(item) {
                for (var i = 0; i < item.children.length; ++i) {
                    var child = item.children[i]
                    if (child.objectName === "playerIconGlyph" && child.visible)
                        glyphs[child.name] = child
                    collect(child)
                }
            }
            collect(bar)
            var centre = function(name) {
                var glyph = glyphs[name]
                verify(glyph, name)
                return glyph.mapToItem(frame, glyph.width / 2, glyph.height / 2)
            }
            var back = centre("arrow_back")
            verify(back.x > frame.width - 56 && back.x < frame.width - 12, "back arrow at " + back.x)
            mouseClick(frame, back.x, back.y)
            compare(frame.backs, 1)
            var pip = centre("picture_in_picture_alt")
            mouseClick(frame, pip.x, pip.y)
            compare(frame.player.pips, 1)
            var gear = centre("settings")
            mouseClick(frame, gear.x, gear.y)
            compare(frame.player.settingsOpened, 1)
            var lock = centre("lock")
            mouseClick(frame, lock.x, lock.y)
            compare(frame.display.controlsLocked, true)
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
            Renders.save(testCase, frame, "player-locked")
            frame.overlay.controlsVisible = false
            var at = pill.mapToItem(frame, pill.width / 2, pill.height / 2)
            mouseClick(frame, at.x, at.y)
            compare(frame.display.controlsLocked, false)
            compare(frame.overlay.controlsVisible, true)
        }

        // With a next title: the countdown line, the title and its two
        // buttons; without one: only "end of watching". The replay and
        // details chips in both.
        function test_endScreen_data() {
            return [
                { tag: "next", nextTitle: "قسمت ۴: بازگشت به کاروانسرا", shown: ["قسمت بعدی تا 3 ثانیه دیگر پخش می‌شود", "قسمت ۴: بازگشت به کاروانسرا", "پخش حالا", "لغو"], hidden: ["پایان تماشا"] },
                { tag: "no next title", nextTitle: "", shown: ["پایان تماشا"], hidden: ["قسمت بعدی تا 3 ثانیه دیگر پخش می‌شود", "پخش حالا", "لغو"] },
            ]
        }
        function test_endScreen(data) {
            var frame = makeFrame()
            frame.player.nextEpisodeTitle = data.nextTitle
            frame.overlay.controlsVisible = false
            frame.session.autoNextVisible = true
            frame.session.autoNextSeconds = 3
            var screen = findChild(frame.stack, "endScreen")
            verify(screen && screen.visible)
            for (var i = 0; i < data.shown.length; ++i)
                verify(textItem(screen, data.shown[i]), data.shown[i])
            for (var k = 0; k < data.hidden.length; ++k)
                compare(textItem(screen, data.hidden[k]), null, data.hidden[k])
            verify(textItem(screen, "تکرار") && textItem(screen, "جزئیات"))
            compare(findChild(screen, "endScreenPoster").visible, false)
            Renders.save(testCase, frame, "player-end-screen-" + (data.nextTitle.length > 0 ? "next" : "last"))
            if (data.nextTitle.length === 0)
                return
            // The controls brought up by the pointer stay beneath it: its
            // buttons take their own taps, not the transport's.
            frame.overlay.controlsVisible = true
            tryVerify(function() { return findChild(frame.stack, "playerTitle").visible })
            var cancel = textItem(screen, "لغو")
            mouseClick(cancel)
            compare(frame.player.cancels, 1)
            // The start of "play now", where the transport's play button
            // stands in the middle of the picture.
            var play = textItem(screen, "پخش حالا")
            var at = play.mapToItem(frame, 4, play.height / 2)
            mouseClick(frame, at.x, at.y)
            compare(frame.player.nextPlayed, 1)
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
            Renders.save(testCase, frame, "player-hold-speed")
        }

        // The card resumes when tapped; its close control dismisses it
        // without resuming; the line along its bottom fills while it waits.
        function test_resumePrompt() {
            var frame = makeFrame()
            frame.player.showResumeButton = true
            tryVerify(function() { return textItem(frame.stack, "01:02:05") !== null })
            var progress = findChild(frame.stack, "resumeProgress")
            tryVerify(function() { return progress.width > 0 })
            Renders.save(testCase, frame, "player-resume")
            mouseClick(findChild(frame.stack, "resumeClose"))
            compare(frame.player.resumeHides, 1)
            compare(frame.player.resumes, 0)
            frame.player.showResumeButton = true
            tryVerify(function() { return findChild(frame.stack, "resumeArea") !== null })
            mouseClick(findChild(frame.stack, "resumeArea"), 60, 30)
            compare(frame.player.resumes, 1)
            compare(frame.player.resumeHides, 1)
        }

        function test_dropHint() {
            var frame = makeFrame()
            frame.drop.dragging = true
            verify(textItem(frame.drop, "فایل زیرنویس را اینجا رها کنید"))
            Renders.save(testCase, frame, "player-drop-hint")
            frame.drop.dragging = false
            compare(textItem(frame.drop, "فایل زیرنویس را اینجا رها کنید"), null)
        }

        // The picker lists found on the window's overlay.
        function pickerPanels() {
            var found = []
            function walk(item) {
                for (var i = 0; i < item.children.length; ++i) {
                    var child = item.children[i]
                    if (child.objectName === "quickPickerPanel" && child.visible)
                        found.push(child)
                    walk(child)
                }
            }
            walk(host.parent)
            return found
        }

        // One list per picker: a second opening while it is open opens
        // nothing. The list stands centred over the button, 8 above it;
        // a choice closes it first and then reports the value.
        function test_quickPickerOpensOnce() {
            var frame = createTemporaryObject(pickerComponent, host)
            waitForRendering(frame)
            mouseClick(frame.picker)
            tryCompare(frame.picker, "open", true)
            verify(!frame.picker._openPicker())
            tryVerify(function() { return pickerPanels().length === 1 })
            compare(frame.overlay.shown, 1)
            var panel = pickerPanels()[0]
            var at = panel.mapToItem(null, 0, 0)
            compare(panel.width, 260)
            fuzzyCompare(at.x, 620 - 130, 0.5)
            fuzzyCompare(at.y + panel.height, 700 - 8, 0.5)
            verify(textItem(panel, "بهترین کیفیت بر اساس اتصال"))
            // Pictured once it has faded in.
            tryVerify(function() {
                var shown = 1
                for (var at = panel; at; at = at.parent)
                    shown *= at.opacity
                return shown === 1
            })
            Renders.save(testCase, host.parent, "player-quality-picker")
            var auto = textItem(panel, "Auto")
            mouseClick(auto)
            tryCompare(frame.picker, "open", false)
            compare(frame.chosen.length, 1)
            compare(frame.chosen[0][0], "Auto")
            compare(frame.chosen[0][1], false)
            compare(frame.overlay.shown, 2)
            tryVerify(function() { return pickerPanels().length === 0 })
        }

        // An empty list says so; the close button only closes, the footer
        // row is the way to its action.
        function test_quickPickerEmptyAndFooter() {
            var frame = createTemporaryObject(pickerComponent, host)
            frame.picker.options = []
            frame.picker.footerLabel = "تنظیمات زیرنویس"
            waitForRendering(frame)
            verify(frame.picker._openPicker())
            tryVerify(function() { return pickerPanels().length === 1 })
            var panel = pickerPanels()[0]
            verify(textItem(panel, "گزینه‌ای موجود نیست"))
            var close = null
            function findClose(item) {
                for (var i = 0; i < item.children.length && !close; ++i) {
                    if (item.children[i].tooltip === "بستن")
                        close = item.children[i]
                    else
                        findClose(item.children[i])
                }
            }
            findClose(panel)
            verify(close)
            mouseClick(close)
            tryCompare(frame.picker, "open", false)
            compare(frame.footers, 0)
            compare(frame.chosen.length, 0)
            verify(frame.picker._openPicker())
            tryVerify(function() { return pickerPanels().length === 1 })
            mouseClick(findChild(pickerPanels()[0], "quickPickerFooter"))
            tryCompare(frame.picker, "open", false)
            compare(frame.footers, 1)
        }

        // The playing row stands at a fifth of the list's height, tinted with
        // its badge; a switch shows the spinner; a tap plays that episode.
        function test_episodesPanel() {
            var panel = createTemporaryObject(episodesComponent, host)
            waitForRendering(panel)
            var scroll = findChild(panel, "episodesScroll")
            var badge = null
            tryVerify(function() { badge = textItem(panel, "در حال پخش"); return badge !== null })
            var row = badge.parent.parent
            tryVerify(function() { return Math.abs(row.mapToItem(scroll, 0, 0).y - scroll.height * 0.2) < 1 })
            Renders.save(testCase, panel, "player-episodes-panel")
            var spinner = findChild(row, "switchingSpinner")
            verify(spinner && !spinner.visible)
            panel.switching = true
            verify(spinner.visible)
            panel.switching = false
            panel.currentIndex = 25
            tryVerify(function() {
                var b = textItem(panel, "در حال پخش")
                return b && Math.abs(b.parent.parent.mapToItem(scroll, 0, 0).y - scroll.height * 0.2) < 1
            })
            panel.width = 300
            panel.height = 600
            panel.currentIndex = 14
            tryVerify(function() {
                var b = textItem(panel, "در حال پخش")
                return b && Math.abs(b.parent.parent.mapToItem(scroll, 0, 0).y - scroll.height * 0.2) < 1
            })
            Renders.save(testCase, panel, "player-episodes-panel")
            var title = textItem(panel, "فصل 1")
            verify(title)
            compare(title.effectiveHorizontalAlignment, Text.AlignRight)
            panel.currentIndex = 0
            tryCompare(scroll, "contentY", 0)
            var second = textItem(panel, "قسمت 2")
            mouseClick(second)
            compare(panel.played, [1])
        }

        // The skip chip 24 from the left and 120 above the bottom, the
        // next-episode prompt 16 and 100, whatever the reading direction;
        // the lock removes both.
        function test_chipAndPrompts() {
            var frame = makeFrame()
            frame.skip.showSkipIntro = true
            frame.player.showNextEpisodeButton = true
            var chip = findChild(frame.stack, "skipChip")
            verify(chip && chip.visible)
            compare(chip.label, "رد کردن تیتراژ")
            var at = chip.mapToItem(frame, 0, chip.height)
            compare(at.x, 24)
            compare(frame.height - at.y, 120)
            var caption = null
            tryVerify(function() { caption = textItem(frame.stack, "پخش خودکار در 10 ثانیه"); return caption !== null })
            var prompt = findChild(frame.stack, "nextEpisodePrompt")
            var corner = prompt.mapToItem(frame, 0, prompt.height)
            compare(corner.x, 16)
            compare(frame.height - corner.y, 100)
            tryCompare(prompt.item, "opacity", 1)
            frame.skip.showSkipIntro = false
            Renders.save(testCase, frame, "player-next-episode")
            frame.skip.showSkipIntro = true
            frame.display.controlsLocked = true
            verify(!chip.visible)
            verify(!prompt.visible)
            frame.display.controlsLocked = false
            mouseClick(chip)
            compare(frame.player.skips, 1)
            verify(!chip.visible)
        }

        // The prompt's close button closes it without playing; its play
        // button plays the next episode.
        function test_nextEpisodeButtons() {
            var frame = makeFrame()
            frame.player.showNextEpisodeButton = true
            var play = null
            tryVerify(function() { play = textItem(frame.stack, "پخش قسمت بعدی"); return play !== null })
            mouseClick(play)
            compare(frame.player.nextPlayed, 1)
            var prompt = findChild(frame.stack, "nextEpisodePrompt")
            var close = null
            function findClose(item) {
                for (var i = 0; i < item.children.length && !close; ++i) {
                    if (item.children[i].tooltip === "بستن")
                        close = item.children[i]
                    else
                        findClose(item.children[i])
                }
            }
            findClose(prompt)
            verify(close)
            mouseClick(close)
            compare(frame.player.showNextEpisodeButton, false)
            compare(frame.player.nextPlayed, 1)
        }

        function test_networkBanner() {
            var frame = makeFrame()
            var banner = findChild(frame.stack, "networkBanner")
            verify(!banner.visible)
            frame.session.weakNetwork = true
            verify(banner.visible)
            compare(banner.mapToItem(frame, 0, 0).x, 16)
            compare(banner.width, frame.width - 32)
        }
    }
}
