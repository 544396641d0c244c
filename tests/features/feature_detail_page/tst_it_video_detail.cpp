/*
 * Exercises the title page's use case directly against the sandbox, checking both the exact
 * requests it sends and how answers and failures come back. Each test starts a fresh API session
 * with a stored user tag and the legacy generation selected; v2 tests then switch over and sign in
 * with or without a profile. Operations run to completion through runTask, after which the helpers
 * read the sandbox log by script, by raw query order or by decoded value. Since the log grows
 * until it is reset, tests that claim nothing was sent first reset it or note its size. The last
 * test reaches the same operations through the locator and the region check.
 */
#include "app/core/services/local_store.h"
#include "app/core/services/seams_title.h"
#include "app/core/services/stored_keys.h"
#include "app/core/utils/utils.h"
#include "app/features/feature_detail_page/domain/video_detail_use_case.h"
#include "platform/dotenv.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_metatypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

#include <functional>

namespace {
// Used both to pick legacy requests out of the log and to build the paths of scripted answers, so
// the two agree on where the scripts live.
const QString kScripts = QStringLiteral("/v10/orvanta/");
const QString kDetailFilm = QStringLiteral("niloufar-glass-clocks");
const QString kSeries = QStringLiteral("sarvnaz-street-house");
const QString kDetailUserTag = QStringLiteral("ut_demo");
// Persian, the query's own separators and blanks.
const QString kTrickyText = QStringLiteral("سلام & #۱ + a=b  پایان");

// Looked up at every call. Qt Test runs a data function before init(), so the lambdas stored in
// table rows resolve the use case only when their row runs, after api.start().
VideoDetailUseCase &useCase() { return locator().get<VideoDetailUseCase>(); }

// The legacy requests logged on base A, as "METHOD script".
QStringList legacyRequests()
{
    QStringList out;
    // Requests outside the legacy path are left out, so an empty result means no script was
    // called, not that nothing was sent.
    for (const QJsonValue &entry : Sandbox::instance().requests(0)) {
        const QJsonObject request = entry.toObject();
        const QString path = request.value(QStringLiteral("path")).toString();
        // For example, a GET of /v10/orvanta/video.php becomes "GET video.php".
        if (path.startsWith(kScripts))
            out << request.value(QStringLiteral("method")).toString() + QLatin1Char(' ') + path.mid(kScripts.size());
    }
    return out;
}

QJsonObject lastRequest()
{
    const QJsonArray all = Sandbox::instance().requests(0);
    // last() must not be called on an empty array. The empty object makes later lookups give empty
    // values, so a missing request shows up as a failed comparison.
    return all.isEmpty() ? QJsonObject() : all.last().toObject();
}

// The raw query of a logged request, in the order it was sent.
QString rawQueryOf(const QJsonObject &request)
{
    const QString target = request.value(QStringLiteral("target")).toString();
    const qsizetype mark = target.indexOf(QLatin1Char('?'));
    // "/x.php?a=1&b=2" gives "a=1&b=2"; a target without a question mark gives an empty string.
    return mark < 0 ? QString() : target.mid(mark + 1);
}

// The decoded keys of a raw query, in order.
QStringList keysOf(const QString &rawQuery)
{
    // Read from the raw query because a QJsonObject does not keep the order in which keys were
    // sent. An empty query gives an empty list.
    QStringList keys;
    for (const auto &[key, value] : QUrlQuery(rawQuery).queryItems(QUrl::FullyDecoded))
        keys << key;
    return keys;
}

using Operation = std::function<void()>;
} // namespace

// The title page's data operations against the sandbox, in both server
// generations.
class TestItVideoDetail : public QObject
{
    Q_OBJECT

    SandboxApi api;

    const Sandbox &sandbox() const { return Sandbox::instance(); }

    void useLegacy(bool legacy) { api.useLegacyApi(legacy); }
    // Scripts the sandbox's answer for one legacy script. The path goes in last, so it replaces
    // any path already present in the given object.
    void answer(const QString &script, const QJsonObject &with)
    {
        QJsonObject scripted = with;
        scripted.insert(QStringLiteral("path"), kScripts + script);
        sandbox().setAnswer(scripted);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    void init()
    {
        api.start();
        // Several operations take no user tag argument and still send one; it comes from this
        // stored value.
        runTask(localStoreWrite(StoredKeys::userTag, kDetailUserTag));
        // Makes legacy the starting point of every test and data row; the v2 tests switch it off
        // themselves.
        useLegacy(true);
    }
    void cleanup()
    {
        api.stop();
    }

    // One row per legacy operation: the call, the single request it must cause, its query keys in
    // exact order, and whether the build number goes along as version.
    void legacyRequestForms_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("version");

        const QString tag = kDetailFilm;
        // The tag is captured by value because the lambda runs after this function has returned,
        // when a reference to the local would no longer be valid.
        QTest::newRow("title") << Operation([tag] { runTask(useCase().getVideoDetail(tag, kDetailUserTag)); })
                               << "GET video.php" << QStringList{"tag", "user_tag", "type", "limit", "version"} << true;
        QTest::newRow("bookmark") << Operation([tag] { runTask(useCase().bookmarkVideo(tag, kDetailUserTag, "add")); })
                                  << "POST user_bookmark.php" << QStringList{"vid_tag", "user_tag", "type", "version"}
                                  << true;
        QTest::newRow("favourite") << Operation([tag] { runTask(useCase().favoriteVideo(tag, kDetailUserTag, "remove")); })
                                   << "POST user_favorite.php"
                                   << QStringList{"vid_tag", "user_tag", "type", "version"} << true;
        // No user tag is passed here, yet user_tag is expected in the query, filled from the local
        // store.
        QTest::newRow("suggestions") << Operation([tag] { runTask(useCase().getSuggestions("a, b", tag)); })
                                     << "POST suggestion.php"
                                     << QStringList{"video_tags", "video_select_tag", "user_tag", "version"} << true;
        QTest::newRow("gallery") << Operation([] { runTask(useCase().getGallery("g101")); }) << "POST photogallery.php"
                                 << QStringList{"gallery_id", "version"} << true;
        QTest::newRow("comments") << Operation([tag] { runTask(useCase().getComments(tag)); }) << "POST comment.php"
                                  << QStringList{"video_tags", "version", "user_tag", "type", "page"} << true;
        // From here on comment.php serves several operations. Replies, like, dislike and the
        // spoiler report send the same three keys; a reply adds its text in second place. None of
        // them sends version.
        QTest::newRow("replies") << Operation([] { runTask(useCase().getCommentReplies("501")); }) << "POST comment.php"
                                 << QStringList{"comment_id", "user_tag", "type"} << false;
        QTest::newRow("like") << Operation([] { runTask(useCase().likeComment("501")); }) << "POST comment.php"
                              << QStringList{"comment_id", "user_tag", "type"} << false;
        QTest::newRow("dislike") << Operation([] { runTask(useCase().dislikeComment("501")); }) << "POST comment.php"
                                 << QStringList{"comment_id", "user_tag", "type"} << false;
        QTest::newRow("reply") << Operation([] { runTask(useCase().replyToComment("501", kTrickyText)); })
                               << "POST comment.php" << QStringList{"comment_id", "reply_text", "user_tag", "type"}
                               << false;
        // The id is no number and still goes out. The reason given here has no key of its own in
        // the expected query.
        QTest::newRow("spoiler") << Operation([] { runTask(useCase().reportSpoiler("c-77", "reason")); })
                                 << "POST comment.php" << QStringList{"comment_id", "user_tag", "type"} << false;
        // Unlike the other writes to comment.php, this one carries the version and names its
        // fields with a comment_ prefix.
        QTest::newRow("add comment") << Operation([tag] { runTask(useCase().addComment(tag, kDetailUserTag, kTrickyText)); })
                                     << "POST comment.php"
                                     << QStringList{"comment_vid_tag", "comment_user_tag", "comment_message", "type",
                                                    "version"}
                                     << true;
        // An empty key list means that ip.php is called with no query at all.
        QTest::newRow("location") << Operation([] { runTask(useCase().getIpLocation()); }) << "GET ip.php"
                                  << QStringList() << false;
    }
    void legacyRequestForms()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, request);
        QFETCH(QStringList, keys);
        QFETCH(bool, version);

        // The result is dropped on purpose: these rows are about the request, and the answers have
        // tests of their own.
        operation();
        // Comparing with a one-element list also rules out a second or repeated legacy request.
        QCOMPARE(legacyRequests(), QStringList{request});
        const QJsonObject logged = lastRequest();
        // The order matters here, so keys come from the raw query; the values below are read from
        // the decoded object, where order plays no part.
        QCOMPARE(keysOf(rawQueryOf(logged)), keys);
        const QJsonObject query = queryOf(logged);
        QCOMPARE(query.contains("version"), version);
        if (version)
            QCOMPARE(query.value("version").toString(), appBuildNumber());
        // Holds for both sources of the tag, the argument and the local store, because init()
        // stores the same value the rows pass.
        if (keys.contains("user_tag"))
            QCOMPARE(query.value("user_tag").toString(), kDetailUserTag);
        // Nothing travels in a body, POST included.
        QCOMPARE(logged.value("body").toObject().value("size").toInt(), 0);
    }

    void legacyQueryValuesArriveIntact()
    {
        runTask(useCase().addComment(kDetailFilm, kDetailUserTag, kTrickyText));
        // Unescaped, the text would not survive: & would start another parameter, # would begin a
        // fragment and + could turn into a blank. Equality also covers the double blank and the
        // Persian letters.
        QCOMPARE(queryOf(lastRequest()).value("comment_message").toString(), kTrickyText);
        runTask(useCase().replyToComment("501", kTrickyText));
        QCOMPARE(queryOf(lastRequest()).value("reply_text").toString(), kTrickyText);
        QCOMPARE(queryOf(lastRequest()).value("comment_id").toString(), QStringLiteral("501"));

        // The spoiler report sends its id as given; the others need an
        // integer and send nothing for another id.
        runTask(useCase().reportSpoiler("c-77", "reason"));
        QCOMPARE(queryOf(lastRequest()).value("comment_id").toString(), QStringLiteral("c-77"));
        // Clears the log, so the empty list checked after the four refused calls proves that none
        // of them reached a script.
        sandbox().reset();
        // The four ids are each no integer in a different way: a letter prefix, a trailing letter,
        // nothing at all and a decimal point. Each must give a failed state without sending.
        QVERIFY(runTask(useCase().likeComment("c-77")).isFailed());
        QVERIFY(runTask(useCase().dislikeComment("12a")).isFailed());
        QVERIFY(runTask(useCase().getCommentReplies("")).isFailed());
        QVERIFY(runTask(useCase().replyToComment("1.5", "x")).isFailed());
        QCOMPARE(legacyRequests(), QStringList());

        // Without a stored user tag the parameter goes out empty.
        runTask(localStoreRemove(StoredKeys::userTag));
        runTask(useCase().getComments(kDetailFilm));
        // The separators on both sides pin an empty value: the tag stands between version and
        // type, so a stored value or a dropped parameter would not match.
        QVERIFY(rawQueryOf(lastRequest()).contains(QLatin1String("&user_tag=&")));
    }

    // The order of calls counts, as the sandbox keeps what is written: comments are counted before
    // one is added, and replies are read before one is posted.
    void legacyAnswers()
    {
        const DataState<Video> film = runTask(useCase().getVideoDetail(kDetailFilm, kDetailUserTag));
        QCOMPARE(film.value().tag, std::optional<QString>(kDetailFilm));
        QCOMPARE(film.value().type, std::optional<QString>("video"));
        // A series comes back with the type "session", a film with "video".
        QCOMPARE(runTask(useCase().getVideoDetail(kSeries, kDetailUserTag)).value().type, std::optional<QString>("session"));
        // failureOf turns a state into its message, so an unknown tag can be checked by text.
        QCOMPARE(failureOf(runTask(useCase().getVideoDetail("nothing-here", kDetailUserTag))), QStringLiteral("Not Found"));

        QCOMPARE(runTask(useCase().getSuggestions("a, b", kDetailFilm)).value().size(), 2);
        QCOMPARE(runTask(useCase().getGallery("g101")).value().size(), 2);
        QCOMPARE(runTask(useCase().getComments(kDetailFilm)).value().size(), 2);
        QCOMPARE(runTask(useCase().getCommentReplies("501")).value().data->size(), 1);
        // Likes arrive as optional text, not as a number.
        QCOMPARE(runTask(useCase().likeComment("501")).value().data->likes, std::optional<QString>("4"));
        // Comment 501 had one reply above; the answer to the new reply carries the whole list, now
        // two long.
        QCOMPARE(runTask(useCase().replyToComment("501", "باشه")).value().data->size(), 2);
        QCOMPARE(runTask(useCase().reportSpoiler("502", "x")).value().status, std::optional<QString>("success"));
        QCOMPARE(runTask(useCase().addComment(kDetailFilm, kDetailUserTag, "خوب بود")).value(),
                 QStringLiteral("Comment Added Successfully"));
        // The comment just added must be the first of the list, so this checks its place as well
        // as its text.
        QCOMPARE(runTask(useCase().getComments(kDetailFilm)).value().first().comment, std::optional<QString>("خوب بود"));
        QCOMPARE(runTask(useCase().getIpLocation()).value().country, std::optional<QString>("IR"));

        // Saving and unsaving in the legacy scripts.
        QCOMPARE(runTask(useCase().bookmarkVideo(kDetailFilm, kDetailUserTag, "add")).value(), QStringLiteral("added"));
        // Reads the sandbox's own state, since the answer "added" alone would not prove that the
        // title was saved under this user.
        QCOMPARE(sandbox().control("GET", "legacy-title").toObject()["bookmarks"].toObject()[kDetailUserTag].toArray(),
                 QJsonArray{kDetailFilm});
        QCOMPARE(runTask(useCase().bookmarkVideo(kDetailFilm, kDetailUserTag, "remove")).value(), QStringLiteral("removed"));
        QCOMPARE(runTask(useCase().favoriteVideo(kDetailFilm, kDetailUserTag, "add")).value(), QStringLiteral("added"));
    }

    void legacyOddAnswers_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QJsonObject>("scripted");
        // An empty message means that any failure will do; otherwise the text must match exactly.
        QTest::addColumn<QString>("message");

        // A gallery that is an object rather than a list is no success (the
        // reader's own message).
        QTest::newRow("gallery object") << "photogallery.php" << QJsonObject{{"json", QJsonObject{{"a", 1}}}}
                                        << QString();
        // Here the body is plain text and not JSON. Anything that is not the expected confirmation
        // has to become a failure, even though the request itself went through.
        QTest::newRow("comment not added") << "comment.php" << QJsonObject{{"body", "nope"}}
                                           << "Error on adding comment";
        QTest::newRow("bookmark neither") << "user_bookmark.php" << QJsonObject{{"body", "hmm"}} << "error";
    }
    void legacyOddAnswers()
    {
        QFETCH(QString, script);
        QFETCH(QJsonObject, scripted);
        QFETCH(QString, message);
        answer(script, scripted);
        QString got;
        // The script name also chooses the operation, so a new row for another script needs its
        // own branch; without one it would run the bookmark call.
        if (script == "photogallery.php")
            got = failureOf(runTask(useCase().getGallery("g101")));
        else if (script == "comment.php")
            got = failureOf(runTask(useCase().addComment(kDetailFilm, kDetailUserTag, "x")));
        else
            got = failureOf(runTask(useCase().bookmarkVideo(kDetailFilm, kDetailUserTag, "add")));
        // "(success)" is what failureOf gives for a state that did not fail. This check guards the
        // rows with an empty message, which compare nothing else.
        QVERIFY2(got != QLatin1String("(success)"), qPrintable(got));
        if (!message.isEmpty())
            QCOMPARE(got, message);
    }

    // A 500 or a dropped connection on each legacy path ends in a failure,
    // never in an exception.
    void legacyTransportFailures_data()
    {
        QTest::addColumn<QJsonObject>("scripted");
        // One row answers with an error status and a JSON message, the other closes the connection
        // without an answer. Both must give the same texts, so the server's "down" is not passed
        // on.
        QTest::newRow("500") << QJsonObject{{"status", 500}, {"json", QJsonObject{{"message", "down"}}}};
        QTest::newRow("dropped") << QJsonObject{{"drop", true}};
    }
    void legacyTransportFailures()
    {
        QFETCH(QJsonObject, scripted);
        QJsonObject everyScript = scripted;
        // The star covers all legacy scripts, so one scripted answer serves the whole list of
        // calls below.
        everyScript.insert("path", kScripts + "*");
        sandbox().setAnswer(everyScript);

        const QString connection = QStringLiteral("Error on Internet Connection");
        QCOMPARE(failureOf(runTask(useCase().getVideoDetail(kDetailFilm, kDetailUserTag))), connection);
        QCOMPARE(failureOf(runTask(useCase().bookmarkVideo(kDetailFilm, kDetailUserTag, "add"))), connection);
        QCOMPARE(failureOf(runTask(useCase().favoriteVideo(kDetailFilm, kDetailUserTag, "add"))), connection);
        QCOMPARE(failureOf(runTask(useCase().getSuggestions("a", kDetailFilm))), connection);
        QCOMPARE(failureOf(runTask(useCase().getGallery("g101"))), connection);
        QCOMPARE(failureOf(runTask(useCase().getComments(kDetailFilm))), connection);
        QCOMPARE(failureOf(runTask(useCase().addComment(kDetailFilm, kDetailUserTag, "x"))), connection);
        QCOMPARE(failureOf(runTask(useCase().getIpLocation())), connection);
        // These five operations give a different text: a small first letter and a trailing blank
        // with more after it. The rest varies, so only the beginning is compared.
        const QString guarded = QStringLiteral("error on internet connection ");
        QVERIFY(failureOf(runTask(useCase().getCommentReplies("501"))).startsWith(guarded));
        QVERIFY(failureOf(runTask(useCase().likeComment("501"))).startsWith(guarded));
        QVERIFY(failureOf(runTask(useCase().dislikeComment("501"))).startsWith(guarded));
        QVERIFY(failureOf(runTask(useCase().replyToComment("501", "x"))).startsWith(guarded));
        QVERIFY(failureOf(runTask(useCase().reportSpoiler("501", "x"))).startsWith(guarded));
    }

    void v2Operations()
    {
        useLegacy(false);
        // Signing in comes after the switch to v2 and picks the profile the later calls act for.
        api.signIn("pf_1001");
        QCOMPARE(runTask(useCase().getVideoDetail(kDetailFilm, kDetailUserTag)).value().type, std::optional<QString>("video"));
        QCOMPARE(runTask(useCase().getVideoDetail(kSeries, kDetailUserTag)).value().type, std::optional<QString>("session"));
        // The v2 failure has its own Persian text, where the legacy one says "Not Found" for an
        // unknown tag.
        QCOMPARE(failureOf(runTask(useCase().getVideoDetail("no-such-title", kDetailUserTag))),
                 QStringLiteral("محتوا یافت نشد"));
        QCOMPARE(runTask(useCase().getComments(kDetailFilm)).value().size(), 3);
        QCOMPARE(runTask(useCase().getComments(kSeries)).value().size(), 1);

        // Empties the log, so the count of 0 below covers just the dislike and the location.
        sandbox().reset();
        // Refused on the client with a fixed message, without asking the server.
        QCOMPARE(failureOf(runTask(useCase().dislikeComment("cm_401"))), QStringLiteral("dislike not supported"));
        // The country is in small letters here, while the legacy script gives "IR", so code
        // comparing it has to accept both. No request on base 0 is needed for it.
        QCOMPARE(runTask(useCase().getIpLocation()).value().country, std::optional<QString>("ir"));
        QCOMPARE(sandbox().requests(0).size(), 0);

        // The suggestions and the gallery still come from the legacy scripts.
        QCOMPARE(runTask(useCase().getSuggestions("a", kDetailFilm)).value().size(), 2);
        QCOMPARE(runTask(useCase().getGallery("g101")).value().size(), 2);
        // The log was last reset before the dislike, so this list also shows that neither of those
        // two calls touched a script.
        QCOMPARE(legacyRequests(), QStringList({"POST suggestion.php", "POST photogallery.php"}));
    }

    void v2SavedLists()
    {
        useLegacy(false);
        api.signIn("pf_1001");
        QCOMPARE(runTask(useCase().bookmarkVideo(kSeries, kDetailUserTag, "add")).value(), QStringLiteral("added successfully"));
        // Requests are counted by path, so each check looks at one endpoint and ignores lookups
        // made on the way.
        QCOMPARE(api.requests("/api/watchlist").size(), 1);
        // Anything but exactly "add" removes.
        QCOMPARE(runTask(useCase().bookmarkVideo(kSeries, kDetailUserTag, "Add")).value(), QStringLiteral("removed"));
        // Removal addresses the entry by kind and catalogue id: the tag sarvnaz-street-house has
        // become sr_201, so it must be resolved before the request. The capital letter in "Add" is
        // enough to end up here.
        QCOMPARE(api.requests("/api/watchlist/series/sr_201").size(), 1);
        QCOMPARE(runTask(useCase().favoriteVideo(kDetailFilm, kDetailUserTag, "add")).value(), QStringLiteral("added successfully"));
        QCOMPARE(api.requests("/api/favorites").size(), 1);
        // Both lists were changed through v2 alone; this has to come before the fallback below,
        // which does call a script.
        QCOMPARE(legacyRequests(), QStringList());

        // A title the catalogue does not know goes to the legacy script.
        QCOMPARE(runTask(useCase().bookmarkVideo("legacy-only", kDetailUserTag, "add")).value(), QStringLiteral("added"));
        QCOMPARE(legacyRequests(), QStringList{"POST user_bookmark.php"});
    }

    void v2SavedListsNeedAProfile()
    {
        useLegacy(false);
        api.signIn(std::nullopt);
        // Measured after signing in, so requests made while setting up the session are not counted
        // against the two calls.
        const qsizetype before = sandbox().requests(0).size();
        QCOMPARE(failureOf(runTask(useCase().bookmarkVideo(kDetailFilm, kDetailUserTag, "add"))), QStringLiteral("profile required"));
        QCOMPARE(failureOf(runTask(useCase().favoriteVideo(kDetailFilm, kDetailUserTag, "remove"))),
                 QStringLiteral("profile required"));
        // An unchanged count shows that the profile is checked first, before even a catalogue
        // lookup is sent.
        QCOMPARE(sandbox().requests(0).size(), before);
    }

    void seamsReachTheUseCase()
    {
        // Other features load a title through this interface and not through the use case, so it
        // has to be registered and give the same result.
        TitleLoadByTag *loader = locator().find<TitleLoadByTag>();
        QVERIFY(loader);
        QCOMPARE(runTask(loader->getVideoDetail(kDetailFilm, kDetailUserTag)).value().tag, std::optional<QString>(kDetailFilm));

        // With the sandbox's starting country, IR, the region counts as inside.
        QCOMPARE(runTask(Utils::isInServiceRegion()), ServiceRegion::inside);
        sandbox().control("POST", "legacy-title/ip", QJsonObject{{"country", "US"}});
        // The changed country is seen at once, so the earlier answer was not kept for this call.
        QCOMPARE(runTask(Utils::isInServiceRegion()), ServiceRegion::outside);
        sandbox().control("POST", "legacy-title/ip", QJsonObject{{"fail", true}});
        // A failed lookup is unknown and not outside, so callers can tell a network problem from a
        // foreign country.
        QCOMPARE(runTask(Utils::isInServiceRegion()), ServiceRegion::unknown);
    }
};

// Creates a core application only: the operations need an event loop for their network replies,
// but no window system.
QTEST_GUILESS_MAIN(TestItVideoDetail)
#include "tst_it_video_detail.moc"
