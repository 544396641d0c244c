import QtQuick
import QtTest
import Lunaveo

Item {
    id: host
    width: 900
    height: 600

    Component {
        id: shellComponent
        Loader { source: "qrc:/Lunaveo/qml/Main.qml" }
    }

    TestCase {
        name: "Shell"
        when: windowShown

        property var shell: null
        property var stack: null

        function init() {
            var loader = createTemporaryObject(shellComponent, host, { width: host.width, height: host.height })
            verify(loader.item, "Main.qml loads")
            loader.item.width = host.width
            loader.item.height = host.height
            shell = loader.item
            stack = shell.stackView
            Router.offAll("/unbuilt/first")
            tryCompare(stack, "busy", false)
        }

        function test_routeWithoutItsScreenShowsThePlaceholder() {
            compare(stack.depth, 1)
            compare(stack.currentItem.routeName, "/unbuilt/first")
            verify(FirstFrameGate.released)
        }

        function test_namedRouteFadesInAndGoesBack() {
            verify(Router.toNamed("/unbuilt/second"))
            compare(stack.depth, 2)
            var page = stack.currentItem
            compare(page.routeName, "/unbuilt/second")
            compare(findChild(page, "routeName").text, "/unbuilt/second")
            compare(shell._direct, false)
            compare(shell._duration, 280)
            compare(shell._enterEasing, Easing.OutCubic)
            verify(page.opacity < 1, "the page fades in")
            tryCompare(page, "opacity", 1)
            tryCompare(stack, "busy", false)

            verify(Router.back())
            compare(shell._exitEasing, Easing.InCubic)
            tryCompare(stack, "depth", 1)
            compare(stack.currentItem.routeName, "/unbuilt/first")
        }

        // The background shows where no page covers the shell: the window's
        // own colour when the window clears to it (the app's window does),
        // else the shell's.
        function test_backgroundBehindThePages_data() {
            return [
                { tag: "window clearing to the background", windowColor: Theme.background, shellDraws: false },
                { tag: "window of another colour", windowColor: "white", shellDraws: true }
            ]
        }
        function test_backgroundBehindThePages(data) {
            var window = shell.Window.window
            var before = window.color
            window.color = data.windowColor
            stack.visible = false
            waitForRendering(shell)
            var picture = grabImage(shell)
            var shellDrew = shell.color.a > 0
            window.color = before
            compare(shellDrew, data.shellDraws)
            verify(Qt.colorEqual(picture.pixel(5, 5), Theme.background), "background: " + picture.pixel(5, 5))
        }

        function test_samePathTwiceStacksTwoPages() {
            Router.toNamed("/unbuilt/second")
            tryCompare(stack, "busy", false)
            Router.toNamed("/unbuilt/second")
            tryCompare(stack, "busy", false)
            compare(stack.depth, 3)
            verify(stack.get(1) !== stack.get(2))
        }

        function test_directPushFadesOverFixedTime() {
            Router.push("AiChatPage", "AiChatPage", {})
            compare(stack.currentItem.page.name, "/AiChatPage")
            compare(shell._direct, true)
            compare(shell._duration, 280)
            compare(shell._enterEasing, Easing.Linear)
            tryCompare(stack.currentItem, "opacity", 1)
        }

        function test_replaceAndReplaceAll() {
            Router.toNamed("/plans")
            tryCompare(stack, "busy", false)
            Router.off("/unbuilt/second")
            tryCompare(stack, "busy", false)
            compare(stack.depth, 2)
            compare(stack.currentItem.routeName, "/unbuilt/second")
            Router.offAll("/unbuilt/first")
            tryCompare(stack, "busy", false)
            compare(stack.depth, 1)
            compare(stack.currentItem.routeName, "/unbuilt/first")
        }

        function test_argumentsFromQml() {
            Router.toNamed("/domain-addressing", { isFirstLaunch: true })
            compare(stack.currentItem.page.screenArguments.isFirstLaunch, true)
            Router.toNamed("/domain-addressing", { isFirstLaunch: "true" })
            compare(stack.currentItem.page.screenArguments.isFirstLaunch, false)
            Router.toNamed("/play_list", { title: "اکشن", videoType: "movie" })
            compare(stack.currentItem.page.screenArguments.title, "اکشن")
            compare(stack.currentItem.page.screenArguments.videoType, "movie")
            compare(stack.currentItem.page.screenArguments.type, "")
        }
    }
}
