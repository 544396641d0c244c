import QtQuick
import Lunaveo

// The account card of the settings overview: the avatar in a pink ring, the
// name and account, the active-profile and subscription badges and
// "مدیریت پروفایل". From 620 points wide they stand in one row; narrower,
// in one column.
Rectangle {
    id: hero
    // {name, account, picture}: the profile's name, account e-mail or
    // phone, and picture address.
    property var profile: ({})
    property string activeProfileName: ""
    // The subscription badge; the signed-in user's unless a test sets it.
    property var subscription: SettingsDesktopLogic.subscriptionBadge()

    readonly property bool oneRow: SettingsDesktopLogic.heroInOneRow(width)
    readonly property string account: SettingsDesktopLogic.accountIdentifier(profile.account || "")

    // Right to left on any parent; positions below are computed per side.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    implicitHeight: (oneRow ? Math.max(avatar.height, texts.implicitHeight) : avatar.height + texts.implicitHeight
                     + manage.height + 28) + 40
    radius: 18
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "#1B1B28" }
        GradientStop { position: 1; color: "#2A1320" }
    }

    component SettingsBadge: Rectangle {
        property string icon: ""
        property string text: ""
        property color tint: "#8A8C95"
        width: badgeRow.implicitWidth + 16
        height: badgeRow.implicitHeight + 8
        radius: height / 2
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.10)
        border.width: 1
        border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.22)
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 4
            AppIcon { name: parent.parent.icon; size: 13; color: parent.parent.tint; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: parent.parent.text
                color: parent.parent.tint
                font.family: Theme.fontFamily
                font.pixelSize: 11
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Rectangle {
        id: avatar
        objectName: "heroAvatar"
        x: hero.oneRow ? hero.width - 20 - width : (hero.width - width) / 2
        y: hero.oneRow ? (hero.height - height) / 2 : 20
        width: 66
        height: 66
        radius: 33
        color: "#22222E"
        border.width: 2
        border.color: "#EE197B"
        CustomCachedImage {
            anchors.fill: parent
            anchors.margins: 3
            visible: (hero.profile.picture || "").length > 0
            imageUrl: hero.profile.picture || ""
            memCacheWidth: 360
            borderRadius: width / 2
        }
        AppIcon {
            visible: (hero.profile.picture || "").length === 0
            anchors.centerIn: parent
            name: "person_outline"
            size: 30
            color: "#EE197B"
        }
    }

    Column {
        id: texts
        objectName: "heroTexts"
        x: hero.oneRow ? manage.width + 40 : 20
        y: hero.oneRow ? (hero.height - implicitHeight) / 2 : avatar.y + avatar.height + 14
        width: hero.oneRow ? hero.width - avatar.width - manage.width - 80 : hero.width - 40
        spacing: 6
        MyText {
            width: parent.width
            text: SettingsDesktopLogic.accountName(hero.profile.name || "")
            color: "white"
            size: 20
            fontWeight: Font.Bold
            maxLines: 2
            textAlign: hero.oneRow ? Text.AlignRight : Text.AlignHCenter
        }
        Text {
            objectName: "heroAccount"
            width: parent.width
            // An e-mail address is embedded left to right (U+202A ... U+202C),
            // still at the text's side of the card.
            text: leftToRight ? String.fromCharCode(0x202A) + hero.account + String.fromCharCode(0x202C) : hero.account
            color: "#A7A9B2"
            font.family: Theme.designFontFamily
            font.pixelSize: 12
            elide: Text.ElideRight
            horizontalAlignment: hero.oneRow ? Text.AlignRight : Text.AlignHCenter
            // The alignment names the side on screen.
            LayoutMirroring.enabled: false
            readonly property bool leftToRight: SettingsDesktopLogic.identifierIsLeftToRight(hero.account)
            textFormat: Text.PlainText
        }
        Flow {
            width: parent.width
            spacing: 8
            SettingsBadge {
                objectName: "profileBadge"
                icon: "person_outline"
                text: hero.activeProfileName.trim().length > 0 ? "پروفایل فعال: " + hero.activeProfileName.trim()
                                                                : "پروفایل فعال"
                tint: "#EE197B"
            }
            SettingsBadge {
                objectName: "subscriptionBadge"
                icon: "workspace_premium"
                text: hero.subscription.text
                tint: hero.subscription.premium ? "#FFC857" : "#8A8C95"
            }
        }
    }

    DsButton {
        id: manage
        objectName: "manageProfileButton"
        x: hero.oneRow ? 20 : (hero.width - width) / 2
        y: hero.oneRow ? (hero.height - height) / 2 : texts.y + texts.implicitHeight + 14
        variant: "secondary"
        accent: "#EE197B"
        label: "مدیریت پروفایل"
        onClicked: SettingsDesktopLogic.openProfileManage()
    }
}
