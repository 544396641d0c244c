import QtQuick
import Lunaveo

// A small labelled pill of the desktop hero: filled (IMDb) or outlined in
// its colour.
Rectangle {
    id: pill
    property string kind: "kind"
    property string label: ""
    property bool series: false
    readonly property color tone: ({ kind: "#FF4D6D", imdb: "#F5C518", subtitle: "#42A5F5",
                                      dubbing: "#66BB6A", special: "#FF9800" })[kind] || "#FF4D6D"
    readonly property bool filled: kind === "imdb"
    readonly property string icon: ({ kind: series ? "video_library" : "movie", imdb: "star",
                                       subtitle: "subtitles", dubbing: "record_voice_over",
                                       special: "workspace_premium" })[kind] || "movie"

    objectName: "heroPill_" + kind
    width: content.implicitWidth + 20
    height: 28
    radius: 14
    color: filled ? tone : Qt.rgba(0, 0, 0, 0.45)
    border.color: filled ? tone : Qt.rgba(tone.r, tone.g, tone.b, 0.42)

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 5
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: pill.icon
            size: 14
            color: pill.filled ? "#111111" : pill.tone
        }
        MyText {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.label
            size: 12
            fontWeight: Font.DemiBold
            color: pill.filled ? "#111111" : pill.tone
        }
    }
}
