import QtQuick

// The picture's colour filter: every pixel of `source` through the 4 × 4
// `colorGain` plus `colorOffset` (colours in 0..1), as the display controller
// gives them. Used as an item's layer effect, which hands it the item as
// `source`.
ShaderEffect {
    objectName: "colorFilter"
    property variant source
    property matrix4x4 colorGain
    property vector4d colorOffset
    vertexShader: "qrc:/shaders/player_color_filter.vert.qsb"
    fragmentShader: "qrc:/shaders/player_color_filter.frag.qsb"
}
