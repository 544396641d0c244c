import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The notification preferences page (signed out: the defaults) at its three
// layouts, its quiet-hours sheet and time picker, and the empty news page.
Item {
    id: host
    width: 1440
    height: 900

    Component {
        id: pageComponent
        NotificationPreferencesPage {}
    }
    Component {
        id: sheetComponent
        QuietHoursSheet { start: "23:00"; end: "09:00" }
    }
    Component {
        id: pickerComponent
        QuietHourPicker { hour: 7; minute: 5 }
    }
    Component {
        id: newsComponent
        NewsPage {}
    }

    TestCase {
        name: "NotificationViews"
        when: windowShown

        function findNamed(item, name) {
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }
        function pageAt(width, height) {
            var page = createTemporaryObject(pageComponent, host, { width: width, height: height })
            tryVerify(function() { return page.narrow || findNamed(page, "wideContent").visible }, 2000)
            return page
        }

        // 700 wide: the shell, the categories one per line and the two
        // panels stacked.
        function test_wideOneColumn() {
            var page = pageAt(700, 800)
            Renders.check(this, page, { texts: ["تنظیمات اعلان‌ها", "دریافت اعلان push", "نوع اعلان‌ها", "ادامه تماشا"],
                                        items: ["wideLayout", "pushPill"] })
            var first = findNamed(page, "wideCategory_continue_watching")
            var second = findNamed(page, "wideCategory_new_episode")
            var origin = first.mapToItem(page, 0, 0)
            var next = second.mapToItem(page, 0, 0)
            compare(next.x, origin.x, "one category per line")
            verify(next.y > origin.y)
            var quiet = findNamed(page, "quietPanel").mapToItem(page, 0, 0)
            var language = findNamed(page, "languagePanel").mapToItem(page, 0, 0)
            verify(language.y > quiet.y, "the panels are stacked")
            Renders.save(this, page, "notification-preferences")
        }

        // 1440 wide: two categories per line and the panels side by side,
        // the first of a line at the right.
        function test_wideTwoColumns() {
            var page = pageAt(1440, 900)
            Renders.check(this, page, { texts: ["انتخاب دسته‌ها، ساعات سکوت و زبان اطلاع‌رسانی", "9 فعال"],
                                        items: ["wideLayout"] })
            var first = findNamed(page, "wideCategory_continue_watching").mapToItem(page, 0, 0)
            var second = findNamed(page, "wideCategory_new_episode").mapToItem(page, 0, 0)
            compare(second.y, first.y, "two categories per line")
            verify(second.x < first.x, "right to left")
            var quiet = findNamed(page, "quietPanel").mapToItem(page, 0, 0)
            var language = findNamed(page, "languagePanel").mapToItem(page, 0, 0)
            compare(language.y, quiet.y, "the panels side by side")
            Renders.save(this, page, "notification-preferences")
        }

        // 600 wide: the app-bar layout.
        function test_narrow() {
            var page = pageAt(600, 800)
            Renders.check(this, page, { texts: ["تنظیمات اعلان‌ها", "دریافت اعلان push", "ادامه تماشا"],
                                        items: ["narrowLayout", "narrowPushRow"] })
            verify(!findNamed(page, "wideLayout").visible)
            Renders.save(this, page, "notification-preferences")
        }

        function test_quietHoursSheet() {
            var sheet = createTemporaryObject(sheetComponent, host, { width: 700, height: 500 })
            Renders.check(this, sheet, { texts: ["شروع سکوت", "پایان سکوت"], items: ["quietHoursSheet"] })
            Renders.save(this, sheet, "quiet-hours-sheet")
        }

        function test_timePicker() {
            var picker = createTemporaryObject(pickerComponent, host, { width: 500, height: 400 })
            var answers = []
            picker.answered.connect(function(answer) { answers.push(answer) })
            Renders.check(this, picker, { items: ["hourTumbler", "minuteTumbler"] })
            compare(findNamed(picker, "hourTumbler").currentIndex, 7)
            compare(findNamed(picker, "minuteTumbler").currentIndex, 5)
            var hours = findNamed(picker, "hourTumbler").mapToItem(picker, 0, 0)
            var minutes = findNamed(picker, "minuteTumbler").mapToItem(picker, 0, 0)
            verify(hours.x < minutes.x, "hours left of minutes")
            Renders.save(this, picker, "quiet-hour-picker")
            mouseClick(findNamed(picker, "pickerConfirm"))
            compare(answers.length, 1)
            compare(answers[0].hour, 7)
            compare(answers[0].minute, 5)
        }

        function test_emptyNews() {
            var news = createTemporaryObject(newsComponent, host, { width: 1280, height: 800 })
            tryVerify(function() { return findNamed(news, "newsList").visible }, 2000)
            Renders.check(this, news, { texts: ["اطلاع‌رسانی Lunaveo"], items: ["newsHeader", "newsList"] })
            verify(!findNamed(news, "newsLoading").visible)
            Renders.save(this, news, "news-empty")
        }
    }
}
