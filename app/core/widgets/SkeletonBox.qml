import QtQuick

// One placeholder block of a skeleton: white, recoloured by the shimmer
// around it. A width of Infinity fills the width available.
Rectangle {
    property real boxWidth: 100
    property real boxHeight: 12
    width: boxWidth === Infinity && parent ? parent.width : boxWidth
    height: boxHeight
    color: "white"
}
