import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

// The title page's views over fixed records: the loading views by width,
// hero and info, the list sections, the description card, the comments
// section with its folding, spoiler cover and dialogs, and the feedback
// form, with renders for review (on the page's background, as the page
// shows them).
Rectangle {
    id: host
    width: 1400
    height: 900
    color: Theme.background

    readonly property var film: ({
        tag: "golnar-ink-letters", title: "فیلم", type: "video", imdb: "0", year: "1403",
        duration: "2 ساعت", view: "15800", subtitle: "1", dubble: "1", video_type: "monetary",
        thumbnail_1x: "posters/golnar-ink-letters.jpg", quality_1440: "x.m3u8",
        tag_data: ["درام", " ", "معمایی"], desc: "<p>نامه&zwnj;ها</p>"
    })

    function castOf(n) {
        var list = []
        for (var i = 0; i < n; ++i)
            list.push({ id: "a" + i, artist_name: i === 3 ? undefined : "بازیگر " + i, artist_pic: i % 2 ? "" : "people/a.jpg" })
        return list
    }
    // A list model's face as the sections use it.
    function listOf(rows) {
        return { count: rows.length, get: function (i) { return rows[i] } }
    }
    function suggestions(n) {
        var rows = []
        for (var i = 0; i < n; ++i)
            rows.push({ id: String(i), tag: "s" + i, title: "عنوان " + i, type: i % 2 ? "session" : "video", imdb: "7.1", thumbnail_1x: "" })
        return listOf(rows)
    }
    function comments(n, spoilerAt) {
        var list = []
        for (var i = 0; i < n; ++i)
            list.push({ id: String(100 + i), user_tag: "کاربر " + i, comment: "متن نظر شماره " + i, time: "2026-11-1" + i + "T10:00:00",
                        score: "4", total_likes: String(i), total_un_likes: "0", total_replied: i === 0 ? "3" : "0",
                        user_liked: i === 1 ? "1" : "0", user_desliked: "0",
                        spoil_status: i === spoilerAt ? "spoiled" : "notSpoiled",
                        replies: i === 0 ? [{ id: "r1", full_name: "مریم", reply_text: "پاسخ یک" },
                                            { id: "r2", full_name: "امید", reply_text: "پاسخ دو" },
                                            { id: "r3", full_name: "نیما", reply_text: "پاسخ سه" }] : [] })
        return list
    }

    Component { id: loadingComponent; DetailPageLoadingView {} }
    Component { id: infoComponent; DetailInfoSection {} }
    Component { id: heroComponent; DesktopDetailHero {} }
    Component { id: crewComponent; DetailCrewSection {} }
    Component { id: galleryComponent; DetailGallerySection {} }
    Component { id: suggestionsComponent; DetailSuggestionsSection {} }
    Component { id: sidebarComponent; DesktopDetailSidebar {} }
    Component { id: descriptionComponent; DetailDescriptionSection {} }
    Component { id: criticismComponent; CriticismPage {} }
    Component {
        id: commentsComponent
        Rectangle {
            property alias section: section
            property alias page: page
            color: Theme.background
            DetailPageController { id: page }
            DetailCommentsSection {
                id: section
                x: 24
                y: 24
                width: parent.width - 48
                controller: page
                isDesktop: true
            }
        }
    }

    TestCase {
        id: testCase
        name: "DetailViews"
        when: windowShown

        function cleanup() { driver.reset() }

        // The views compare their controllers' states with these names; a
        // name QML cannot read compares unequal to every state, and the page
        // would never show its loading or error view.
        function test_pageStateNames_data() {
            return [ { tag: "loading", value: PageStatus.PageStatus.loading, expected: 0 },
                     { tag: "success", value: PageStatus.PageStatus.success, expected: 1 },
                     { tag: "error", value: PageStatus.PageStatus.error, expected: 2 },
                     { tag: "empty", value: PageStatus.PageStatus.empty, expected: 3 } ]
        }
        function test_pageStateNames(data) {
            compare(data.value, data.expected)
        }

        function test_loadingViews_data() {
            return [
                { tag: "1200", width: 1200, desktop: true },
                { tag: "1199", width: 1199, desktop: false },
                { tag: "601", width: 601, desktop: false },
                { tag: "600", width: 600, desktop: false }
            ]
        }
        function test_loadingViews(data) {
            var view = createTemporaryObject(loadingComponent, host, { width: data.width, height: 800, posterUrl: "" })
            compare(findChild(view, "compactLoading").visible, !data.desktop)
            compare(findChild(view, "desktopDetailLoadingView") !== null, data.desktop)
            Renders.save(testCase, view, "detail-loading-view")
        }

        function test_heroAndInfo() {
            var info = createTemporaryObject(infoComponent, host, { width: 560, video: host.film })
            compare(findChild(info, "infoTitle").text, "فیلم")
            compare(findChild(info, "infoChip_imdb"), null)
            compare(findChild(info, "infoChip_quality"), null)
            verify(findChild(info, "infoChip_subtitle") !== null)
            var hero = createTemporaryObject(heroComponent, host, { width: 1340, video: host.film, heroImageUrl: "" })
            compare(findChild(hero, "heroTitle").text, "جزئیات عنوان")
            verify(findChild(hero, "heroPill_imdb") !== null)
            compare(findChild(hero, "heroPill_special"), null)
            compare(hero.height, 458)
            Renders.save(testCase, hero, "detail-desktop-hero")
        }

        function test_cast() {
            var mobile = createTemporaryObject(crewComponent, host, { width: 560, cast: host.castOf(15), isDesktop: false })
            compare(findChild(mobile, "castStrip").count, 12)
            var desktop = createTemporaryObject(crewComponent, host, { width: 900, cast: host.castOf(15), isDesktop: true })
            compare(findChild(desktop, "castGrid").children.length - 1, 8)
            var empty = createTemporaryObject(crewComponent, host, { width: 900, cast: [], isDesktop: true })
            verify(!empty.visible)
            compare(empty.height, 0)
            mobile.visible = false
            Renders.save(testCase, desktop, "detail-cast")
        }

        function test_galleryOpensThePhotoViewer() {
            var gallery = host.listOf([{ entry: "stills/a.jpg" }, { entry: { url: "stills/b.jpg" } }, { entry: { image: "stills/c.jpg" } }])
            var view = createTemporaryObject(galleryComponent, host, { width: 900, gallery: gallery, isDesktop: true })
            mouseClick(findChild(view, "galleryTile_2"))
            var top = Router.currentEntry()
            compare(top.name, "/photoViewer")
            compare(top.arguments.heroTag, "gallery_2")
            verify(top.arguments.photoUrl.endsWith("/orvanta/images/stills/c.jpg"))
        }

        function test_suggestions() {
            var view = createTemporaryObject(suggestionsComponent, host, { width: 560, suggestions: host.suggestions(11) })
            verify(view.visible)
            var sidebar = createTemporaryObject(sidebarComponent, host, { width: 360, video: { type: "video" }, suggestions: host.suggestions(12), showInfo: true })
            compare(findChild(sidebar, "suggestionsCount").text, "12 مورد")
            compare(findChild(sidebar, "suggestionTiles").count, 6)
            verify(findChild(sidebar, "infoRow_0") !== null)
            compare(findChild(sidebar, "infoRow_1"), null)
            Renders.save(testCase, sidebar, "detail-sidebar")
        }

        function test_description() {
            var longText = ""
            for (var i = 0; i < 40; ++i)
                longText += "جمله‌ای بلند از خلاصه داستان که ادامه دارد. "
            var view = createTemporaryObject(descriptionComponent, host, { width: 900, description: "<p>" + longText + "</p>", isDesktop: true })
            var text = findChild(view, "descriptionText")
            compare(text.maximumLineCount, 5)
            mouseClick(view)
            tryCompare(view, "expanded", true)
            verify(text.lineCount > 5)
            Renders.save(testCase, view, "detail-description")
        }

        function test_commentsFoldAndSpoiler() {
            var holder = createTemporaryObject(commentsComponent, host, { width: 1000, height: 1800 })
            driver.fillComments(holder.page, host.comments(6, 2))
            tryCompare(holder.section, "body", "list")
            var list = findChild(holder.section, "commentList")
            compare(list.children.length - 1, 5)
            var fold = findChild(holder.section, "foldButton")
            compare(fold.label, "مشاهده 1 نظر دیگر")
            verify(findChild(holder.section, "spoilerCover") !== null)
            verify(findChild(holder.section, "allRepliesLink") !== null)
            // The author and the date stand beside the avatar, not at the
            // far end of the row.
            var avatar = findChild(list, "commentAvatar")
            var meta = findChild(list, "commentMeta")
            var avatarStart = avatar.mapToItem(holder, 0, 0).x
            var metaEnd = meta.mapToItem(holder, meta.width, 0).x
            verify(metaEnd <= avatarStart && avatarStart - metaEnd <= 20, "meta ends at " + metaEnd + ", avatar starts at " + avatarStart)
            Renders.save(testCase, holder, "detail-comments")
        }

        function test_replyDialog() {
            var holder = createTemporaryObject(commentsComponent, host, { width: 1000, height: 900 })
            // A legacy sign-in: the login flag.
            driver.storeValue("use_v2_api", false)
            driver.storeValue("logined", true)
            driver.fillComments(holder.page, host.comments(2, -1))
            tryCompare(holder.section, "body", "list")
            holder.section.startReply(holder.page.comments.get(0))
            var dialog = holder.section.replyDialog
            tryCompare(dialog, "opened", true)
            compare(dialog.rating, 5)
            Renders.save(testCase, host, "detail-reply-dialog")
            dialog.close()
            tryCompare(holder.section.viewState, "replyingTo", "")
            holder.section.newCommentDialog.openFresh()
            tryCompare(holder.section.newCommentDialog, "opened", true)
            Renders.save(testCase, host, "detail-new-comment-dialog")
            holder.section.newCommentDialog.close()
            driver.removeStored("logined")
            driver.removeStored("use_v2_api")
        }

        function test_feedbackForm_data() {
            return [ { tag: "600", width: 600 }, { tag: "1000", width: 1000 }, { tag: "1400", width: 1400 } ]
        }
        function test_feedbackForm(data) {
            var page = createTemporaryObject(criticismComponent, host, { width: data.width, height: 900 })
            compare(findChild(page, "criticismText").placeholderText, "لطفا وارد نمایید")
            Renders.save(testCase, page, "feedback-form")
        }
    }
}
