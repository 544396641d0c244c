/*
 * Runs the legacy genre list, the genre detail page, their use case and the data source's id
 * format against the sandbox. init() starts the session, switches to the legacy API and registers
 * the genre services, so a controller made inside a test finds them ready. Results are read from
 * two sides: the controller's status and items or the failure text, and the queries the sandbox
 * recorded. The last test switches to the v2 server and runs the same detail controller there.
 */
#include "app/features/feature_zhanner/data/zhanner_data_source.h"
#include "app/features/feature_zhanner/domain/zhanner_use_case.h"
#include "app/features/feature_zhanner/presentation/zhanner_controllers.h"
#include "app/features/feature_zhanner/zhanner_row.h"

#include "app/core/models/search_video.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_session.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTest>

namespace {
// These paths serve both to script an answer and to pick out the recorded requests.
const QString kPlayListScript = QStringLiteral("/v10/orvanta/play_list.php");
const QString kTagsScript = QStringLiteral("/v10/orvanta/tags.php");

// Only the id is set, which is the part of a card that videoIdsValue() writes out.
HomeItemData zhannerCard(const QString &id)
{
    HomeItemData card;
    card.id = id;
    return card;
}

// Runs the event loop until the page's load has its answer.
void settleZhannerPage(ZhannerDetailController &page)
{
    // A load must already be under way when this is called, or the wait ends at once. That holds
    // right after setGenre() and loadMore(), where the tests call it.
    QTRY_VERIFY_WITH_TIMEOUT(!page.isLoading(), 30000);
}
} // namespace

// The legacy genres against the sandbox's "tags.php" and "play_list.php",
// and the same screens on the v2 server.
class TestItZhanner : public QObject
{
    Q_OBJECT

    SandboxApi api;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    void init()
    {
        api.start();
        // Set again for each test, because v2PullUpAddsNoDuplicate() turns it off.
        api.useLegacyApi(true);
        registerLegacyGenresRow(locator());
    }
    void cleanup() { api.stop(); }

    void videoIdsValue()
    {
        // The double quotes belong to the value itself: ids 12 and 15 are sent as a quoted "[12,
        // 15]", with a comma and a space between them. An empty list still sends quotes and
        // brackets, not an empty string.
        QCOMPARE(ZhannerDataSource::videoIdsValue({}), QStringLiteral("\"[]\""));
        QCOMPARE(ZhannerDataSource::videoIdsValue({zhannerCard("12"), zhannerCard("15")}), QStringLiteral("\"[12, 15]\""));
    }

    void genreList()
    {
        ZhannerController list;
        runTask(list.loadGenres());
        QCOMPARE(list.status(), PageStatus::success);
        QVERIFY(!list.genres().isEmpty());
        QCOMPARE(list.genres().first().tag, std::optional<QString>(QStringLiteral("درام")));
        // Checks that some version is sent with the request, without tying the test to its value.
        QCOMPARE(queryOf(api.requests(kTagsScript).first().toObject()).value("version").toString().isEmpty(), false);
    }

    void failures_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("message");
        // The message is compared character for character, and the status code is part of it. A
        // dropped connection has no status and gets a text of its own.
        QTest::newRow("500") << QJsonObject{{"status", 500}, {"body", "down"}} << "sonthing went wrong 500}";
        QTest::newRow("dropped connection") << QJsonObject{{"drop", true}} << "error in internet connection";
    }
    void failures()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, message);
        // The two use case calls below ask different scripts, so both are given the same failure
        // and must report it with the same message.
        for (const QString &path : {kTagsScript, kPlayListScript}) {
            QJsonObject scripted = answer;
            scripted.insert("path", path);
            api.sandbox().setAnswer(scripted);
        }
        ZhannerUseCase &useCase = locator().get<ZhannerUseCase>();
        QCOMPARE(failureOf(runTask(useCase.getZhanners())), message);
        QCOMPARE(failureOf(runTask(useCase.getGenreVideos({}, QStringLiteral("drama"), 40))), message);
        // The controller turns the same failure into its error status, where the use case hands
        // back the text.
        ZhannerController list;
        runTask(list.loadGenres());
        QCOMPARE(list.status(), PageStatus::error);
    }

    // A genre opened by its slug: every load asks with the slug, sends the
    // ids loaded so far, and adds only titles not listed yet.
    void pullUpKeepsTheFirstKey()
    {
        ZhannerDetailController page;
        // The second argument differs from the slug "drama" on purpose: the checks on keyWord and
        // playlist_id below can then tell which of the two was sent.
        page.setGenre(Zhanner{QStringLiteral("drama"), QStringLiteral("درام"), std::nullopt}, QStringLiteral("genre-drama"));
        settleZhannerPage(page);
        QCOMPARE(page.items().size(), 40);
        page.loadMore();
        settleZhannerPage(page);
        QCOMPARE(page.items().size(), 80);
        const QJsonArray sent = api.requests(kPlayListScript);
        // Nothing is loaded before the first request, so it carries the empty list. The second
        // must carry at least two ids, which the ", " inside the brackets shows.
        QCOMPARE(queryOf(sent.at(0).toObject()).value("video_ids").toString(), QStringLiteral("\"[]\""));
        const QJsonObject later = queryOf(sent.at(1).toObject());
        QCOMPARE(later.value("keyWord").toString(), QStringLiteral("drama"));
        QCOMPARE(later.value("playlist_id").toString(), QStringLiteral("drama"));
        QVERIFY(later.value("video_ids").toString().startsWith(QStringLiteral("\"[")));
        QVERIFY(later.value("video_ids").toString().contains(QStringLiteral(", ")));
        // Two titles with the same id, or two without one, would leave fewer than 80 entries in
        // the set.
        QSet<QString> ids;
        for (const HomeItemData &item : page.items())
            ids.insert(item.id.value_or(QString()));
        QCOMPARE(ids.size(), 80);
    }

    // The cards' posters, addressed as the card view addresses them, are
    // pictures the sandbox serves.
    void postersAreServed()
    {
        ZhannerDetailController page;
        page.setGenre(Zhanner{QStringLiteral("drama"), QStringLiteral("درام"), std::nullopt}, QString());
        settleZhannerPage(page);
        QCOMPARE(page.status(), PageStatus::success);
        // A set, so that a poster shared by several cards is fetched once.
        QSet<QString> urls;
        for (const HomeItemData &item : page.items())
            urls.insert(SearchVideo::fromJson(item.toJson().toVariantMap()).posterUrl());
        // A card that yields no address would fail here, before any request is made.
        QVERIFY(!urls.contains(QString()));
        QNetworkAccessManager network;
        for (const QString &url : std::as_const(urls)) {
            // The unique_ptr deletes the reply at the end of each round, also when a check returns
            // early.
            std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
            QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
            QVERIFY2(reply->error() == QNetworkReply::NoError, qPrintable(url + QStringLiteral(": ") + reply->errorString()));
            // A reply without a network error could still carry a text page, so the content type
            // is checked too.
            QVERIFY2(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(QStringLiteral("image/")),
                     qPrintable(url));
        }
    }

    // On the v2 server every load answers the same titles: pulling up adds
    // none twice.
    void v2PullUpAddsNoDuplicate()
    {
        // Undoes the legacy switch from init(), and has to come before setGenre(), which starts
        // the first load.
        api.useLegacyApi(false);
        ZhannerDetailController page;
        page.setGenre(Zhanner{QStringLiteral("drama"), QStringLiteral("درام"), std::nullopt}, QString());
        const QString browse = QStringLiteral("/api/movies/browse");
        settleZhannerPage(page);
        QCOMPARE(page.status(), PageStatus::success);
        // The number of titles is left open. What matters is that it is above zero and unchanged
        // after the second load, since comparing two empty lists would prove nothing.
        const qsizetype first = page.items().size();
        QVERIFY(first > 0);
        page.loadMore();
        settleZhannerPage(page);
        QCOMPARE(page.items().size(), first);
        QCOMPARE(queryOf(api.requests(browse).last().toObject()).value("genre").toString(), QStringLiteral("drama"));
    }
};

QTEST_GUILESS_MAIN(TestItZhanner)
#include "tst_it_zhanner.moc"
