import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

Item {
    id: host
    width: 1280
    height: 800

    Component {
        id: viewerComponent
        PhotoViewer {}
    }

    TestCase {
        id: testCase
        name: "PhotoViewer"
        when: windowShown

        function open(h, heroTag) {
            var args = { photoUrl: "https://img.invalid/still.jpg" }
            if (heroTag !== undefined)
                args.heroTag = heroTag
            return createTemporaryObject(viewerComponent, host,
                                         { width: 600, height: h,
                                           page: { id: 0, name: "/photoViewer", screen: "PhotoViewer",
                                                   screenArguments: args } })
        }

        // Exactly a quarter springs back; a little more closes.
        function test_dragEnd_data() {
            return [ { tag: "quarter", drag: 200, closes: false }, { tag: "a little more", drag: 201, closes: true } ]
        }
        function test_dragEnd(data) {
            var viewer = open(800)
            viewer.controller.dragBy(data.drag, 800)
            compare(viewer.controller.dragEnded(800), data.closes)
            if (!data.closes) {
                compare(viewer.controller.dragOffset, 0)
                compare(viewer.controller.backgroundOpacity, 1)
            }
        }

        // Upward steps are ignored; two thirds of the height clears the
        // background.
        function test_opacity() {
            var viewer = open(900)
            viewer.controller.dragBy(-50, 900)
            compare(viewer.controller.dragOffset, 0)
            viewer.controller.dragBy(300, 900)
            fuzzyCompare(viewer.controller.backgroundOpacity, 0.5, 0.0001)
            viewer.controller.dragBy(300, 900)
            compare(viewer.controller.backgroundOpacity, 0)
            viewer.controller.dragBy(100, 900)
            compare(viewer.controller.backgroundOpacity, 0)
        }

        function test_render_data() {
            return [ { tag: "narrow", w: 600 }, { tag: "wide", w: 1280 } ]
        }
        // Dragged 120 down: the picture and the close button moved with the
        // stage, the background partly cleared.
        function test_render(data) {
            var viewer = open(800, "gallery-1")
            viewer.width = data.w
            viewer.controller.dragBy(120, 800)
            var stage = findChild(viewer, "photoStage")
            tryCompare(stage.transform[0], "y", 120)
            Renders.check(testCase, viewer, { width: data.w, height: 800, items: ["photo", "closeButton"] })
            compare(findChild(viewer, "photo").mapToItem(viewer, 0, 0).y, 120)
            verify(viewer.controller.backgroundOpacity < 1)
            Renders.save(testCase, viewer, "photo-viewer-dragged-" + data.tag)
        }

        function test_withoutHeroTag() {
            var viewer = open(800)
            compare(viewer.controller.heroTag, "")
            compare(viewer.controller.photoUrl, "https://img.invalid/still.jpg")
            verify(findChild(viewer, "photo").visible)
            verify(findChild(viewer, "closeButton").visible)
        }
    }
}
