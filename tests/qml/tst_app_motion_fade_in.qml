import QtQuick
import QtTest
import Lunaveo

Item {
    id: host
    width: 200
    height: 200

    Component {
        id: withContent
        AppMotionFadeIn {
            Rectangle { width: 40; height: 30; color: "red" }
        }
    }
    Component {
        id: empty
        AppMotionFadeIn {}
    }

    TestCase {
        name: "AppMotionFadeIn"
        when: windowShown

        function test_contentFadesIn() {
            var item = createTemporaryObject(withContent, host)
            compare(item.implicitWidth, 40)
            verify(item.opacity < 1)
            tryCompare(item, "opacity", 1, 1000)
        }

        function test_withoutContentIsZeroSize() {
            var item = createTemporaryObject(empty, host)
            compare(item.implicitWidth, 0)
            compare(item.implicitHeight, 0)
        }
    }
}
