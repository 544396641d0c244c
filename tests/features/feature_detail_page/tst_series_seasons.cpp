/*
 * Checks when a detail page asks for the seasons of its title and what its season model holds
 * afterwards. init() gives each test a fresh fixture and a fake play list that answers with two
 * seasons. The page tests then set the title records, open or switch the page, and read back the
 * requests the fake has logged and the season names the page holds. The thumbnail test stands
 * apart and calls a static function without a page.
 */
#include "tests/features/feature_detail_page/fake_video_detail.h"

#include "app/core/params/play_list_params.h"
#include "platform/package_info.h"

#include <QTest>

namespace {
// A successful answer with one season for each name, in the given order, and one default-made
// episode in each season.
SessionModel seasons(const QStringList &names)
{
    SessionModel model;
    model.status = QStringLiteral("success");
    model.code = QStringLiteral("200");
    // The season list is optional and must be created before the loop appends to it. With no names
    // the answer then holds an empty list, which is not the same as no list.
    model.data.emplace();
    for (const QString &name : names) {
        Eposiod season;
        season.title = name;
        season.episoids = QList<EpisoidsData>{EpisoidsData()};
        model.data->append(season);
    }
    return model;
}

// A missing model or a missing list gives an empty list of names, so a comparison fails with a
// readable difference instead of reading an empty optional. A season without a title still adds an
// empty name, which keeps the count right.
QStringList namesOf(const std::optional<SessionModel> &model)
{
    QStringList names;
    if (model && model->data) {
        for (const Eposiod &season : *model->data)
            names << season.title.value_or(QString());
    }
    return names;
}
} // namespace

// The seasons of a series on the title page: which titles ask, the
// play-list fallback and its request, late answers, and the thumbnail rule
// of v2 episodes.
class TestSeriesSeasons : public QObject
{
    Q_OBJECT

    std::unique_ptr<DetailFixture> f;
    // Kept beside the fixture so that a test can change the answers and read the requests while
    // the page uses the same object.
    std::shared_ptr<FakePlayListSeasons> playlist;

private Q_SLOTS:
    // QTest runs this before each test function and before each data row, so the request counts
    // below start from zero every time.
    void init()
    {
        f = std::make_unique<DetailFixture>();
        playlist = putSeam<PlayListSeasons>(std::make_shared<FakePlayListSeasons>());
        // The answer unless a test sets its own. A later call of only() takes its place, as the
        // failure test and the late-answer test need.
        playlist->answers.only(DataSuccess<SessionModel>{seasons({"فصل ۱", "فصل ۲"})});
    }
    void cleanup()
    {
        f.reset();
        playlist.reset();
    }

    // The type decides first: the film has a common tag as well and still asks nothing. For a
    // series the common tag \"c\" goes before the record's own tag \"s\", which is used when the
    // common tag is empty. The id \"1\" is present in all rows and never becomes the key, because
    // a tag is there.
    void whichTitlesAsk_data()
    {
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<QString>("commonTag");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key"); // empty: no request
        QTest::newRow("film") << std::optional<QString>("video") << "c" << "1" << "";
        QTest::newRow("no type") << std::optional<QString>() << "c" << "1" << "";
        QTest::newRow("series by common tag") << std::optional<QString>("session") << "c" << "1" << "c";
        QTest::newRow("series by its tag") << std::optional<QString>("session") << "" << "1" << "s";
    }
    void whichTitlesAsk()
    {
        QFETCH(std::optional<QString>, type);
        QFETCH(QString, commonTag);
        QFETCH(QString, id);
        QFETCH(QString, key);
        Video video = titleRecord(QStringLiteral("s"));
        video.type = type;
        video.common_tag = commonTag;
        video.id = id;
        f->answerTitle(video);
        auto page = f->openPage(QStringLiteral("s"));
        // QCOMPARE leaves the function on a mismatch, so first() further down has a request to
        // return.
        QCOMPARE(playlist->requests.size(), key.isEmpty() ? 0 : 1);
        if (key.isEmpty()) {
            QVERIFY(!page->seasonModel());
            return;
        }
        // The play-list request: the series key twice, the series' type, every
        // kind of title, nothing loaded yet, 1000 at most, the version name.
        const PlayListParams &sent = playlist->requests.first();
        QCOMPARE(sent.playlistId.toString(), key);
        QCOMPARE(sent.keyWord, key);
        QCOMPARE(sent.playlistType.toString(), QStringLiteral("session"));
        QCOMPARE(sent.videoIds, QStringLiteral("[]"));
        QCOMPARE(sent.videoType, VideoTypeType::both);
        QCOMPARE(sent.amount, 1000);
        QCOMPARE(sent.version, PackageInfo::current().version);
        QCOMPARE(namesOf(page->seasonModel()), QStringList({"فصل ۱", "فصل ۲"}));
    }

    // A series whose tag, common tag and id are all empty has no key.
    void aSeriesWithoutAnyKeyAsksNothing()
    {
        Video video = titleRecord(QStringLiteral("s"));
        video.type = QStringLiteral("session");
        video.common_tag = QString();
        // With common tag and id gone, the tag \"s\" is the last key left. The first load
        // therefore still asks once, which shows that the record counts as a series.
        video.id.reset();
        DetailPageController page;
        f->repository->titles[QStringLiteral("s")].only(DataSuccess<Video>{video});
        // Loaded under its tag, then the tag goes from the record.
        page.setTag(QStringLiteral("s"));
        runTask(page.load());
        QCOMPARE(playlist->requests.size(), 1);
        // The page now opens \"s2\", but the key comes from the record and not from the tag the
        // page was opened with. The count staying at 1 means that the second load added no
        // request.
        video.tag.reset();
        page.setTag(QStringLiteral("s2"));
        f->repository->titles[QStringLiteral("s2")].only(DataSuccess<Video>{video});
        runTask(page.load());
        QCOMPARE(playlist->requests.size(), 1);
    }

    void aFailedPlayListLeavesNoSeasons()
    {
        playlist->answers.only(DataFailed(QStringLiteral("error in getting data")));
        Video video = titleRecord(QStringLiteral("s"), QStringLiteral("session"));
        f->answerTitle(video);
        auto page = f->openPage(QStringLiteral("s"));
        QVERIFY(!page->seasonModel());
    }

    // Without the play-list part nothing is asked and nothing breaks.
    void withoutThePlayListPart()
    {
        // Undoes what init() has put in place. The next init() puts a new fake there, so the
        // removal does not reach other tests.
        locator().remove<PlayListSeasons>();
        f->answerTitle(titleRecord(QStringLiteral("s"), QStringLiteral("session")));
        auto page = f->openPage(QStringLiteral("s"));
        QCOMPARE(page->status(), PageStatus::success);
        QVERIFY(!page->seasonModel());
    }

    // A film restored after a series shows no seasons; the series restored
    // loads its own again.
    void restoresAndSeasons()
    {
        f->answerTitle(titleRecord(QStringLiteral("film")));
        f->answerTitle(titleRecord(QStringLiteral("series"), QStringLiteral("session")));
        // The page goes film, series, film, which leaves two titles to go back to: first the
        // series, then the first film.
        auto page = f->openPage(QStringLiteral("film"));
        runTask(page->openInPlace(QStringLiteral("series"), QString()));
        runTask(page->openInPlace(QStringLiteral("film"), QString()));
        QVERIFY(!page->seasonModel());
        // No task is run after going back, so the seasons have to be there as soon as the call
        // returns.
        QVERIFY(page->showPreviousTitle());
        QCOMPARE(namesOf(page->seasonModel()), QStringList({"فصل ۱", "فصل ۲"}));
        QVERIFY(page->showPreviousTitle());
        QVERIFY(!page->seasonModel());
    }

    // The seasons of a series the page has left are not appended to those
    // of the next one.
    void lateSeasonsAreDropped()
    {
        // Holds back the first play-list answer, the one for \"s1\", until release(). The second
        // answer, for \"s2\", has no gate and overtakes it.
        Gate slow;
        playlist->answers.only(DataSuccess<SessionModel>{seasons({"قدیمی"})}, slow)
            .then(DataSuccess<SessionModel>{seasons({"تازه"})});
        f->answerTitle(titleRecord(QStringLiteral("s1"), QStringLiteral("session")));
        f->answerTitle(titleRecord(QStringLiteral("s2"), QStringLiteral("session")));
        auto page = f->openPage(QStringLiteral("s1"));
        runTask(page->openInPlace(QStringLiteral("s2"), QString()));
        QCOMPARE(namesOf(page->seasonModel()), QStringList{"تازه"});
        slow.release();
        // Same list as before the release. Had the late answer been appended or put in place,
        // \"قدیمی\" would show up here.
        QCOMPARE(namesOf(page->seasonModel()), QStringList{"تازه"});
    }

    void pickEpisodeThumbnail_data()
    {
        QTest::addColumn<QVariantMap>("episode");
        QTest::addColumn<std::optional<QString>>("thumbnail");
        QVariantMap nullText;
        // The text \"null\", not a null value: it has to be skipped like a blank one so that
        // \"image\" gets its turn.
        nullText.insert(QStringLiteral("thumbnailUrl"), QStringLiteral("null"));
        nullText.insert(QStringLiteral("image"), QStringLiteral("  stills/e1.jpg "));
        QVariantMap still;
        still.insert(QStringLiteral("thumbnailUrl"), QStringLiteral("   "));
        still.insert(QStringLiteral("still_url"), QStringLiteral("stills/e2.jpg"));
        // A QVariantMap is sorted by key, so \"poster_url\" comes before \"thumbnail\" in it.
        // Expecting t.jpg shows that the picker follows its own order of keys and not that of the
        // map.
        QVariantMap order;
        order.insert(QStringLiteral("poster_url"), QStringLiteral("p.jpg"));
        order.insert(QStringLiteral("thumbnail"), QStringLiteral("t.jpg"));
        QVariantMap none;
        none.insert(QStringLiteral("image"), QStringLiteral("null"));
        QTest::newRow("\"null\" skipped, blanks trimmed") << nullText << std::optional<QString>("stills/e1.jpg");
        QTest::newRow("blank skipped to the still") << still << std::optional<QString>("stills/e2.jpg");
        QTest::newRow("key order") << order << std::optional<QString>("t.jpg");
        QTest::newRow("none") << none << std::optional<QString>();
    }
    void pickEpisodeThumbnail()
    {
        QFETCH(QVariantMap, episode);
        QFETCH(std::optional<QString>, thumbnail);
        QCOMPARE(DetailPageController::pickEpisodeThumbnail(episode), thumbnail);
    }
};

QTEST_GUILESS_MAIN(TestSeriesSeasons)
#include "tst_series_seasons.moc"
