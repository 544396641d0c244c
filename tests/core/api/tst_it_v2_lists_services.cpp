/*
 * Calls the watch list, favourites and comments services as the app would and checks what comes
 * back, what is thrown and what was sent. A test starts a service coroutine, finishes it with
 * runTask or takes its error text with thrownBy, then compares the mapped models and the requests
 * recorded by the sandbox. The session is started and signed in before every test and stopped
 * after it, and the expected ids and counts assume that fresh start. A scripted answer or a change
 * to the stored profile id must be in place before the call it is meant to affect.
 */
#include "app/core/api/v2_lists_service.h"

#include "app/core/media/poster_image_tier.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_metatypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>

namespace {
// The three accessors ask the locator on every call and keep no reference, so nothing obtained in
// one session is carried into the next.
V2WatchlistService &watchlist() { return locator().get<V2WatchlistService>(); }
V2FavoritesService &favorites() { return locator().get<V2FavoritesService>(); }
V2CommentsService &comments() { return locator().get<V2CommentsService>(); }

// A list item as "type tag id title".
QStringList described(const QList<SearchVideo> &titles)
{
    // An absent field prints as "-", which keeps the four positions fixed: an entry with only the
    // id 42 becomes "video - 42 -". The order of the list is kept, so comparisons check the order
    // too.
    QStringList out;
    for (const SearchVideo &v : titles)
        out << QStringList{v.type.value_or("-"), v.tag.value_or("-"), v.id.value_or("-"), v.title.value_or("-")}.join(' ');
    return out;
}

// Flattens a comment to nine columns, with " | " between them because the texts contain spaces.
// After id, author and text come likes, dislikes, replies, own like and own dislike, then the
// spoiler state. Any state other than spoiled prints as "notSpoiled".
QString describedComment(const CommentDataModel &c)
{
    return QStringList{c.id.value_or("-"), c.user_tag.value_or("-"), c.comment.value_or("-"),
                       c.total_likes.value_or("-"), c.total_un_likes.value_or("-"), c.total_replied.value_or("-"),
                       c.user_liked.value_or("-"), c.user_desliked.value_or("-"),
                       c.spoil_status == SpoileStatus::spoiled ? "spoiled" : "notSpoiled"}
        .join(" | ");
}

// Only id, author and text take part, so reply tests notice no change in other fields.
QStringList describedReplies(const QList<CommentRepliesDataModel> &replies)
{
    QStringList out;
    for (const CommentRepliesDataModel &r : replies)
        out << QStringList{r.id.value_or("-"), r.full_name.value_or("-"), r.reply_text.value_or("-")}.join(" | ");
    return out;
}

using Write = std::function<QString()>;
} // namespace

// The watch list, favourites and comments against the sandbox, as pf_1001:
// its watch list holds mv_101 and sr_202; its favourites sr_201, mv_105 (a
// title without "slug") and mv_103 (an entry without "content").
class TestItV2ListsServices : public QObject
{
    Q_OBJECT

    SandboxApi api;

private Q_SLOTS:
    // When initTestCase fails, Qt Test runs none of the test functions, so a sandbox that did not
    // start is reported once, with its own error text.
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    // Runs before every test function and every data row, so rows of one table do not see each
    // other's writes. The profile signed in here is the "profile_id" expected in the requests.
    void init()
    {
        api.start();
        api.signIn("pf_1001");
    }
    // Qt Test also calls this after a failed comparison, which returns early from the test, so the
    // session is stopped in that case as well.
    void cleanup() { api.stop(); }

    void listing()
    {
        const QList<SearchVideo> saved = runTask(watchlist().fetchWatchlist());
        QCOMPARE(described(saved), QStringList({"session harbour-midnight-radio sr_202 رادیوی نیمه‌شب بندر",
                                                "video niloufar-glass-clocks mv_101 ساعت‌های شیشه‌ای نیلوفر"}));
        // The expected address comes from posterUrlOf itself. This checks that the relative poster
        // path goes through that helper with an empty second argument, not what the resulting
        // address looks like.
        QCOMPARE(saved.at(1).thumbnail1x,
                 std::optional<QString>(posterUrlOf(QStringLiteral("posters/niloufar-glass-clocks.jpg"), std::nullopt)));
        // Missing values stay absent optionals and are not turned into empty strings.
        QVERIFY(!saved.at(0).imdb && !saved.at(0).desc);
        QCOMPARE(queryOf(api.onlyRequest("/api/watchlist")), QJsonObject({{"profile_id", "pf_1001"}}));

        // A favourite without a slug takes its legacy tag; an entry without
        // "content" is the title itself.
        QCOMPARE(described(runTask(favorites().fetchFavorites())),
                 QStringList({"video garden-of-paper-fish mv_103 باغ ماهی‌های کاغذی",
                              "video orange-cloud-traveller mv_105 مسافر ابرهای نارنجی",
                              "session sarvnaz-street-house sr_201 خانهٔ خیابان سروناز"}));
    }

    // The same answer read as a watch list and as favourites.
    void entriesWithoutASlug_data()
    {
        QTest::addColumn<bool>("favourites");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("watch list: no tag") << false << QStringList{"session - sr_9 T", "video - 42 -"};
        QTest::newRow("favourites: the legacy tag") << true << QStringList{"session legacy-t sr_9 T", "video - 42 -"};
    }
    void entriesWithoutASlug()
    {
        QFETCH(bool, favourites);
        QFETCH(QStringList, titles);
        // In the first entry the inner id "sr_9" wins over the outer "x", and "series" becomes
        // "session". The second has no "content", so it is read as the title: the number 42
        // becomes the text "42", the type falls back to "video" and the title stays absent.
        const QJsonArray answer{
            QJsonObject{{"content_id", "x"}, {"legacy_tag", "legacy-t"},
                        {"content", QJsonObject{{"id", "sr_9"}, {"title", "T"}, {"content_type", "series"}}}},
            QJsonObject{{"content_id", 42}},
        };
        api.sandbox().setAnswer({{"path", favourites ? "/api/favorites" : "/api/watchlist"}, {"json", answer}});
        QCOMPARE(described(runTask(favourites ? favorites().fetchFavorites() : watchlist().fetchWatchlist())), titles);
    }

    void otherAnswersGiveNothing()
    {
        // An object that wraps the array under "items" is not unwrapped; the result is an empty
        // list and no error.
        api.sandbox().setAnswer({{"path", "/api/watchlist"}, {"json", QJsonObject{{"items", QJsonArray{QJsonObject{{"id", "1"}}}}}}});
        QVERIFY(runTask(watchlist().fetchWatchlist()).isEmpty());
        // Here the outer array is right but its element is a string, and that raises a type error.
        // Only the prefix is compared, so the rest of the message may change freely.
        api.sandbox().setAnswer({{"path", "/api/favorites"}, {"json", QJsonArray{"sr_201"}}});
        QVERIFY(thrownBy(favorites().fetchFavorites()).startsWith(QLatin1String("type: ")));
    }

    // A series is added as "series", listed as a series, and removed under
    // "/watchlist/series/<id>".
    void seriesRoundTrip()
    {
        // Callers say "session" while the server says "series". The service translates in the
        // body, in the removal path and back again when listing.
        runTask(watchlist().add("sr_201", "session"));
        // Checked before the list is fetched, because that fetch goes to the same path and would
        // be a second request there.
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/watchlist")),
                 QJsonObject({{"profile_id", "pf_1001"}, {"content_type", "series"}, {"content_id", "sr_201"}}));
        QVERIFY(described(runTask(watchlist().fetchWatchlist())).contains("session sarvnaz-street-house sr_201 خانهٔ خیابان سروناز"));

        runTask(watchlist().remove("sr_201", "session"));
        const QJsonObject removal = api.onlyRequest("/api/watchlist/series/sr_201");
        QCOMPARE(removal.value("method").toString(), QStringLiteral("DELETE"));
        QCOMPARE(queryOf(removal), QJsonObject({{"profile_id", "pf_1001"}}));
        // The two titles the profile began with are left, so the removal took out just the added
        // one.
        QCOMPARE(runTask(watchlist().fetchWatchlist()).size(), 2);
        // A second removal is not swallowed: the server's status and error code reach the caller
        // as text.
        QCOMPARE(thrownBy(watchlist().remove("sr_201", "session")), QStringLiteral("http 404 NOT_IN_LIST"));
    }

    void favouriteBodies_data()
    {
        QTest::addColumn<QString>("contentId");
        QTest::addColumn<QString>("vidTag");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("thrown");
        // The bodies grow step by step, and each copy is independent, so inserting into "both"
        // leaves "base" without a "content_id". An empty argument must leave its key out of the
        // body altogether.
        const QJsonObject base{{"profile_id", "pf_1001"}, {"content_type", "movie"}};
        QJsonObject both = base;
        both.insert("content_id", "mv_102");
        QJsonObject tagged = both;
        tagged.insert("vid_tag", "last-train-asemanabad");
        QTest::newRow("no vid tag") << "mv_102" << "" << both << "";
        QTest::newRow("vid tag") << "mv_102" << "last-train-asemanabad" << tagged << "";
        // The request is still sent, with only the profile and the type, and it is the server that
        // refuses it.
        QTest::newRow("no content id") << "" << "" << base << "http 404 CONTENT_NOT_FOUND";
    }
    void favouriteBodies()
    {
        QFETCH(QString, contentId);
        QFETCH(QString, vidTag);
        QFETCH(QJsonObject, body);
        QFETCH(QString, thrown);
        // thrownBy gives an empty string when nothing was thrown, so an empty "thrown" column
        // stands for success.
        QCOMPARE(thrownBy(favorites().add(contentId, "movie", vidTag)), thrown);
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/favorites")), body);
    }

    // The watch list sends "content_id" even when it is empty.
    void watchlistAlwaysSendsTheId()
    {
        QCOMPARE(thrownBy(watchlist().add("", "movie")), QStringLiteral("http 404 CONTENT_NOT_FOUND"));
        // Favourites drop the key for the same empty id. Comparing the whole object keeps that
        // difference visible.
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/watchlist")),
                 QJsonObject({{"profile_id", "pf_1001"}, {"content_type", "movie"}, {"content_id", ""}}));
    }

    // Without a profile the list operations send nothing and do not fail
    // (their callers check the profile first).
    void listsWithoutAProfile()
    {
        // The services look up the stored profile id when called, so removing the key after
        // sign-in is enough to take the profile away.
        runTask(localStoreRemove(StoredKeys::v2ProfileId));
        QVERIFY(runTask(watchlist().fetchWatchlist()).isEmpty());
        QVERIFY(runTask(favorites().fetchFavorites()).isEmpty());
        runTask(watchlist().add("mv_101", "movie"));
        runTask(watchlist().remove("mv_101", "movie"));
        runTask(favorites().add("mv_101", "movie", "tag"));
        runTask(favorites().remove("mv_101", "movie"));
        // Looks at the requests of all six calls together, so a single one that got through fails
        // the test.
        QVERIFY(api.apiRequests().isEmpty());
    }

    void listIdsStayOneSegment()
    {
        // As a path segment ".." would climb one level and an empty id would leave the segment
        // blank, so both are refused before anything is sent.
        QCOMPARE(thrownBy(favorites().remove("..", "movie")), QStringLiteral("unsafe path"));
        QCOMPARE(thrownBy(watchlist().remove("", "movie")), QStringLiteral("unsafe path"));
        QVERIFY(api.apiRequests().isEmpty());
        // This id is sent, but with "?" and "=" escaped as %3F and %3D. It stays part of the path,
        // and the query still holds only pf_1001.
        QCOMPARE(thrownBy(watchlist().remove("mv_101?profile_id=pf_1003", "movie")), QStringLiteral("http 404 NOT_IN_LIST"));
        QCOMPARE(api.sandbox().requests(0).at(0).toObject().value("target").toString(),
                 QStringLiteral("/api/watchlist/movie/mv_101%3Fprofile_id%3Dpf_1003?profile_id=pf_1001"));
    }

    // The author: an "author" object's name, else "author_label", else
    // "کاربر"; "is_spoiler" counts only as the boolean true.
    void commentMapping()
    {
        // cm_403 shows the last author fallback. For cm_401 the numbers read 12 likes, 0 dislikes,
        // 2 replies, own like 1 and own dislike 0.
        const QList<CommentDataModel> list = runTask(comments().fetchComments(false, "niloufar-glass-clocks"));
        QStringList seen;
        for (const CommentDataModel &c : list)
            seen << describedComment(c);
        QCOMPARE(seen, QStringList({"cm_403 | کاربر | بازی‌ها کمی اغراق‌آمیز بود. | 0 | 0 | 0 | 0 | 0 | notSpoiled",
                                    "cm_402 | کاربر ناشناس | موسیقی فیلم را خیلی دوست داشتم. | 3 | 0 | 0 | 0 | 0 | notSpoiled",
                                    "cm_401 | مهسا | پایانش را اصلاً انتظار نداشتم، فوق‌العاده بود. | 12 | 0 | 2 | 1 | 0 | spoiled"}));
        QVERIFY(list.at(0).time.has_value());
        // These fields are left absent rather than filled with zero or an empty list.
        QVERIFY(!list.at(0).vid_tag && !list.at(0).score && !list.at(0).replies);
        QCOMPARE(queryOf(api.onlyRequest("/api/movies/niloufar-glass-clocks/comments")),
                 QJsonObject({{"page", "1"}, {"profile_id", "pf_1001"}}));
    }

    void commentPaths_data()
    {
        QTest::addColumn<bool>("series");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("outcome");
        // The flag chooses between the series and the movies path, so the same slug is found as a
        // series and unknown as a film.
        QTest::newRow("series") << true << "sarvnaz-street-house" << "1 comments";
        QTest::newRow("series slug as a film") << false << "sarvnaz-street-house" << "http 404 CONTENT_NOT_FOUND";
        QTest::newRow("slash") << false << "niloufar-glass-clocks/comments" << "http 404 CONTENT_NOT_FOUND";
        QTest::newRow("dot dot") << true << ".." << "unsafe path";
    }
    void commentPaths()
    {
        QFETCH(bool, series);
        QFETCH(QString, slug);
        QFETCH(QString, outcome);
        QList<CommentDataModel> list;
        // The lambda captures nothing and takes its arguments as parameters, because a coroutine
        // copies parameters into its frame while captures live in the temporary lambda object. The
        // list leaves through a pointer, since thrownBy returns only the error text.
        const QString thrown = thrownBy([](bool series, QString slug, QList<CommentDataModel> *out) -> QCoro::Task<> {
            *out = co_await locator().get<V2CommentsService>().fetchComments(series, slug);
        }(series, slug, &list));
        // One column covers both outcomes: a count such as "1 comments" when nothing was thrown,
        // otherwise the error text.
        QCOMPARE(thrown.isEmpty() ? QString::number(list.size()) + " comments" : thrown, outcome);
    }

    void commentsWithoutAProfile()
    {
        runTask(localStoreRemove(StoredKeys::v2ProfileId));
        // Reading works without a profile: "profile_id" is left out of the query and all three
        // comments still arrive.
        QCOMPARE(runTask(comments().fetchComments(false, "niloufar-glass-clocks")).size(), 3);
        QCOMPARE(queryOf(api.onlyRequest("/api/movies/niloufar-glass-clocks/comments")), QJsonObject({{"page", "1"}}));
        QCOMPARE(runTask(comments().fetchReplies("cm_401")).size(), 2);
        QCOMPARE(queryOf(api.onlyRequest("/api/comments/cm_401/replies")), QJsonObject());
    }

    void otherCommentAnswersGiveNothing()
    {
        // A bare array is what the watch list accepts, but for comments it gives an empty list.
        // The replies below likewise come out empty when "items" is text instead of an array.
        api.sandbox().setAnswer({{"path", "/api/movies/niloufar-glass-clocks/comments"}, {"json", QJsonArray{QJsonObject{{"id", 1}}}}});
        QVERIFY(runTask(comments().fetchComments(false, "niloufar-glass-clocks")).isEmpty());
        api.sandbox().setAnswer({{"path", "/api/comments/cm_401/replies"}, {"json", QJsonObject{{"items", "none"}}}});
        QVERIFY(runTask(comments().fetchReplies("cm_401")).isEmpty());
    }

    void replies()
    {
        QCOMPARE(describedReplies(runTask(comments().fetchReplies("cm_401"))),
                 QStringList({"rp_501 | رضا | موافقم، صحنهٔ ساعت آخر عالی بود.", "rp_502 | بینندهٔ مهمان | من هم همین‌طور."}));
        // A reply is posted, then the replies are read again.
        const QList<CommentRepliesDataModel> after = runTask(comments().postReply("کاملاً موافقم", "cm_401"));
        QCOMPARE(describedReplies(after).last(), QStringLiteral("rp_new_1 | نیلا | کاملاً موافقم"));
        QCOMPARE(after.size(), 3);
        // The second GET shows that the returned list is read from the server and not extended
        // locally: two replies before, three after.
        QCOMPARE(api.apiRequests(), QStringList({"GET /api/comments/cm_401/replies", "POST /api/comments/cm_401/replies",
                                                 "GET /api/comments/cm_401/replies"}));
        // Index 1 is the POST, as the requests for this path are kept in the order they were made,
        // whatever their method.
        QCOMPARE(jsonBodyOf(api.requests("/api/comments/cm_401/replies").at(1).toObject()),
                 QJsonObject({{"profile_id", "pf_1001"}, {"body", "کاملاً موافقم"}}));
    }

    void postComment()
    {
        runTask(comments().postComment("قسمت سوم عالی بود", true, "sarvnaz-street-house"));
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/series/sarvnaz-street-house/comments")),
                 QJsonObject({{"profile_id", "pf_1001"}, {"body", "قسمت سوم عالی بود"}}));
        const QList<CommentDataModel> list = runTask(comments().fetchComments(true, "sarvnaz-street-house"));
        // The new comment is first in the list, with all counters at zero and the author name the
        // sandbox gives this profile.
        QCOMPARE(describedComment(list.at(0)), QStringLiteral("cm_new_1 | نیلا | قسمت سوم عالی بود | 0 | 0 | 0 | 0 | 0 | notSpoiled"));
    }

    void likes_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("scripted");
        QTest::addColumn<QString>("likes");
        QTest::addColumn<qint64>("status");
        // With an empty "scripted" the sandbox toggles the like itself: cm_402 goes from 3 to 4
        // with status 1, and cm_401, already liked, goes from 12 to 11 with status 0.
        QTest::newRow("a new like") << "cm_402" << "" << "4" << qint64(1);
        QTest::newRow("a like taken back") << "cm_401" << "" << "11" << qint64(0);
        // In the scripted rows "liked" is missing or is the text "true"; neither counts as a like,
        // so the status is 0 while the count of 12 is passed on.
        QTest::newRow("liked absent") << "cm_401" << "{\"like_count\": 12, \"comment_id\": \"cm_401\"}" << "12" << qint64(0);
        QTest::newRow("liked as text") << "cm_401" << "{\"like_count\": 12, \"liked\": \"true\", \"comment_id\": \"cm_401\"}" << "12" << qint64(0);
    }
    void likes()
    {
        QFETCH(QString, comment);
        QFETCH(QString, scripted);
        QFETCH(QString, likes);
        QFETCH(qint64, status);
        if (!scripted.isEmpty())
            api.sandbox().setAnswer({{"path", "/api/comments/" + comment + "/like"}, {"body", scripted}});
        const CommentLikesData answer = runTask(comments().likeComment(comment));
        QCOMPARE(answer.status, std::optional<QString>("success"));
        // The message reads "liked" even when a like was taken back. Only user_like_status tells
        // the two cases apart.
        QCOMPARE(answer.message, std::optional<QString>("liked"));
        QCOMPARE(answer.data->likes, std::optional<QString>(likes));
        QCOMPARE(answer.data->dislikes, std::optional<QString>("0"));
        QCOMPARE(answer.data->user_like_status, std::optional<qint64>(status));
        QCOMPARE(answer.data->user_desklik_status, std::optional<qint64>(0));
        QCOMPARE(answer.data->comment_id, std::optional<QString>(comment));
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/comments/" + comment + "/like")), QJsonObject({{"profile_id", "pf_1001"}}));
    }

    void likeAnswerMustBeAnObject()
    {
        // Unlike the comment lists, which turn an unexpected shape into an empty result, a like
        // throws.
        api.sandbox().setAnswer({{"path", "/api/comments/cm_401/like"}, {"json", QJsonArray{12}}});
        QVERIFY(thrownBy(comments().likeComment("cm_401")).startsWith(QLatin1String("type: ")));
    }

    void spoilerReport()
    {
        const CommentSpoilReport report = runTask(comments().reportSpoiler("cm_403", "پایان را لو داده"));
        QCOMPARE(report.status, std::optional<QString>("success"));
        QCOMPARE(report.message, std::optional<QString>("Reported"));
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/comments/cm_403/report-spoiler")),
                 QJsonObject({{"profile_id", "pf_1001"}, {"reason", "پایان را لو داده"}}));
    }

    // Every comment write fails before any request without a profile.
    void writesNeedAProfile_data()
    {
        // The calls return different types, so each is wrapped as a function giving its error
        // text. The wrapping also delays them: Qt Test fills the table before init, when the
        // session for the row has not begun.
        QTest::addColumn<Write>("write");
        QTest::newRow("comment") << Write([] { return thrownBy(comments().postComment("x", false, "niloufar-glass-clocks")); });
        QTest::newRow("reply") << Write([] { return thrownBy(comments().postReply("x", "cm_401")); });
        QTest::newRow("like") << Write([] { return thrownBy(comments().likeComment("cm_401")); });
        QTest::newRow("spoiler") << Write([] { return thrownBy(comments().reportSpoiler("cm_401", "x")); });
    }
    void writesNeedAProfile()
    {
        QFETCH(Write, write);
        // Stores an empty id instead of removing the key, so an empty profile id must count as no
        // profile.
        runTask(localStoreWrite(StoredKeys::v2ProfileId, QString()));
        QCOMPARE(write(), QStringLiteral("state: profile required"));
        QVERIFY(api.apiRequests().isEmpty());
    }
};

// Runs the tests on a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestItV2ListsServices)
#include "tst_it_v2_lists_services.moc"
