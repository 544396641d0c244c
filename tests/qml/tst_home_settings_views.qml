import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The settings tab's building blocks: a section's dividers between tiles,
// a tile's chevron and a long title cut on one line.
Item {
    id: host
    width: 420
    height: 600

    ListModel {
        id: oneTile
        ListElement { key: "history"; icon: "history"; title: "ادامه تماشا و تاریخچه"; subtitle: "فیلم‌ها و سریال‌های دیده‌شده"; accent: "#4B8DFF"; chevron: true }
    }
    ListModel {
        id: threeTiles
        ListElement { key: "profiles"; icon: "manage_accounts"; title: "مدیریت پروفایل‌ها"; subtitle: "ویرایش نام، آواتار و پروفایل فعال"; accent: "#EE197B"; chevron: true }
        ListElement { key: "watchParty"; icon: "groups"; title: "تماشای گروهی"; subtitle: "ساخت یا پیوستن به اتاق تماشا"; accent: "#EE197B"; chevron: true }
        ListElement { key: "signOut"; icon: "logout"; title: "خروج از حساب"; subtitle: "خروج امن از این دستگاه"; accent: "#E45A5A"; chevron: false }
    }

    Component {
        id: sectionComponent
        SettingsSection {
            width: 400
            title: "حساب و اشتراک"
            icon: "account_circle"
        }
    }
    Component {
        id: tileComponent
        SettingsTile {
            width: 260
            title: "عنوانی بسیار طولانی که در یک خط جا نمی‌شود و باید کوتاه شود"
            subtitle: "زیرعنوانی که آن هم بلندتر از خط است و باید با سه نقطه تمام شود"
        }
    }

    function shownDividers(section) {
        var count = 0
        var items = Renders.shownItems(section)
        for (var i = 0; i < items.length; ++i)
            if (items[i].objectName === "tileDivider")
                ++count
        return count
    }

    TestCase {
        id: testCase
        name: "HomeSettingsViews"
        when: windowShown

        function test_dividersBetweenTiles_data() {
            return [{ tag: "one tile", model: oneTile, dividers: 0 },
                    { tag: "three tiles", model: threeTiles, dividers: 2 }]
        }
        function test_dividersBetweenTiles(data) {
            var section = createTemporaryObject(sectionComponent, host, { tiles: data.model })
            waitForRendering(section)
            compare(shownDividers(section), data.dividers)
            compare(section.height, 56 + 1 + data.model.count * 68 + data.dividers)
            Renders.save(testCase, section, "settings-section-" + data.tag.replace(" ", "-"))
        }

        function test_tileChevronAndTap() {
            var section = createTemporaryObject(sectionComponent, host, { tiles: threeTiles })
            waitForRendering(section)
            var tapped = []
            section.tileTapped.connect(function (key) { tapped.push(key) })
            var chevrons = []
            var items = Renders.shownItems(section)
            for (var i = 0; i < items.length; ++i)
                if (items[i].objectName === "tileChevron")
                    chevrons.push(items[i])
            compare(chevrons.length, 2, "the sign-out tile has none")
            mouseClick(section, 200, 56 + 1 + 2 * 68 + 2 + 30)
            compare(tapped, ["signOut"])
        }

        function test_longTitleEndsInAnEllipsis() {
            var tile = createTemporaryObject(tileComponent, host)
            waitForRendering(tile)
            var title = findChild(tile, "tileTitle")
            verify(title.truncated)
            compare(title.lineCount, 1)
            verify(findChild(tile, "tileSubtitle").truncated)
            verify(findChild(tile, "tileChevron").visible)
        }
    }
}
