import QtQuick
import Lunaveo

// The subtitle tools on a page of their own.
PlayerSettingsScrollBody {
    id: view
    property PlayerSettingsHostState host: null
    PlayerSettingsSubtitleTools { host: view.host }
}
