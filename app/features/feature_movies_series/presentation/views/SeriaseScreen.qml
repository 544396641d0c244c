import QtQuick
import Lunaveo

// The series page of the catalogue tab.
Item {
    id: screen
    objectName: "SeriaseScreen"
    readonly property alias controller: controller

    SeriasController { id: controller }
    Component.onCompleted: controller.start()

    MoviesSeriesCatalog {
        width: Math.min(parent.width, 1400)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        controller: controller
        emptyText: "سریالی یافت نشد"
        errorText: "خطا در بارگذاری سریال‌ها"
    }
}
