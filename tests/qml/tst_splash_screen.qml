import QtQuick
import QtTest
import Lunaveo

Item {
    id: host
    width: 1280
    height: 800

    Component {
        id: splashComponent
        SplashScreen { autoStart: false }
    }

    TestCase {
        name: "SplashScreen"
        when: windowShown

        function makeSplash(w, h) {
            var splash = createTemporaryObject(splashComponent, host, { width: w, height: h })
            verify(splash, "SplashScreen loads")
            return splash
        }

        function test_routeShowsTheSplash() {
            compare(AppRoutes.screenUrl("SplashScreen").toString(), "qrc:/Lunaveo/qml/SplashScreen.qml")
            compare(AppRoutes.splash, "/")
        }

        function test_layoutByWidth_data() {
            return [
                { tag: "wide desktop", width: 1280, height: 800, desktop: true, artwork: true },
                { tag: "narrow desktop", width: 800, height: 700, desktop: true, artwork: false },
                { tag: "compact", width: 500, height: 800, desktop: false, artwork: false }
            ]
        }
        function test_layoutByWidth(data) {
            var splash = makeSplash(data.width, data.height)
            compare(splash.desktopLayout, data.desktop)
            verify(splash.LayoutMirroring.enabled, "laid out right to left")
            var artwork = findChild(splash, "artworkCard")
            compare(artwork !== null && artwork.visible, data.artwork)
            if (data.artwork) {
                verify(artwork.height >= 420 && artwork.height <= 600)
                tryCompare(findChild(splash, "artworkImage"), "status", Image.Ready)
            }
            if (!data.desktop)
                tryCompare(findChild(splash, "cover"), "status", Image.Ready)
            else
                compare(findChild(splash, "appIcon").status, Image.Ready)
            var label = findChild(splash, "versionLabel")
            verify(label)
            compare(label.text, "نسخه ۱.۰.۰")
            var status = findChild(splash, "statusText")
            compare(status.text, "در حال آماده‌سازی...")
        }

        function test_bodyFadesIn() {
            var splash = makeSplash(1280, 800)
            var body = findChild(splash, "body")
            verify(body.opacity < 1)
            tryCompare(body, "opacity", 1, 2000)
        }
    }
}
