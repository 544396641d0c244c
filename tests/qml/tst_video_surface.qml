import QtQuick
import QtTest
import Lunaveo

Item {
    id: host
    width: 160
    height: 90

    Component {
        id: surfaceComponent
        VideoSurface { anchors.fill: parent }
    }

    TestCase {
        name: "VideoSurface"
        when: windowShown

        // Without an engine the surface still draws: opaque black, in
        // software under the offscreen platform.
        function test_drawsBlackWithoutAnEngine() {
            var surface = createTemporaryObject(surfaceComponent, host)
            verify(surface.engine === null)
            tryCompare(surface, "renderPath", "software", 2000)
            compare(surface.framesDrawn, 0)
            var image = grabImage(surface)
            compare(image.width, 160)
            var pixel = image.pixel(80, 45)
            compare(pixel.a, 1)
            compare(pixel.r + pixel.g + pixel.b, 0)
        }
    }
}
