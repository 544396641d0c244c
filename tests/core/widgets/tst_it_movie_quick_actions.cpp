/*
 * Runs the card's quick actions against fakes and a sandbox server, then checks the snack bar, the
 * current route, what was sent and what the open title page was told. The favourite passes through
 * a real VideoDetailUseCase into a scripted repository, and so does the legacy watch list, while
 * the v2 watch list is read back from the sandbox's request log. init() builds new fakes and
 * registers them before an action looks them up; a test then scripts the answer, signs in where
 * its case needs it and runs the action with runTask(). The router, the settings and the locator
 * are shared by the whole process, so init() resets or overwrites what an earlier test left there.
 */
#include "app/core/config/app_settings.h"
#include "app/core/resources/alert_mode.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/core/widgets/movie_card/movie_quick_actions.h"
#include "app/features/feature_detail_page/domain/video_detail_use_case.h"
#include "platform/dotenv.h"
#include "tests/support/fake_dialog_presenter.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_services.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <functional>
#include <stdexcept>

namespace {
// Stored as the user tag in init() and expected back in the recorded calls, as in "favorite
// niloufar-glass-clocks ut_demo add".
const QString kUserTag = QStringLiteral("ut_demo");

// The title page's repository with a scripted favourite and bookmark answer;
// everything else is not reached by the quick actions.
class ScriptedDetailRepository : public VideoDetailRepository
{
public:
    // Has to be set before an action reaches the repository, because calling an empty
    // std::function throws std::bad_function_call. As it is run on each call, it can throw as well
    // as return.
    std::function<DataState<QString>()> answer;
    // One entry per call: the verb, then tag, user tag and type. It is written before the answer
    // runs, so a call that ends in an exception is recorded too.
    QStringList calls;

    QCoro::Task<DataState<QString>> bookmarkVideo(QString tag, QString userTag, QString type) override
    {
        // The three-argument arg() fills its markers in one pass, so a "%1" inside a tag would not
        // be replaced again.
        calls << QStringLiteral("bookmark %1 %2 %3").arg(tag, userTag, type);
        co_return answer();
    }
    QCoro::Task<DataState<QString>> favoriteVideo(QString tag, QString userTag, QString type) override
    {
        calls << QStringLiteral("favorite %1 %2 %3").arg(tag, userTag, type);
        // An exception from the answer is kept in the task and rethrown where the caller awaits
        // it; the "exception" row reaches the action's error message this way.
        co_return answer();
    }

    // Without a co_return these overrides are ordinary functions, so the exception leaves the call
    // itself and no task is ever made.
    QCoro::Task<DataState<Video>> getVideoDetail(QString, QString) override { throw unused(); }
    QCoro::Task<DataState<QList<SearchVideo>>> getSuggestions(QString, QString) override { throw unused(); }
    QCoro::Task<DataState<QVariantList>> getGallery(QString) override { throw unused(); }
    QCoro::Task<DataState<CommentReplies>> getCommentReplies(QString) override { throw unused(); }
    QCoro::Task<DataState<QList<CommentDataModel>>> getComments(QString, int) override { throw unused(); }
    QCoro::Task<DataState<CommentLikesData>> likeComment(QString) override { throw unused(); }
    QCoro::Task<DataState<CommentLikesData>> dislikeComment(QString) override { throw unused(); }
    QCoro::Task<DataState<CommentReplies>> replyToComment(QString, QString) override { throw unused(); }
    QCoro::Task<DataState<CommentSpoilReport>> reportSpoiler(QString, QString) override { throw unused(); }
    QCoro::Task<DataState<QString>> addComment(QString, QString, QString) override { throw unused(); }
    QCoro::Task<DataState<LocationModel>> getIpLocation() override { throw unused(); }

private:
    static std::logic_error unused() { return std::logic_error("not used by the quick actions"); }
};

// The open title page, as far as the quick actions keep it in step.
class RecordingDetailPage : public DetailPageSync
{
public:
    QString tag;
    // Empty until the setter runs, which keeps "was not told" apart from "was told false".
    std::optional<bool> liked;
    std::optional<bool> bookmarked;
    QString currentTag() const override { return tag; }
    void setLiked(bool value) override { liked = value; }
    void setBookmarked(bool value) override { bookmarked = value; }
};

// The space in the picture's address is there to be percent-encoded in the shared link. Tests turn
// the film into a series by setting its type to "session".
SearchVideo film(const QString &id = QStringLiteral("mv_101"))
{
    SearchVideo item;
    item.id = id;
    item.title = QStringLiteral("ساعت‌های شیشه‌ای نیلوفر");
    item.tag = QStringLiteral("niloufar-glass-clocks");
    item.type = QStringLiteral("video");
    item.thumbnail1x = QStringLiteral("https://img.test/a b.jpg");
    return item;
}

// The text decides the outcome: "added" and "added successfully" both lead to the success message,
// "removed" to the removal one.
DataState<QString> success(const QString &data) { return DataSuccess<QString>{data}; }

using Answer = std::function<DataState<QString>()>;
} // namespace

// Lets a test data column hold the function and QFETCH read it back. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Answer)

// The card's quick actions against the sandbox (watch list) and a scripted
// title-page repository (favourite): what each answer shows and where the
// user is sent.
class TestItMovieQuickActions : public QObject
{
    Q_OBJECT

    SandboxApi api;
    std::shared_ptr<ScriptedDetailRepository> repository;
    std::shared_ptr<RecordingDetailPage> page;
    std::shared_ptr<OverlayHost> overlay;

    // A key that is absent reads as an empty string, so a row that expects no snack bar compares
    // with an empty title and message.
    QString snackTitle() const { return overlay->snackProperties().value(QStringLiteral("title")).toString(); }
    QString snackMessage() const { return overlay->snackProperties().value(QStringLiteral("message")).toString(); }
    // An absent mode would read as 0 and look like a real mode, which is why favourite() skips
    // this comparison for rows whose mode is -1.
    AlertMode snackMode() const { return AlertMode(overlay->snackProperties().value(QStringLiteral("mode")).toInt()); }

    // The setting outlasts the test that changes it; init() puts v2 back on after the legacy test
    // has turned it off.
    void useV2(bool v2)
    {
        auto &env = DotEnv::instance();
        env.set(QStringLiteral("USE_V2_API"), v2 ? QStringLiteral("true") : QStringLiteral("false"));
    }

private Q_SLOTS:
    // If the sandbox is not running, this fails with the sandbox's own error text and Qt Test runs
    // none of the test functions.
    void initTestCase()
    {
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        registerAppRoutes(Router::instance());
    }
    // Qt Test calls this before each data row as well as before each plain test, so no row sees
    // the calls, flags or snack bar of the row before it.
    void init()
    {
        api.start();
        useV2(true);
        Router::instance().resetForTest();
        repository = std::make_shared<ScriptedDetailRepository>();
        // The same use case is registered under its own type and as TitleMarkToggles, so a lookup
        // by either one ends in this test's repository.
        auto useCase = std::make_shared<VideoDetailUseCase>(repository);
        locator().put<VideoDetailUseCase>(useCase);
        putSeam<TitleMarkToggles>(useCase);
        page = putSeam<DetailPageSync>(std::make_shared<RecordingDetailPage>());
        // The open page shows the title that is acted on; with another tag the favourite would
        // leave its flag alone.
        page->tag = film().tag.value();
        overlay = std::make_shared<OverlayHost>();
        locator().put<OverlayHost>(overlay);
        // Gives a user tag to tests that do not sign in; the legacy bookmark call carries it.
        runTask(localStoreWrite(StoredKeys::userTag, kUserTag));
    }
    // Qt Test calls this after a failed test too, so a failure does not carry its routes into the
    // next test.
    void cleanup()
    {
        api.stop();
        Router::instance().resetForTest();
    }

    // Each answer of the favourite toggle: its message, its mode, and the
    // open title page's liked flag.
    void favourite_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("liked"); // -1: untouched

        const QString name = film().title.value();
        QTest::newRow("added") << Answer([] { return success("added successfully"); })
                               << "موفق" << name + " به علاقه‌مندی‌ها اضافه شد" << int(AlertMode::success) << 1;
        QTest::newRow("removed is a warning")
            << Answer([] { return success("removed"); }) << "حذف شد"
            << name + " از علاقه‌مندی‌ها حذف شد" << int(AlertMode::warning) << 0;
        // A failed result is silent and leaves the page untouched, whereas the thrown exception in
        // the next row brings up an error.
        QTest::newRow("failed result shows nothing")
            << Answer([] { return DataState<QString>(DataFailed{"offline"}); })
            << QString() << QString() << -1 << -1;
        // The return type is spelled out because a body that only throws would be deduced as void
        // and would not fit Answer.
        QTest::newRow("exception")
            << Answer([]() -> DataState<QString> { throw std::runtime_error("boom"); })
            << "خطا" << "مشکلی پیش آمد" << int(AlertMode::error) << -1;
    }
    void favourite()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(int, mode);
        QFETCH(int, liked);

        api.signIn();
        // Written after signIn() so that the expected call can count on kUserTag even if signing
        // in stores a tag of its own.
        runTask(localStoreWrite(StoredKeys::userTag, kUserTag));
        repository->answer = answer;
        runTask(MovieQuickActions::toggleFavorite(film()));

        // The request says "add" on the "removed" row as well: the action sends the same call and
        // learns from the answer which way the mark went.
        QCOMPARE(repository->calls, QStringList{"favorite niloufar-glass-clocks ut_demo add"});
        QCOMPARE(snackTitle(), title);
        QCOMPARE(snackMessage(), message);
        if (mode >= 0)
            QCOMPARE(int(snackMode()), mode);
        // Folds the optional into the column's number: empty gives -1, false 0 and true 1.
        QCOMPARE(page->liked.has_value() ? int(*page->liked) : -1, liked);
    }

    // A title page showing another title is left alone.
    void favouriteLeavesAnotherTitlePage()
    {
        api.signIn();
        page->tag = QStringLiteral("another-title");
        repository->answer = [] { return success("added"); };
        runTask(MovieQuickActions::toggleFavorite(film()));
        // The ! asks whether the optional is empty, so this would fail even if the page had been
        // told false. The success message below still appears, since the save itself went through.
        QVERIFY(!page->liked);
        QCOMPARE(snackTitle(), QStringLiteral("موفق"));
    }

    // In v2 the lists belong to a profile: signed out, or signed in without
    // a profile, both actions ask for a sign-in and save nothing.
    void v2NeedsAProfile_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("myList");
        QTest::addColumn<QString>("message");
        // The message follows the action and not the cause: a missing sign-in and a missing
        // profile read the same.
        QTest::newRow("my list, signed out") << false << true << "برای افزودن به لیست تماشا ابتدا وارد شوید";
        QTest::newRow("my list, no profile") << true << true << "برای افزودن به لیست تماشا ابتدا وارد شوید";
        QTest::newRow("favourite, signed out") << false << false << "لطفا ابتدا وارد حساب کاربری شوید";
        QTest::newRow("favourite, no profile") << true << false << "لطفا ابتدا وارد حساب کاربری شوید";
    }
    void v2NeedsAProfile()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, myList);
        QFETCH(QString, message);
        if (signedIn)
            api.signIn(std::nullopt);
        // A usable answer is in place, so an action that went ahead by mistake would show up in
        // the calls and page flags checked below and not as an empty-function error.
        repository->answer = [] { return success("added successfully"); };

        runTask(myList ? MovieQuickActions::addToMyList(film()) : MovieQuickActions::toggleFavorite(film()));

        QCOMPARE(snackTitle(), QStringLiteral("ورود"));
        QCOMPARE(snackMessage(), message);
        QCOMPARE(snackMode(), AlertMode::info);
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::loginScreen);
        // Both ways of saving are checked on every row, whichever action ran.
        QVERIFY(repository->calls.isEmpty());
        QCOMPARE(api.requests(QStringLiteral("/api/watchlist")).size(), 0);
        QVERIFY(!page->liked && !page->bookmarked);
    }

    // Signed in with a profile: the sandbox's watch list receives the title
    // and only then does the card say so.
    void myListSaves()
    {
        api.signIn();
        SearchVideo series = film(QStringLiteral("sr_201"));
        // The app's "session" has to arrive at the server as content_type "series", while the id
        // goes out unchanged as content_id.
        series.type = QStringLiteral("session");
        runTask(MovieQuickActions::addToMyList(series));

        const QJsonObject body = jsonBodyOf(api.onlyRequest(QStringLiteral("/api/watchlist")));
        QCOMPARE(body.value(QStringLiteral("content_id")).toString(), QStringLiteral("sr_201"));
        QCOMPARE(body.value(QStringLiteral("content_type")).toString(), QStringLiteral("series"));
        QCOMPARE(snackTitle(), QStringLiteral("موفق"));
        QCOMPARE(snackMessage(), series.title.value() + QStringLiteral(" به لیست شما اضافه شد"));
        QCOMPARE(page->bookmarked, std::optional<bool>(true));
    }

    // No id: nothing is sent and nothing is said.
    void myListWithoutId()
    {
        api.signIn();
        runTask(MovieQuickActions::addToMyList(film(QString())));
        QCOMPARE(api.requests(QStringLiteral("/api/watchlist")).size(), 0);
        // The overlay is new for this test, so an id still at 0 means no snack bar was shown,
        // which is more than an empty title would prove.
        QCOMPARE(overlay->snackId(), 0);
    }

    // A refused save is an error with the service's reason, never "added".
    void myListRefused()
    {
        api.signIn();
        QJsonObject refusal{{QStringLiteral("path"), QStringLiteral("/api/watchlist")},
                            {QStringLiteral("status"), 500},
                            {QStringLiteral("json"), QJsonObject{{QStringLiteral("error"), QStringLiteral("db down")}}}};
        // Has to be in place before the action sends its request; from then on the sandbox answers
        // this path with status 500 and the error body.
        api.sandbox().setAnswer(refusal);
        runTask(MovieQuickActions::addToMyList(film()));
        QCOMPARE(snackTitle(), QStringLiteral("خطا"));
        QVERIFY(!page->bookmarked);
    }

    // The legacy server keeps the list through the title page's bookmark.
    void legacyMyListUsesTheBookmark()
    {
        // There is no sign-in in this test: with v2 off, the action goes ahead on the stored user
        // tag alone.
        useV2(false);
        repository->answer = [] { return success("removed"); };
        runTask(MovieQuickActions::addToMyList(film()));
        QCOMPARE(repository->calls, QStringList{"bookmark niloufar-glass-clocks ut_demo add"});
        QCOMPARE(snackTitle(), QStringLiteral("حذف شد"));
        // The answer "removed" outweighs the "add" that was sent, so the page is told false.
        QCOMPARE(page->bookmarked, std::optional<bool>(false));
    }

    // The title, its in-app link with the encoded picture and type, and the
    // website on the clipboard.
    void shareCopiesTheLink()
    {
        // Set before share() runs, because the shared text ends with this address.
        DotEnv::instance().set(AppSettings::publicWebsiteUrlKey, QStringLiteral("https://site.test"));
        MovieQuickActions::share(film());
        // The picture's address is encoded whole so that it stays a single query value: ":"
        // becomes %3A, "/" becomes %2F and the space %20. The blanks around the line breaks are
        // part of the comparison.
        const QString expected = film().title.value() + QStringLiteral(" \n")
                                 + QStringLiteral("/detail/niloufar-glass-clocks?type=video&pic=https%3A%2F%2Fimg.test%2Fa%20b.jpg")
                                 + QStringLiteral("\n\n دانلود اپلیکیشن Lunaveo! از لینک زیر \n https://site.test");
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QCOMPARE(snackTitle(), QStringLiteral("کپی شد"));
    }

    // The panel offers download only for films; a tap outside runs nothing,
    // a row runs its action after the panel has closed.
    void panel()
    {
        // The fake's answer is the id of the chosen row; while it is unset, the panel ends as it
        // would after a tap outside.
        auto presenter = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
        int details = 0;
        SearchVideo series = film();
        series.type = QStringLiteral("session");
        // Captures series and details by reference, which holds because both runTask() calls end
        // before this function returns.
        auto builder = [&](std::function<void()> dismiss) {
            return MovieQuickActions::actionsFor(series, dismiss, [&] { ++details; });
        };
        runTask(MovieQuickActions::openDialog(series, builder));
        QCOMPARE(presenter->shown.size(), 1);
        QStringList ids;
        for (const QVariant &row : presenter->shown.at(0).properties.value(QStringLiteral("actions")).toList())
            ids << row.toMap().value(QStringLiteral("id")).toString();
        // The order of the rows is compared too. The extra parentheses keep the commas inside the
        // braces from splitting the macro's arguments.
        QCOMPARE(ids, (QStringList{"favorite", "my_list", "share", "details"}));
        QCOMPARE(details, 0);

        presenter->answer = QStringLiteral("details");
        // The builder still makes its rows from series, whatever title openDialog() is given, and
        // "details" is one of them.
        runTask(MovieQuickActions::openDialog(film(), builder));
        QCOMPARE(details, 1);
        QCOMPARE(presenter->closeRequests, 0);

        // Five rows for a film against the four of the series above, even with an empty details
        // callback.
        QVERIFY(MovieQuickActions::actionsFor(film(), [] {}, {}).size() == 5);
    }
};

// The clipboard needs a GUI application object, which QTEST_MAIN creates when Qt Gui is linked.
QTEST_MAIN(TestItMovieQuickActions)
#include "tst_it_movie_quick_actions.moc"
