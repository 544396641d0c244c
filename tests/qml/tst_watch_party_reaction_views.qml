import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The reaction bar over a float host, as the player overlay has them: a tap
// floats its emoji up from the button, a tap the bar's last-sent time throws
// out floats nothing.
Item {
    id: host
    width: 600
    height: 400

    Component {
        id: stageComponent
        WatchPartyReactionFloatHost {
            id: stage
            property alias bar: bar
            property var sent: []
            width: 600
            height: 400
            Rectangle { anchors.fill: parent; color: "#101014" }
            WatchPartyQuickReactionBar {
                id: bar
                objectName: "stageReactionBar"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                width: implicitWidth
                height: implicitHeight
                onReaction: (emoji, origin) => {
                    stage.sent.push(emoji)
                    WatchPartyReactions.floatFrom(bar, emoji, origin)
                }
            }
        }
    }

    TestCase {
        id: test
        name: "WatchPartyReactionViews"
        when: windowShown

        function init() {
            driver.reset()
        }
        function buttons(bar) {
            var found = []
            function walk(item) {
                if (item.objectName === "reactionButton")
                    found.push(item)
                for (var i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(bar)
            return found
        }

        // The float starts at the button's centre and rises; caught mid-flight.
        function test_floatRises() {
            var stage = createTemporaryObject(stageComponent, host)
            waitForRendering(stage)
            var fire = buttons(stage.bar)[2]
            var centre = fire.mapToItem(stage, fire.width / 2, fire.height / 2)
            mouseClick(fire)
            compare(stage.sent, [WatchPartyReactions.emojis[2]])
            compare(stage.floatCount, 1)
            var flying = findChild(stage, "reactionFloat")
            verify(flying)
            tryVerify(function() { return flying.y < centre.y - 18 - 60 }, 3000, "the float rises")
            verify(flying.opacity > 0)
            Renders.save(test, stage, "party-reaction-float")
            tryVerify(function() { return stage.floatCount === 0 }, 5000, "the float removes itself")
        }

        // Within 300 ms of the last reaction sent the buttons do nothing.
        function test_throttledTapDoesNothing() {
            var stage = createTemporaryObject(stageComponent, host)
            waitForRendering(stage)
            stage.bar.lastSentAt = WatchPartyReactions.nowMs()
            mouseClick(buttons(stage.bar)[0])
            compare(stage.sent.length, 0)
            compare(stage.floatCount, 0)
        }
    }
}
