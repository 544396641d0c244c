import QtQuick
import QtTest
import Lunaveo

// The player's settings panel over a player page's core (the scriptable
// engine): its page stack and header, the keys it keeps from the player,
// and a render of every page at the two panel widths.
Item {
    id: host
    width: 420
    height: 760

    // The player page's keys, as the page would take them.
    property int playerKeys: 0
    Keys.onPressed: (event) => { ++playerKeys; event.accepted = true }
    focus: true

    Component {
        id: panelComponent
        PlayerSettingsSidePanel {
            width: 380
            height: 720
        }
    }

    TestCase {
        name: "PlayerSettingsViews"
        when: windowShown

        property var world: null

        function init() {
            world = driver.playerSettingsWorld()
            host.playerKeys = 0
            host.forceActiveFocus()
        }
        function cleanup() {
            world = null
            driver.endPlayerSettingsWorld()
        }
        function openPanel(route, width) {
            world.open(route)
            const panel = createTemporaryObject(panelComponent, host, { player: world.player, width: width || 380 })
            verify(panel)
            tryVerify(() => findChild(panel, "settingsTitle") !== null)
            return panel
        }
        function title(panel) { return findChild(panel, "settingsTitle").text }
        function back(panel) { return findChild(panel, "settingsBack") }
        function tap(panel, name) {
            const item = findChild(panel, name)
            verify(item, name)
            tryVerify(() => item.visible && item.width > 0)
            mouseClick(item)
        }
        function saveRender(panel, name) {
            if (driver.renderDir.length === 0)
                return
            waitForRendering(panel)
            grabImage(panel).save(driver.renderDir + "/player-settings-" + name + "-" + panel.width + ".png")
        }

        // From the hub: subtitles, then the tools; back shows on both, and
        // two backs return to the hub without it. The pages change through
        // the panel's own stack.
        function test_stackAndHeader() {
            const panel = openPanel(PlayerSettingsRoutes.Route.hub)
            compare(title(panel), "تنظیمات")
            verify(!back(panel).visible)
            tap(panel, "hubEntry-" + PlayerSettingsRoutes.Route.subtitle)
            tryCompare(findChild(panel, "settingsTitle"), "text", "زیرنویس")
            verify(back(panel).visible)
            const state = findChild(panel, "player-settings-" + world.player.settingsOpenCount).state_
            state._push(PlayerSettingsRoutes.Route.subtitleTools)
            tryCompare(findChild(panel, "settingsTitle"), "text", "تنظیمات زیرنویس")
            verify(back(panel).visible)
            mouseClick(back(panel))
            mouseClick(back(panel))
            tryCompare(findChild(panel, "settingsTitle"), "text", "تنظیمات")
            verify(!back(panel).visible)
            // The header's close ends the panel.
            mouseClick(findChild(panel, "settingsClose"))
            verify(!world.player.settingsPanelOpen)
        }

        // The hub's picture entry reads "پیش‌فرض" again after the reset.
        function test_adjustmentsReset() {
            world.display.setContrast(1.6)
            const panel = openPanel(PlayerSettingsRoutes.Route.videoAdjustments)
            tap(panel, "adjustmentsReset")
            compare(world.display.contrast, 1)
            const hub = openPanel(PlayerSettingsRoutes.Route.hub)
            const entry = findChild(hub, "hubEntry-" + PlayerSettingsRoutes.Route.videoAdjustments)
            compare(findChild(entry, "tileValue").text, "پیش‌فرض")
        }

        // While the note field or a slider has the focus, keys stay in the
        // panel: a space typed into the note never reaches the player.
        function test_keysStayInThePanel() {
            let panel = openPanel(PlayerSettingsRoutes.Route.report)
            const note = findChild(panel, "reportNote")
            tryVerify(() => note.visible && note.width > 0)
            mouseClick(note)
            verify(note.activeFocus)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_A)
            compare(note.text, " a")
            compare(host.playerKeys, 0)

            panel = openPanel(PlayerSettingsRoutes.Route.subtitleSync)
            const slider = findChild(panel, "syncSlider")
            tryVerify(() => slider.visible && slider.width > 0)
            slider.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Right)
            compare(host.playerKeys, 0)
            // Escape closes the panel.
            keyClick(Qt.Key_Escape)
            verify(!world.player.settingsPanelOpen)
        }

        // Right to left: the hub's titles start at the panel's right edge.
        function test_rightToLeft() {
            const panel = openPanel(PlayerSettingsRoutes.Route.hub)
            const titleText = findChild(panel, "settingsTitle")
            verify(titleText.mapToItem(panel, titleText.width, 0).x > panel.width - 80)
            compare(titleText.effectiveHorizontalAlignment, Text.AlignRight)
        }

        function test_renders_data() {
            return [
                { tag: "hub", route: PlayerSettingsRoutes.Route.hub },
                { tag: "quality", route: PlayerSettingsRoutes.Route.quality },
                { tag: "speed", route: PlayerSettingsRoutes.Route.speed },
                { tag: "speed-premium", route: PlayerSettingsRoutes.Route.speed, premium: true },
                { tag: "subtitle", route: PlayerSettingsRoutes.Route.subtitle, external: true },
                { tag: "tools", route: PlayerSettingsRoutes.Route.subtitleTools, external: true },
                { tag: "sync", route: PlayerSettingsRoutes.Route.subtitleSync },
                { tag: "style", route: PlayerSettingsRoutes.Route.subtitleStyle },
                { tag: "encoding", route: PlayerSettingsRoutes.Route.subtitleEncoding },
                { tag: "audio", route: PlayerSettingsRoutes.Route.audio },
                { tag: "aspect", route: PlayerSettingsRoutes.Route.aspectRatio },
                { tag: "adjustments", route: PlayerSettingsRoutes.Route.videoAdjustments },
                { tag: "performance", route: PlayerSettingsRoutes.Route.performance },
                { tag: "report", route: PlayerSettingsRoutes.Route.report },
            ]
        }
        function test_renders(data) {
            world.setPremium(data.premium === true)
            world.reportDemoTracks()
            world.offerQualities()
            if (data.external)
                world.recordExternalSubtitle("caravanserai.fa.srt", "/tmp/caravanserai.fa.srt")
            world.settings.adjustSubtitleSync(1.5)
            for (const width of [380, 300]) {
                const panel = openPanel(data.route, width)
                verify(findChild(panel, "settingsTitle").text.length > 0)
                saveRender(panel, data.tag)
                panel.destroy()
            }
        }
    }
}
