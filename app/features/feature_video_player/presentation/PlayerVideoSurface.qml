import QtQuick
import Lunaveo

// The picture of the page's engine: the engine scales it by the aspect mode,
// then it is moved and scaled about its top-left corner by the zoom, clipped
// on black, and drawn through the colour filter. While the zoom and the
// colours are neutral neither the transform, the clip nor the filter is
// there, and the engine's picture is drawn directly.
Item {
    id: picture
    property var engine: null
    property var display: null
    readonly property alias surface: surface
    signal firstFrameDrawn()

    readonly property bool zoomed: display ? display.zoomed : false
    // Shader effects need a hardware scene graph; Qt's software one would
    // leave the filtered picture empty, so it shows the picture unfiltered.
    readonly property bool shadersAvailable: GraphicsInfo.shaderType === GraphicsInfo.RhiShader
    readonly property bool colorFiltered: display ? display.colorFiltered && shadersAvailable : false

    clip: zoomed
    layer.enabled: colorFiltered
    layer.effect: PlayerColorFilter {
        colorGain: picture.display ? picture.display.colorGain : Qt.matrix4x4()
        colorOffset: picture.display ? picture.display.colorOffset : Qt.vector4d(0, 0, 0, 0)
    }

    // The aspect mode is the engine's own scaling. The view's and the
    // picture's sizes matter to crop only; the writes wait until the view
    // has been built.
    readonly property int aspectMode: display ? display.aspectMode : 0
    readonly property string aspectInputs: {
        if (!engine || !display)
            return ""
        const crop = aspectMode === 3
        return aspectMode + (crop ? ":" + width + "x" + height + ":" + engine.videoHeight : "")
    }
    onAspectInputsChanged: if (aspectInputs !== "") Qt.callLater(picture.applyAspect)
    function applyAspect() {
        if (engine && display)
            PlayerViewHelpers.applyAspectMode(engine, aspectMode, width, height)
    }

    Scale {
        id: zoomScale
        xScale: picture.display ? picture.display.zoom : 1
        yScale: xScale
    }
    Translate {
        id: zoomShift
        x: picture.display ? picture.display.zoomOffset.x : 0
        y: picture.display ? picture.display.zoomOffset.y : 0
    }

    VideoSurface {
        id: surface
        objectName: "videoSurface"
        width: picture.width
        height: picture.height
        engine: picture.engine
        onFirstFrameDrawn: picture.firstFrameDrawn()
        transform: picture.zoomed ? [zoomScale, zoomShift] : []
    }
}
