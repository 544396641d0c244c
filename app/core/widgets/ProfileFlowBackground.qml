import QtQuick
import Lunaveo

// The dark backdrop of the profile pages: near-black with a red glow rising
// from the bottom edge. The content goes over it and fills it.
Rectangle {
    id: backdrop
    default property alias content: holder.data
    color: "#0A0A0A"
    clip: true

    // The glow: 280 high, 80 beyond each side and 120 below the bottom, a
    // radial gradient from its top centre whose radius is 1.2 times the
    // glow's shorter side (its height), so it stays a glow in the middle
    // instead of a band across the whole width.
    Item {
        objectName: "profileGlow"
        x: -80
        width: backdrop.width + 160
        height: 280
        y: backdrop.height - height + 120
        Canvas {
            id: glow
            anchors.fill: parent
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const radius = 1.2 * Math.min(width, height)
                const g = ctx.createRadialGradient(width / 2, 0, 0, width / 2, 0, radius)
                const accent = Theme.accent
                g.addColorStop(0, Qt.rgba(accent.r, accent.g, accent.b, 0.45))
                g.addColorStop(0.5, Qt.rgba(accent.r, accent.g, accent.b, 0.08))
                g.addColorStop(1, Qt.rgba(accent.r, accent.g, accent.b, 0))
                ctx.fillStyle = g
                ctx.fillRect(0, 0, width, height)
                // The glow rises softly: its top edge fades in.
                const fade = ctx.createLinearGradient(0, 0, 0, height)
                fade.addColorStop(0, Qt.rgba(0, 0, 0, 0))
                fade.addColorStop(0.45, Qt.rgba(0, 0, 0, 1))
                ctx.globalCompositeOperation = "destination-in"
                ctx.fillStyle = fade
                ctx.fillRect(0, 0, width, height)
                ctx.globalCompositeOperation = "source-over"
            }
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
