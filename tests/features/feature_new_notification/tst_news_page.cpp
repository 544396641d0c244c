/*
 * Runs the news page controller over a real record store in a temporary directory, with a fixed
 * clock and with recorders in place of the link launcher and the home's unread flag. A test writes
 * its rows with putNews, builds the controller, which loads by itself, and waits in settle before
 * it looks at anything. Results are read from the controller, from the table itself, or from the
 * router, launcher and overlay after a tap. The store, its directory and the registered services
 * are built anew for each test and taken down in dependency order.
 */
#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/init_record_database.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/seams_home.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_notifications.h"
#include "app/features/feature_new_notification/presentation/news_page_controller.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// The home's unread flag as the news page asks it to count again.
class CountingNewsBadge : public HomeNewsBadge
{
public:
    // Raised once per recount request; init puts in a new badge, so each test starts from 0.
    int recounts = 0;
    bool hasUnreadNews() const override { return false; }
    void clearUnreadNews() override {}
    // A QCoro task starts running when it is called, so the count goes up at the call itself, even
    // if the caller does not await the result.
    QCoro::Task<> recountUnreadNews() override
    {
        ++recounts;
        co_return;
    }
};
} // namespace

// The news page's controller over a real record store: the rows in order,
// a card read once wholly on screen, and the cards' taps.
class TestNewsPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TempKeyValueStore> m_store;
    std::unique_ptr<FakeClock> m_clock;
    // Shared with the helper in the locator, so putNews writes to the same store the controller
    // reads through that helper.
    std::shared_ptr<RecordStore> m_records;
    std::shared_ptr<CountingNewsBadge> m_badge;
    std::shared_ptr<RecordingLauncher> m_launcher;

    // The day is a day of March 2026 at 9:00 and is what orders the rows, so a test may insert
    // them in any order. A row written here reads back with "readed" 0.
    void putNews(const QString &title, const QString &action, const QString &content, const QString &tag, int day)
    {
        m_records->openTypedBox<NewsNotificationModel>(DictionaryDataBaseHelper::tblNewsNotif)
            .add(NewsNotificationModel(title, title + QStringLiteral(" متن"), action, content, tag, 0,
                                       QDateTime(QDate(2026, 3, day), QTime(9, 0))));
    }
    // Loops because "changed" may also come while the load is still going on. If a wait times out,
    // QVERIFY records the failure and returns from this helper only, so the loop ends but the
    // calling test runs on.
    static void settle(NewsPageController &news)
    {
        while (news.status() == PageStatus::loading)
            QVERIFY(QSignalSpy(&news, &NewsPageController::changed).wait());
    }
    // Queries the table and not the controller, so it shows what was really stored. The flags come
    // in query order, newest first: with n1 on day 1 and n2 on day 2, the first flag belongs to
    // n2.
    QList<qint64> readFlags()
    {
        QList<qint64> flags;
        const QList<QVariantMap> rows = runTask(locator().get<DictionaryDataBaseHelper>().getQuery(DictionaryDataBaseHelper::tblNewsNotif));
        for (const QVariantMap &row : rows)
            flags << row.value(QStringLiteral("readed")).toLongLong();
        return flags;
    }

private Q_SLOTS:
    void initTestCase() { registerAppRoutes(Router::instance()); }
    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        // The fixed time lies after the days 1 to 4 that the tests use, so their rows are in the
        // past.
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        installCoreServices();
        m_dir = std::make_unique<QTemporaryDir>();
        m_records = std::make_shared<RecordStore>();
        // The database must be fully set up before the helper is registered and before putNews
        // opens a box in it.
        runTask(initRecordDatabase(m_records, m_dir->path()));
        locator().put<DictionaryDataBaseHelper>(std::make_shared<DictionaryDataBaseHelper>(m_records));
        // The typed pointers are kept so that tests can read the counts, and the seams are filled
        // before any test builds its controller.
        m_badge = putSeam<HomeNewsBadge>(std::make_shared<CountingNewsBadge>());
        m_launcher = putSeam<UrlLauncher>(std::make_shared<RecordingLauncher>());
        Router::instance().resetForTest();
        // Home is the starting route, and the taps that must not navigate expect to find "/home"
        // unchanged.
        Router::instance().offAll(AppRoutes::home);
    }
    void cleanup()
    {
        Router::instance().resetForTest();
        // The helper built on the store leaves the locator first, then the store is released, and
        // only then is the directory deleted. In another order the files could vanish under a
        // store that is still in use.
        locator().remove<DictionaryDataBaseHelper>();
        m_records.reset();
        m_dir.reset();
        m_clock.reset();
        m_store.reset();
    }

    // An empty table ends in an empty list, not in the spinner.
    void emptyTable()
    {
        NewsPageController news;
        settle(news);
        QCOMPARE(news.status(), PageStatus::success);
        QCOMPARE(news.items()->rowCount(), 0);
    }

    // Newest first: the page draws the list from the bottom, so day 3 sits
    // at the bottom. The controller is the one a "news" tap reloads.
    void rowsNewestFirst()
    {
        // Inserted as days 1, 3, 2, so neither insertion order nor its reverse (2, 3, 1) can pass
        // for the expected 3, 2, 1.
        putNews(QStringLiteral("روز ۱"), QStringLiteral("web"), QStringLiteral("https://orvanta.test/a"), QStringLiteral("n1"), 1);
        putNews(QStringLiteral("روز ۳"), QStringLiteral("video"), QStringLiteral("abc"), QStringLiteral("n3"), 3);
        putNews(QStringLiteral("روز ۲"), QStringLiteral("other"), QString(), QStringLiteral("n2"), 2);
        NewsPageController news;
        settle(news);
        QStringList tags;
        for (const QVariantMap &row : news.rows())
            tags << row.value(QStringLiteral("tag")).toString();
        QCOMPARE(tags, (QStringList{"n3", "n2", "n1"}));

        putNews(QStringLiteral("روز ۴"), QStringLiteral("web"), QString(), QStringLiteral("n4"), 4);
        // The test never registers the controller, so being found here shows that building one is
        // enough to enter it in the registry.
        QCOMPARE(ControllerRegistry::instance().find<NewsPageController>(), &news);
        // settle returns at once unless the status is already loading, so reload() has to set it
        // before it returns; otherwise the count below would still be 3.
        findSeam<NewsListReload>()->reload();
        settle(news);
        QCOMPARE(news.items()->rowCount(), 4);
    }

    // Only a card wholly on screen is read: its row keeps "readed" 1 and the
    // home's flag is counted again.
    void wholeCardsAreRead()
    {
        putNews(QStringLiteral("الف"), QStringLiteral("web"), QString(), QStringLiteral("n1"), 1);
        putNews(QStringLiteral("ب"), QStringLiteral("web"), QString(), QStringLiteral("n2"), 2);
        NewsPageController news;
        settle(news);
        // Just short of whole, so neither the stored flags nor the recount may change.
        news.cardVisibility(QStringLiteral("n1"), 0.99);
        QCOMPARE(readFlags(), (QList<qint64>{0, 0}));
        QCOMPARE(m_badge->recounts, 0);
        // Calls markRead directly because it returns a task that runTask can finish, so the write
        // is done before the flags are read.
        runTask(news.markRead(QStringLiteral("n1")));
        // Only n1 was marked, and as the older row it comes second.
        QCOMPARE(readFlags(), (QList<qint64>{0, 1}));
        QCOMPARE(m_badge->recounts, 1);
    }

    // "video" opens the title page; "web" opens only a link the link check
    // allows and shows the refusal otherwise; anything else does nothing.
    void taps_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("content");
        // The route expected after the tap; the two columns after it hold the number of links
        // launched and whether a refusal is shown.
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("launched");
        QTest::addColumn<bool>("refused");
        QTest::newRow("video") << "video" << "abc" << "/detail/abc" << 0 << false;
        QTest::newRow("allowed web link") << "web" << "https://orvanta.test/news/1" << "/home" << 1 << false;
        QTest::newRow("refused web link") << "web" << "javascript:alert(1)" << "/home" << 0 << true;
        QTest::newRow("other") << "other" << "abc" << "/home" << 0 << false;
    }
    void taps()
    {
        QFETCH(QString, action);
        QFETCH(QString, content);
        QFETCH(QString, route);
        QFETCH(int, launched);
        QFETCH(bool, refused);
        putNews(QStringLiteral("خبر"), action, content, QStringLiteral("n1"), 1);
        NewsPageController news;
        settle(news);
        runTask(news.onItemTapped(0));
        QCOMPARE(Router::instance().currentRoute(), route);
        QCOMPARE(int(m_launcher->launched.size()), launched);
        // An id of 0 means that no snack was shown. The "other" row runs after the refused link
        // and expects 0, so a snack must not carry over from one test to the next.
        QCOMPARE(locator().get<OverlayHost>().snackId() != 0, refused);
    }
};

// Only the controller is tested and no window is opened, so an application without a GUI will do.
QTEST_GUILESS_MAIN(TestNewsPage)
#include "tst_news_page.moc"
