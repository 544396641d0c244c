import QtQuick

// Two grey strips peeking above a card's top edge, the look of a stack of
// episodes; the card is drawn on top and nothing is clipped.
Item {
    id: effect
    default property alias content: holder.data
    property real radius: 11
    // Off: the content alone.
    property bool active: true

    Repeater {
        model: effect.active ? [2, 1] : []
        Rectangle {
            objectName: "seriesStrip"
            required property int modelData
            x: 3 * modelData
            y: -4 * modelData
            width: effect.width - 6 * modelData
            // Rounded at the top only: the lower half hides under the card.
            height: 6 + Math.max(0, effect.radius - 2)
            radius: Math.max(0, effect.radius - 2)
            color: "#757575"
            opacity: 1 - 0.25 * modelData
        }
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
