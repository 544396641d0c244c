import QtQuick
import Lunaveo

// The hub: every area of the settings with its current value, then the
// problem report.
PlayerSettingsScrollBody {
    id: view
    property PlayerSettingsHostState host: null

    PlayerSettingsHubViewState {
        id: hub
        host: view.host
    }
    Repeater {
        model: hub.entries
        delegate: PlayerSettingsNavTile {
            required property var model
            objectName: "hubEntry-" + model.value
            icon: model.icon
            title: model.label
            subtitle: model.subtitle
            onTapped: hub.open(model.value)
        }
    }
    Rectangle { width: parent.width; height: 1; color: "#1FFFFFFF" }
    PlayerSettingsNavTile {
        objectName: "hubEntry-" + hub.reportRoute
        icon: "report_problem"
        title: "گزارش مشکل"
        onTapped: hub.open(hub.reportRoute)
    }
}
