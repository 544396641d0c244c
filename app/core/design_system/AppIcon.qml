import QtQuick
import Lunaveo

// One glyph of the app's icon font, by name.
Text {
    id: icon
    property string name: ""
    property real size: 24

    readonly property var glyphs: ({
        "check_circle": "\ue86c",
        "error_outline": "\ue001",
        "warning_amber": "\uf083",
        "info_outline": "\ue88f",
        "logout": "\ue9ba",
        "photo_camera": "\ue412",
        "image": "\ue3f4",
        "wifi_off": "\ue648",
        "cloud_sync": "\ueb5a",
        "shield": "\ue9e0",
        "error": "\ue000",
        "download": "\uf090",
        "system_update": "\ue62a",
        "new_releases": "\ue031",
        "smartphone": "\ue32c",
        "verified_user": "\ue8e8",
        "notes": "\ue26c",
        "refresh": "\ue5d5",
        "hourglass_empty": "\ue88b",
        "broken_image": "\ue3ad",
        "person_outline": "\ue7ff",
        "person": "\ue7fd",
        "arrow_back": "\ue5c4",
        "arrow_forward": "\ue5c8",
        "edit": "\ue3c9",
        "lock": "\ue897",
        "backspace": "\ue14a",
        "swap_horiz": "\ue8d4",
        "add": "\ue145",
        "login": "\uea77",
        "phone": "\ue0cd",
        "celebration": "\uea65",
        "info": "\ue88e",
        "play_circle_filled": "\ue038",
        "devices": "\ue1b1",
        "high_quality": "\ue024",
        "favorite_border": "\ue87e",
        "bookmark_border": "\ue867",
        "share": "\ue80d",
        "movie": "\ue02c",
        "menu": "\ue5d2",
        "notifications_none": "\ue7f5",
        "smart_toy": "\uf06c",
        "auto_awesome": "\ue65f",
        "token": "\uea25",
        "send": "\ue163",
        "delete_outline": "\ue92e",
        "content_copy": "\ue14d",
        "shopping_cart": "\ue8cc",
        "local_movies": "\ue54d",
        "movie_filter": "\ue43a",
        "access_time": "\ue192",
        "psychology": "\uea4a",
        "close": "\ue5cd",
        "chevron_left": "\ue5cb",
        "settings": "\ue8b8",
        "workspace_premium": "\ue7af",
        "play_circle": "\ue1c4",
        "record_voice_over": "\ue91f",
        "subtitles": "\ue048",
        "dashboard": "\ue871",
        "manage_accounts": "\uf02e",
        "history": "\ue889",
        "lock_outline": "\ue899",
        "chevron_right": "\ue5cc",
        "play_arrow": "\ue037",
        "star": "\ue838",
        "star_border": "\ue83a",
        "favorite": "\ue87d",
        "bookmark": "\ue866",
        "groups": "\uf233",
        "reply": "\ue15e",
        "flag": "\ue153",
        "visibility": "\ue8f4",
        "expand_more": "\ue5cf",
        "expand_less": "\ue5ce",
        "zoom_in": "\ue8ff",
        "photo_library": "\ue413",
        "thumb_up": "\ue8dc",
        "thumb_down": "\ue8db",
        "comment": "\ue0b9",
        "video_library": "\ue04a",
        "local_offer": "\ue54e",
        "calendar_today": "\ue935",
        "schedule": "\ue8b5",
        "people": "\ue7fb",
        "description": "\ue873",
        "check": "\ue5ca",
        "sort": "\ue164",
        "auto_stories": "\ue666",
        "rate_review": "\ue560",
        "unfold_more": "\ue5d7",
        "recommend": "\ue9d2"
    })

    text: glyphs[name] !== undefined ? glyphs[name] : name
    font.family: "Material Icons"
    font.pixelSize: size
    color: Theme.text
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    renderType: Text.QtRendering
}
