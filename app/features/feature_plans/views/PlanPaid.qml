import QtQuick
import QtQuick.Particles
import Lunaveo

// The payment result page: checking, activated, not activated yet, or the
// check failed; the check runs once after the first frame.
Rectangle {
    id: screen
    property var page: ({})
    readonly property var c: state.controller
    readonly property color accent: "#FFC107"
    // The view by the controller's values, first matching rule wins.
    readonly property string view: {
        if (!c || c.verifyStatus === 0 || c.verifyOutcome === 0) return "checking"
        if (c.verifyOutcome === 3 || c.verifyStatus === 2) return "error"
        if (c.verifyOutcome === 2) return "notActivated"
        if (c.verifyStatus === 1 && !c.isPremium) return "notActivated"
        return c.isPremium ? "activated" : "notActivated"
    }

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    PlanPaidPage {
        id: state
        page: screen.page
    }

    Component.onCompleted: {
        FirstFrameGate.releaseAfterFirstFrame(screen)
        Qt.callLater(state.startCheck)
    }
    Keys.onEscapePressed: state._close()

    Connections {
        target: screen.c
        function onConfettiRequested() { confetti.burst() }
    }

    // The bar: no back arrow, one close button at the end.
    Text {
        objectName: "closeButton"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 16
        text: "✕"
        color: "white"
        font.pixelSize: 22
        MouseArea { anchors.fill: parent; anchors.margins: -10; onClicked: state._close() }
    }

    Column {
        objectName: "checkingView"
        anchors.centerIn: parent
        visible: screen.view === "checking"
        spacing: 20
        ProgressRing { anchors.horizontalCenter: parent.horizontalCenter; width: 50; height: 50; color: screen.accent }
        Text { text: "در حال بررسی وضعیت اشتراک..."; color: "white"; font.pixelSize: 16 }
    }

    Column {
        objectName: "activatedView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        visible: screen.view === "activated"
        spacing: 16
        PremiumBurst { anchors.horizontalCenter: parent.horizontalCenter; size: screen.height / 4; color: screen.accent }
        Text {
            width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap
            text: "اشتراک شما با موفقیت فعال شد!"; color: "white"; font.pixelSize: 22; font.bold: true
        }
        Text {
            width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap
            text: "از تمامی امکانات ویژه و محتوای برنامه بدون محدودیت لذت ببرید."; color: "#BDBDBD"; font.pixelSize: 14
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: expiry.implicitWidth + 24; height: 32; radius: 16
            color: Qt.rgba(1, 0.76, 0.03, 0.15)
            Text { id: expiry; objectName: "expiryChip"; anchors.centerIn: parent; text: "تاریخ انقضا: " + (screen.c ? screen.c.expiryLabel : ""); color: screen.accent }
        }
        MyButton {
            anchors.horizontalCenter: parent.horizontalCenter; width: 220
            label: "عالیه! بزن بریم"; color: screen.accent; textColor: "black"
            onPressed: state._close()
        }
    }

    Column {
        objectName: "notActivatedView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        visible: screen.view === "notActivated"
        spacing: 16
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "⚠"; color: "#E53935"; font.pixelSize: 56 }
        Text {
            width: parent.width; horizontalAlignment: Text.AlignHCenter
            text: "اشتراک شما فعال نشده است"; color: "white"; font.pixelSize: 20; font.bold: true
        }
        Text {
            objectName: "notActivatedMessage"
            width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap
            text: screen.c ? screen.c.notActivatedMessage : ""; color: "#BDBDBD"; font.pixelSize: 14
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            MyButton { width: 150; label: "تلاش مجدد"; color: screen.accent; textColor: "black"; onPressed: state.retry() }
            MyButton { width: 150; label: "بازگشت"; color: "#424242"; onPressed: state._close() }
        }
    }

    Column {
        objectName: "errorView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        visible: screen.view === "error"
        spacing: 16
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "⚠"; color: "#FFB300"; font.pixelSize: 56 }
        Text {
            width: parent.width; horizontalAlignment: Text.AlignHCenter
            text: "خطا در بررسی اشتراک"; color: "white"; font.pixelSize: 20; font.bold: true
        }
        Text {
            width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap
            text: "اتصال به سرور برقرار نشد. لطفاً اینترنت را بررسی کنید و دوباره تلاش کنید."; color: "#BDBDBD"; font.pixelSize: 14
        }
        MyButton { anchors.horizontalCenter: parent.horizontalCenter; width: 150; label: "تلاش مجدد"; onPressed: state.retry() }
    }

    // The confetti: star pieces in many colours, 10 s, once.
    ParticleSystem {
        id: confetti
        anchors.fill: parent
        running: false
        function burst() {
            running = true
            emitter.enabled = true
            stopTimer.restart()
        }
        ImageParticle {
            source: state.starImage
            colorVariation: 1.0
            color: "#FFC107"
            rotationVariation: 180
            rotationVelocityVariation: 90
            entryEffect: ImageParticle.None
        }
        Emitter {
            id: emitter
            enabled: false
            anchors.top: parent.top
            width: parent.width
            height: 1
            emitRate: 80
            lifeSpan: 4000
            size: 14
            sizeVariation: 6
            velocity: AngleDirection { angle: 90; angleVariation: 30; magnitude: 180; magnitudeVariation: 80 }
            acceleration: PointDirection { y: 60 }
        }
        Timer {
            id: stopTimer
            interval: 10000
            onTriggered: emitter.enabled = false
        }
    }
}
