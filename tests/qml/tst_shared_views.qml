import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

Item {
    id: host
    width: 1280
    height: 800

    Component {
        id: pressableComponent
        DsPressable {
            width: 120
            height: 60
            Rectangle { objectName: "face"; anchors.fill: parent; color: "gray" }
        }
    }
    Component {
        id: dotsComponent
        DsSliderDots {}
    }
    Component {
        id: buttonComponent
        DsButton { label: "ادامه"; icon: "download" }
    }
    Component {
        id: myButtonComponent
        MyButton { width: 300; label: "پرداخت" }
    }
    Component {
        id: ratingComponent
        DsImdbRating {}
    }
    Component {
        id: rtlFrame
        Rectangle {
            color: Theme.background
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }
    Component {
        id: sheetComponent
        ButtonsSheet {}
    }

    // Every shared view at once, as the renders show them.
    component ButtonsSheet: Rectangle {
        color: Theme.background
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        Column {
            anchors.fill: parent
            anchors.margins: 32
            spacing: 20
            Text { text: "DsButton"; color: Theme.secondaryText; font: Theme.bodySmall.font }
            Flow {
                width: parent.width
                spacing: 16
                DsButton { label: "ادامه"; variant: "primary" }
                DsButton { label: "دانلود و به‌روزرسانی"; icon: "download"; variant: "primary" }
                DsButton { label: "بعداً"; variant: "secondary" }
                DsButton { label: "نه، دوباره امتحان می‌کنم"; variant: "text" }
                DsButton { label: "غیرفعال"; actionable: false }
            }
            DsButton { width: parent.width; expand: true; label: "تلاش مجدد"; icon: "refresh" }
            Text { text: "MyButton"; color: Theme.secondaryText; font: Theme.bodySmall.font }
            Row {
                width: parent.width
                spacing: 16
                MyButton { width: (parent.width - 16) / 2; label: "پرداخت و فعال\u200cسازی" }
                MyButton { width: (parent.width - 16) / 2; label: "پرداخت"; loading: true }
            }
            Text { text: "DsImdbRating · DsSliderDots · PulseDot · MetaDot"; color: Theme.secondaryText; font: Theme.bodySmall.font }
            Row {
                spacing: 24
                DsImdbRating { rating: "7.4"; anchors.verticalCenter: parent.verticalCenter }
                DsImdbRating { rating: ""; anchors.verticalCenter: parent.verticalCenter }
                DsSliderDots { count: 5; activeIndex: 2; anchors.verticalCenter: parent.verticalCenter }
                PulseDot { anchors.verticalCenter: parent.verticalCenter }
                Row {
                    spacing: 8
                    anchors.verticalCenter: parent.verticalCenter
                    Text { text: "۱۲ هزار بازدید"; color: Theme.text; font: Theme.bodySmall.font }
                    MetaDot { anchors.verticalCenter: parent.verticalCenter }
                    Text { text: "۲۰۲۴"; color: Theme.text; font: Theme.bodySmall.font }
                }
            }
        }
    }

    TestCase {
        id: testCase
        name: "SharedViews"
        when: windowShown

        function test_pressableDisabledDoesNothing() {
            var p = createTemporaryObject(pressableComponent, host, { enabled: false })
            var taps = createTemporaryObject(spyComponent, host, { target: p, signalName: "tapped" })
            var face = findChild(p, "pressableContent")
            mousePress(p, 60, 30)
            // The shrink follows the pressed state, which never comes.
            verify(!p.pressed)
            compare(face.scale, 1)
            mouseRelease(p, 60, 30)
            mouseClick(p, 60, 30)
            compare(taps.count, 0)
        }

        function test_pressableCancelledByDraggingAway() {
            var p = createTemporaryObject(pressableComponent, host)
            var taps = createTemporaryObject(spyComponent, host, { target: p, signalName: "tapped" })
            var face = findChild(p, "pressableContent")
            mousePress(p, 60, 30)
            verify(p.pressed)
            tryCompare(face, "scale", 0.96)
            mouseMove(p, 300, 200)
            verify(!p.pressed)
            tryCompare(face, "scale", 1)
            mouseRelease(p, 300, 200)
            compare(taps.count, 0)
        }

        function test_pressableKeepsTheScaleThroughALongPress() {
            var p = createTemporaryObject(pressableComponent, host)
            var holds = createTemporaryObject(spyComponent, host, { target: p, signalName: "longPressed" })
            var face = findChild(p, "pressableContent")
            mousePress(p, 60, 30)
            holds.wait()
            compare(face.scale, 0.96)
            mouseRelease(p, 60, 30)
            tryCompare(face, "scale", 1)
        }

        function test_sliderDots_data() {
            return [
                { tag: "none", count: 0, active: 0, dots: 1, wide: 0 },
                { tag: "twelve", count: 12, active: 2, dots: 8, wide: 2 },
                { tag: "active beyond the dots", count: 12, active: 9, dots: 8, wide: -1 }
            ]
        }
        function test_sliderDots(data) {
            var row = createTemporaryObject(dotsComponent, host, { count: data.count, activeIndex: data.active })
            compare(row.dotCount, data.dots)
            for (var i = 0; i < data.dots; ++i) {
                var dot = findChild(row, "dot" + i)
                verify(dot, "dot " + i)
                tryCompare(dot, "width", i === data.wide ? 18 : 6)
            }
            verify(!findChild(row, "dot" + data.dots))
        }

        function test_buttonWithoutActionIsDisabled() {
            var b = createTemporaryObject(buttonComponent, host, { actionable: false })
            var clicks = createTemporaryObject(spyComponent, host, { target: b, signalName: "clicked" })
            mousePress(b, b.width / 2, b.height / 2)
            var content = findChild(b, "pressableContent")
            verify(!content.parent.pressed)
            compare(content.scale, 1)
            mouseRelease(b, b.width / 2, b.height / 2)
            compare(clicks.count, 0)
            b.actionable = true
            mouseClick(b, b.width / 2, b.height / 2)
            compare(clicks.count, 1)
        }

        function test_buttonIconLeadsRightToLeft() {
            var frame = createTemporaryObject(rtlFrame, host, { width: 400, height: 100 })
            var b = buttonComponent.createObject(frame)
            waitForRendering(b)
            var label = findChild(b, "buttonLabel")
            var labelX = label.mapToItem(b, 0, 0).x
            var icon = label.parent.children[0]
            verify(icon.mapToItem(b, 0, 0).x > labelX, "the icon stands right of the label")
        }

        function test_myButtonLoadingIgnoresPresses() {
            var b = createTemporaryObject(myButtonComponent, host)
            var presses = createTemporaryObject(spyComponent, host, { target: b, signalName: "pressed" })
            compare(findChild(b, "buttonFace").color, Qt.color("#673AB7"))
            compare(findChild(b, "buttonLabel").color, Qt.color("#FFFFFF"))
            verify(b.height >= 50)
            mouseClick(b)
            compare(presses.count, 1)
            b.loading = true
            verify(!findChild(b, "buttonContent").visible)
            verify(findChild(b, "buttonProgress").visible)
            mouseClick(b)
            compare(presses.count, 1)
        }

        function test_rating_data() {
            return [
                { tag: "blanks around", rating: "  7.4 ", shown: "7.4" },
                { tag: "empty", rating: "", shown: "-" },
                { tag: "blank", rating: "   ", shown: "-" }
            ]
        }
        function test_rating(data) {
            var r = createTemporaryObject(ratingComponent, host, { rating: data.rating })
            compare(findChild(r, "ratingText").text, data.shown)
        }

        function test_renderButtons_data() {
            return [ { tag: "1280x800", w: 1280, h: 800 }, { tag: "600x800", w: 600, h: 800 } ]
        }
        // Every button's label, the ratings and the meta line.
        function test_renderButtons(data) {
            var sheet = createTemporaryObject(sheetComponent, host, { width: data.w, height: data.h })
            Renders.check(testCase, sheet, { width: data.w, height: data.h,
                                             texts: ["ادامه", "دانلود و به‌روزرسانی", "بعداً", "نه، دوباره امتحان می‌کنم",
                                                     "غیرفعال", "تلاش مجدد", "پرداخت و فعال\u200cسازی", "7.4",
                                                     "۱۲ هزار بازدید", "۲۰۲۴"] })
            Renders.save(testCase, sheet, "buttons")
        }
    }
}
