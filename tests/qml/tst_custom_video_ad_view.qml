import QtQuick
import QtTest
import Lunaveo

// The server's own video ad over the video area: its countdown, then its
// skip button, which ends it once; every tap on it stays on it.
Item {
    id: host
    width: 960
    height: 540

    property int tapsBelow: 0
    MouseArea {
        anchors.fill: parent
        onClicked: ++host.tapsBelow
    }

    Component {
        id: adComponent
        CustomVideoAdView {
            anchors.fill: parent
        }
    }
    SignalSpy {
        id: finishedSpy
        signalName: "finished"
    }

    TestCase {
        name: "CustomVideoAdView"
        when: windowShown

        property var world: null

        function init() {
            // The fake engine's factory for the ad's own engine.
            world = driver.playerSettingsWorld()
            host.tapsBelow = 0
            finishedSpy.clear()
        }
        function cleanup() {
            world = null
            driver.endPlayerSettingsWorld()
        }
        function showAd(skipOffset, clickUrl) {
            const config = { campaign_id: "cmp_901", title: "جشنواره فیلم لونا", video_url: "http://127.0.0.1:9/ad.mp4",
                             cta_text: "مشاهده برنامه جشنواره", skip_offset_sec: skipOffset }
            if (clickUrl)
                config.click_url = clickUrl
            const ad = createTemporaryObject(adComponent, host, { adConfig: config, sessionId: "ps_1" })
            verify(ad)
            finishedSpy.target = ad
            tryVerify(() => ad.state_.engine !== null)
            return ad
        }
        function saveRender(item, name) {
            if (driver.renderDir.length === 0)
                return
            waitForRendering(item)
            grabImage(item).save(driver.renderDir + "/custom-video-ad-" + name + "-" + item.width + "x" + item.height + ".png")
        }

        function test_countdownThenSkip() {
            const ad = showAd(5, "https://www.orvanta.test/festival")
            const countdown = findChild(ad, "adCountdown")
            verify(countdown.visible)
            verify(!findChild(ad, "adSkip").visible)
            verify(findChild(ad, "adCta").visible)
            compare(ad.state_.countdownText, "امکان رد کردن تا ۵ ثانیه دیگر")
            // Right to left: the badge at the right, the countdown at the left.
            verify(findChild(ad, "adBadge").mapToItem(ad, 0, 0).x > ad.width / 2)
            verify(countdown.mapToItem(ad, 0, 0).x < ad.width / 2)
            saveRender(ad, "countdown")
            mouseClick(ad, ad.width / 2, ad.height / 2)
            compare(host.tapsBelow, 0)
            compare(finishedSpy.count, 0)
        }

        function test_skipButtonEndsOnce() {
            const ad = showAd(0)
            const skip = findChild(ad, "adSkip")
            verify(skip.visible)
            verify(!findChild(ad, "adCta").visible)
            saveRender(ad, "skip")
            mouseClick(skip)
            mouseClick(skip)
            compare(finishedSpy.count, 1)
            compare(host.tapsBelow, 0)
        }
    }
}
