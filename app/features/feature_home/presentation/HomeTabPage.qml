import QtQuick
import Lunaveo

// One tab of the home shell whose page is found by its QML type: the page
// when the app has it, the route placeholder until then.
Loader {
    id: tab
    property string screen: ""
    source: AppRoutes.screenUrl(screen)
    onLoaded: {
        if (item && item.hasOwnProperty("page"))
            item.page = { name: "/" + tab.screen, screen: tab.screen }
    }
}
