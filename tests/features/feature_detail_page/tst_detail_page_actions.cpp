/*
 * Runs the title page's actions against scripted fakes and checks what comes out: launches
 * recorded by the playback fake, snack texts, dialogs shown, the clipboard and the stored resume
 * record. Before each test init installs the fakes; the test then stores any user state and calls
 * open, which scripts the answers, loads the page and hands its controller to the actions. Season
 * and episode numbers are zero-based in calls and records, and one-based in the texts shown to the
 * user. Two tests also build the section's own state object over the same controller, to check
 * that it agrees with the actions.
 */
#include "tests/features/feature_detail_page/fake_video_detail.h"

#include "app/core/params/play_list_params.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_player.h"
#include "app/core/services/seams_title.h"
#include "app/features/feature_detail_page/presentation/comment_controller.h"
#include "app/features/feature_detail_page/presentation/detail_page_actions.h"
#include "app/features/feature_detail_page/presentation/detail_sessions_state.h"
#include "tests/support/fake_dialog_presenter.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

namespace {
// Builds one season per entry of counts, the entry being its number of episodes. An empty list
// gives a successful answer with zero seasons, which is what the missing-seasons test relies on.
SessionModel seasonsWith(const QList<int> &counts)
{
    SessionModel model;
    model.status = QStringLiteral("success");
    model.code = QStringLiteral("200");
    // The list must exist before anything is appended, and it stays present, though empty, when
    // there are no counts.
    model.data.emplace();
    for (int s = 0; s < counts.size(); ++s) {
        Eposiod season;
        season.episoids.emplace();
        for (int e = 0; e < counts[s]; ++e) {
            EpisoidsData episode;
            // The id repeats the zero-based position, so a test can tell which episode a flat
            // index landed on: "2-4" is the fifth episode of the third season.
            episode.id = QStringLiteral("%1-%2").arg(s).arg(e);
            season.episoids->append(episode);
        }
        model.data->append(season);
    }
    return model;
}

// What the title page hands the player.
class RecordingPlayback : public TitlePlayback
{
public:
    // One recorded launch. For both sizes -1 means that no list was passed at all, which differs
    // from 0, an empty list.
    struct Call
    {
        QString tag;
        std::optional<int> index;
        int listSize = -1;
        std::optional<QString> listedId;
        int seasons = -1;
    };
    QList<Call> calls;
    QCoro::Task<> launch(Video video, std::optional<int> index, std::optional<QList<EpisoidsData>> list,
                         std::optional<QList<Eposiod>> sessions) override
    {
        Call call{video.tag.value_or(QString()), index, list ? int(list->size()) : -1, std::nullopt,
                  sessions ? int(sessions->size()) : -1};
        // An index outside the list leaves listedId unset instead of reading past the end, so a
        // wrong index shows up as a failed comparison.
        if (list && index && *index >= 0 && *index < list->size())
            call.listedId = list->at(*index).id;
        calls << call;
        // Nothing is awaited, so a launch is complete once it is recorded, and no page is pushed.
        co_return;
    }
};
} // namespace

// The title page's controls: play, series start, episodes with their gate and
// resume record, share, and the reply outcome.
class TestDetailPageActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<DetailFixture> f;
    std::shared_ptr<FakePlayListSeasons> playlist;
    std::shared_ptr<RecordingPlayback> playback;
    std::shared_ptr<OverlayHost> overlay;
    std::shared_ptr<FakeDialogPresenter> dialogs;
    std::unique_ptr<DetailPageController> detail;
    // Is given the raw pointer of detail, so it has to be destroyed before detail.
    std::unique_ptr<DetailPageActions> actions;

    // A missing title and an empty one both read as an empty string, the value expected for an
    // accepted reply.
    QString snackTitle() const { return overlay->snackProperties().value(QStringLiteral("title")).toString(); }
    QString snackMessage() const { return overlay->snackProperties().value(QStringLiteral("message")).toString(); }

    // The answers are scripted before openPage, because opening already loads the title. The video
    // must have a tag, since it is dereferenced here. Call it once per test: a second call would
    // destroy the first controller while the earlier actions still point to it.
    void open(const Video &video, const QList<int> &seasonCounts = {})
    {
        playlist->answers.only(DataSuccess<SessionModel>{seasonsWith(seasonCounts)});
        f->answerTitle(video);
        detail = f->openPage(*video.tag);
        actions = std::make_unique<DetailPageActions>();
        actions->setController(detail.get());
    }

    // The common tag c1 differs from the title's own tag s1 so that the tests can see which one
    // names the resume record: the key is series_resume_c1. Without an access value the video type
    // stays as titleRecord made it.
    static Video series(std::optional<VideoTypeEnum> access)
    {
        Video video = titleRecord(QStringLiteral("s1"), QStringLiteral("session"));
        video.common_tag = QStringLiteral("c1");
        if (access)
            video.video_type = VideoType{access};
        return video;
    }

    // An invalid expiry or flag is not written, so its key stays absent, which is a different case
    // from a stored false. Both callers run this before open, so the page loads with the user
    // state in place.
    static void storePremium(const QString &status, const QVariant &expiry, const QVariant &flag)
    {
        runTask(localStoreWrite(StoredKeys::userStatus, status));
        if (expiry.isValid())
            runTask(localStoreWrite(StoredKeys::premiumUntil, expiry));
        if (flag.isValid())
            runTask(localStoreWrite(StoredKeys::isPremium, flag));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<DetailFixture>();
        playlist = putSeam<PlayListSeasons>(std::make_shared<FakePlayListSeasons>());
        playback = putSeam<TitlePlayback>(std::make_shared<RecordingPlayback>());
        overlay = std::make_shared<OverlayHost>();
        locator().put<OverlayHost>(overlay);
        // The paid-content dialog is answered at once, dismissed.
        dialogs = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
    }
    // Users go before what they use: the actions before the controller they point to, and the
    // controller before the fixture whose repository answers it.
    void cleanup()
    {
        actions.reset();
        dialogs.reset();
        detail.reset();
        f.reset();
        playlist.reset();
        playback.reset();
        overlay.reset();
    }

    // A film goes to the player alone: no index and no list, hence a list size of -1 and not 0.
    void filmPlayReachesTheLauncher()
    {
        Video film = titleRecord(QStringLiteral("f1"));
        film.video_type = VideoType{VideoTypeEnum::free};
        open(film);
        runTask(actions->play());
        QCOMPARE(playback->calls.size(), 1);
        QCOMPARE(playback->calls.first().tag, QStringLiteral("f1"));
        QVERIFY(!playback->calls.first().index);
        QCOMPARE(playback->calls.first().listSize, -1);
    }

    // The start passes the episodes of all seasons as one flat list, 10 + 8 + 12 = 30, beginning
    // at index 0, with the three seasons next to it.
    void seriesStartHandsTheWholeSeries()
    {
        storePremium(QStringLiteral("premium"), QVariant(), true);
        open(series(VideoTypeEnum::premium), {10, 8, 12});
        runTask(actions->startSeries());
        QCOMPARE(playback->calls.size(), 1);
        QCOMPARE(playback->calls.first().index, std::optional<int>(0));
        QCOMPARE(playback->calls.first().listSize, 30);
        QCOMPARE(playback->calls.first().seasons, 3);
    }

    // With zero seasons there is no first episode to start, so the user gets a message and the
    // player is not called.
    void seriesStartWithoutSeasons()
    {
        open(series(VideoTypeEnum::free), {});
        runTask(actions->startSeries());
        QVERIFY(playback->calls.isEmpty());
        QCOMPARE(snackTitle(), QStringLiteral("قسمت‌ها"));
        QCOMPARE(snackMessage(), QStringLiteral("اطلاعات قسمت‌ها هنوز آماده نیست. چند لحظه بعد دوباره تلاش کنید."));
    }

    // Episode 4 of season 2 becomes flat index 10 + 8 + 4 = 22, and the id at that index confirms
    // the sum. The resume record keeps the season and episode pair, not the flat index.
    void episodeWritesResumeAndLaunchesFlat()
    {
        open(series(VideoTypeEnum::free), {10, 8, 12});
        runTask(actions->openEpisode(2, 4));
        settle();
        QCOMPARE(playback->calls.size(), 1);
        QCOMPARE(playback->calls.first().index, std::optional<int>(22));
        QCOMPARE(playback->calls.first().listSize, 30);
        QCOMPARE(playback->calls.first().listedId, std::optional<QString>(QStringLiteral("2-4")));
        const QVariantMap stored = localStoreRead(QStringLiteral("series_resume_c1")).toMap();
        QCOMPARE(stored.value(QStringLiteral("season")).toInt(), 2);
        QCOMPARE(stored.value(QStringLiteral("episode")).toInt(), 4);
    }

    // The episode gate uses the same premium test as the play button: a
    // premium flag without an expiry opens an episode.
    void episodeGate_data()
    {
        // The rows separate the three inputs: an expiry in the past wins over a set flag, and a
        // set flag does not help a user whose status is not premium. The two expiry dates lie far
        // from the present, so the outcome does not depend on the day of the run.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariant>("expiry");
        QTest::addColumn<QVariant>("flag");
        QTest::addColumn<bool>("opens");
        QTest::newRow("flag without expiry") << "premium" << QVariant() << QVariant(true) << true;
        QTest::newRow("future expiry") << "premium" << QVariant(QStringLiteral("2999-01-01T00:00:00")) << QVariant() << true;
        QTest::newRow("past expiry") << "premium" << QVariant(QStringLiteral("2000-01-01T00:00:00")) << QVariant(true) << false;
        QTest::newRow("free user with flag") << "free_user" << QVariant() << QVariant(true) << false;
        QTest::newRow("guest") << "" << QVariant() << QVariant() << false;
    }
    void episodeGate()
    {
        QFETCH(QString, status);
        QFETCH(QVariant, expiry);
        QFETCH(QVariant, flag);
        QFETCH(bool, opens);
        storePremium(status, expiry, flag);
        open(series(VideoTypeEnum::premium), {3});
        DetailSessionsState state;
        state.setController(detail.get());
        // The lock shown in the section and the gate applied on opening are computed from the same
        // stored state and must agree in every row.
        QCOMPARE(state.locked(), !opens);
        runTask(actions->openEpisode(0, 1));
        settle();
        // An attempt ends in exactly one way, a launch or a dialog.
        QCOMPARE(playback->calls.size(), opens ? 1 : 0);
        QCOMPARE(dialogs->shown.size(), opens ? 0 : 1);
        // A declined gate writes no resume record.
        QCOMPARE(localStoreRead(QStringLiteral("series_resume_c1")).isValid(), opens);
    }

    void sessionsState()
    {
        // The record is written before the state object exists because the season is picked when
        // the controller is set. Its numbers are stored as text here, so reading must accept text
        // as well as integers.
        runTask(localStoreWrite(QStringLiteral("series_resume_c1"),
                                QVariantMap{{QStringLiteral("season"), QStringLiteral("1")},
                                            {QStringLiteral("episode"), QStringLiteral("0")}}));
        open(series(VideoTypeEnum::free), {30, 60, 5});
        DetailSessionsState state;
        state.setController(detail.get());
        // The remembered season is selected at start.
        QCOMPARE(state.selectedSeason(), 1);
        QCOMPARE(state.resumeCaption(), QStringLiteral("ادامه تماشا"));
        // Season 1 has 60 episodes and starts with 24 visible. The label offers the smaller of a
        // step of 24 and what is left: 36 are left, so 24; after one step 60 - 48 = 12.
        QCOMPARE(state.showMoreLabel(), QStringLiteral("نمایش 24 قسمت دیگر"));
        state.showMore();
        QCOMPARE(state.visibleCount(), 48);
        QCOMPARE(state.showMoreLabel(), QStringLiteral("نمایش 12 قسمت دیگر"));
        state.selectSeason(1); // the same chip keeps the count
        QCOMPARE(state.visibleCount(), 48);
        state.selectSeason(0); // a new season starts again at 24
        QCOMPARE(state.visibleCount(), 24);
        QCOMPARE(state.showMoreLabel(), QStringLiteral("نمایش 6 قسمت دیگر"));
        // Browsing another season leaves the card on the remembered episode.
        QCOMPARE(state.resumeLine(), QStringLiteral("فصل 2 \u00B7 قسمت 1"));
        // The count belongs to the selected season and not to the whole series, which has 95
        // episodes.
        QCOMPARE(state.summary(), QStringLiteral("30 قسمت \u00B7 فصل 1 از 3"));
        QCOMPARE(state.picker(), DetailPageRules::SeasonPicker::chips);
    }

    // An episode opened from the section plays on a page above the title
    // page; back on the title page, the card continues with that episode.
    void resumeCardAfterThePlayerCloses()
    {
        open(series(VideoTypeEnum::free), {3, 2});
        DetailSessionsState state;
        state.setController(detail.get());
        QCOMPARE(state.resumeCaption(), QStringLiteral("شروع تماشا"));
        Router &router = Router::instance();
        // The router is shared by the whole process, so its stack is emptied before this test and
        // again at its end.
        router.resetForTest();
        router.push(QStringLiteral("TitlePage"), QStringLiteral("qrc:/title.qml"));
        // The playback fake opens no page, so the test pushes the player page itself, before the
        // episode is opened.
        router.push(QStringLiteral("PlayerPage"), QStringLiteral("qrc:/player.qml"));
        runTask(actions->openEpisode(1, 1));
        settle();
        QCOMPARE(playback->calls.size(), 1);
        // The record is already written, but the card keeps its old caption while the title page
        // is covered; going back is what refreshes it.
        QCOMPARE(state.resumeCaption(), QStringLiteral("شروع تماشا"));
        QVERIFY(router.back());
        QCOMPARE(state.resumeCaption(), QStringLiteral("ادامه تماشا"));
        QCOMPARE(state.resumeLine(), QStringLiteral("فصل 2 \u00B7 قسمت 2"));
        router.resetForTest();
    }

    void share()
    {
        Video film = titleRecord(QStringLiteral("f1"));
        film.title = QStringLiteral("آغاز");
        open(film);
        QVERIFY(actions->share());
        // Compares the start of the text only, so whatever follows the type in the shared link is
        // left open.
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("آغاز \n/detail/f1?type=video")));
        QCOMPARE(snackTitle(), QStringLiteral("کپی شد"));
    }

    // The reply's outcome is shown once the server answered: a refused reply
    // is an error, not a success.
    void replyOutcome_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("accepted") << true << "" << "پاسخ شما با موفقیت ثبت شد";
        QTest::newRow("no profile") << false << "خطا" << "Select a profile first";
    }
    void replyOutcome()
    {
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        open(titleRecord(QStringLiteral("f1")));
        if (accepted) {
            CommentReplies replies;
            replies.status = QStringLiteral("success");
            // An empty reply list still counts as accepted: the outcome comes from the kind of
            // answer, not from its content.
            replies.data = QList<CommentRepliesDataModel>{};
            f->repository->replyAnswer.only(DataSuccess<CommentReplies>{replies});
        } else {
            f->repository->replyAnswer.only(DataFailed(message));
        }
        CommmentController *comments = detail->commentController();
        // The spy is attached before the request, so an answer that comes at once is also counted.
        QSignalSpy answered(comments, &CommmentController::replyAnswered);
        comments->requestReply(QStringLiteral("7"), QStringLiteral("موافقم"), detail.get());
        QTRY_COMPARE(answered.size(), 1);
        // The second argument of the signal says whether the server accepted the reply.
        QCOMPARE(answered.first().at(1).toBool(), accepted);
        QTEST(snackTitle(), "title");
        QCOMPARE(snackMessage(), message);
    }
};

// Needs the GUI application, since the share test reads the clipboard.
QTEST_MAIN(TestDetailPageActions)
#include "tst_detail_page_actions.moc"
