import QtQuick
import Lunaveo

// Reactions float over whatever this host holds (its default children).
// The host made last is the one received reactions float on.
Item {
    id: host
    default property alias content: contentLayer.data
    readonly property WatchPartyReactionFloatHostState floatHostState: floatState
    readonly property int floatCount: floatState.count

    WatchPartyReactionFloatHostState {
        id: floatState
        stack: host
    }

    Item {
        id: contentLayer
        anchors.fill: parent
    }

    // Above the content, never clipped, never taking a touch.
    Repeater {
        model: floatState
        delegate: Item {
            id: flying
            required property int floatId
            required property string emoji
            required property real startX
            required property real startY
            objectName: "reactionFloat"
            x: flight.left
            y: flight.top
            width: 36
            height: 36
            z: 1000
            scale: flight.scale
            rotation: flight.rotationDegrees
            opacity: flight.opacity
            transformOrigin: Item.Center

            MeetStyleReactionFloatState {
                id: flight
                emoji: flying.emoji
                start: Qt.point(flying.startX, flying.startY)
                screenHeight: host.Window.height > 0 ? host.Window.height : host.height
            }
            WatchPartyEmojiText {
                anchors.centerIn: parent
                text: flight.shownEmoji
                size: 36
                shadow: true
            }
            NumberAnimation {
                running: true
                target: flight
                property: "progress"
                from: 0
                to: 1
                duration: flight.durationMs
                onFinished: floatState.remove(flying.floatId)
            }
        }
    }
}
