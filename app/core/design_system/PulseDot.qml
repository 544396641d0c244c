import QtQuick
import Lunaveo

// An 8 × 8 status dot whose opacity runs from 0.35 to 1 and back, 900 ms
// each way, for as long as it is shown. It pulses under reduced motion too.
Rectangle {
    id: dot
    width: 8
    height: 8
    radius: 4
    color: "#EE197B"
    opacity: AppMotion.pulseDotMinOpacity

    SequentialAnimation on opacity {
        loops: Animation.Infinite
        running: true
        NumberAnimation { from: AppMotion.pulseDotMinOpacity; to: 1.0; duration: AppMotion.pulseDotDuration }
        NumberAnimation { from: 1.0; to: AppMotion.pulseDotMinOpacity; duration: AppMotion.pulseDotDuration }
    }
}
