import QtQuick
import Lunaveo

// The films page of the catalogue tab.
Item {
    id: screen
    objectName: "MoviesScreen"
    readonly property alias controller: controller

    MvoiesController { id: controller }
    Component.onCompleted: controller.start()

    MoviesSeriesCatalog {
        width: Math.min(parent.width, 1400)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        controller: controller
        emptyText: "فیلمی یافت نشد"
        errorText: "خطا در بارگذاری فیلم‌ها"
    }
}
