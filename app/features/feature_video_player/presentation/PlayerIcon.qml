import QtQuick
import Lunaveo

// One glyph of the Material icon font for the player's controls.
Text {
    property string name: ""
    property real size: 22

    readonly property var glyphs: ({
        "play_arrow": "\ue037", "pause": "\ue034", "replay_10": "\ue059", "forward_10": "\ue056",
        "skip_next": "\ue044", "skip_previous": "\ue045", "fullscreen": "\ue5d0", "fullscreen_exit": "\ue5d1",
        "picture_in_picture_alt": "\ue911", "settings": "\ue8b8", "lock": "\ue897", "lock_open": "\ue898",
        "arrow_back": "\ue5c4", "subtitles": "\ue048", "hd": "\ue052", "volume_up": "\ue050",
        "volume_off": "\ue04f", "brightness_6": "\ue3ab", "speed": "\ue9e4", "aspect_ratio": "\ue85b",
        "video_library": "\ue04a", "replay": "\ue042", "info": "\ue88e", "close": "\ue5cd",
        "check": "\ue5ca", "chevron_left": "\ue5cb", "chevron_right": "\ue5cc", "equalizer": "\ue01d",
        "play_circle_outline": "\ue039", "fast_forward": "\ue01f", "fast_rewind": "\ue020", "wifi_off": "\ue648", "refresh": "\ue5d5",
        "tune": "\ue429", "memory": "\ue322", "audiotrack": "\ue3a1", "report_problem": "\ue8b2",
        "file_upload": "\ue2c6", "delete": "\ue872", "sync": "\ue627", "text_fields": "\ue262",
        "translate": "\ue8e2", "add": "\ue145", "remove": "\ue15b", "restart_alt": "\uf053",
        "open_in_new": "\ue89e", "check_box": "\ue834", "check_box_outline_blank": "\ue835",
        "campaign": "\uef49", "zoom_in": "\ue8ff", "zoom_out": "\ue900", "closed_caption": "\ue01c",
        "swap_vert": "\ue8d5"
    })

    text: glyphs[name] !== undefined ? glyphs[name] : ""
    font.family: "Material Icons"
    font.pixelSize: size
    color: "white"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
